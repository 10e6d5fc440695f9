#pragma once
// Files the player names on the command line: settings, scripts, screenshots. Reads take
// regular files of a bounded size only; writes replace a file whole and never remove one.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Reads a regular file of at most `limit` bytes whole. False with the reason otherwise: a
// directory, a device (/dev/zero), a pipe or a larger file is never read.
bool readNamedFile(const std::string& path, std::uintmax_t limit, std::string* text, std::string* why);

// Why `path` cannot be written by writeNamedFile (empty when it can): it exists and is not a
// regular file, or its folder is missing.
std::string namedFileTargetProblem(const std::string& path);

// Writes the bytes to a temporary file beside `path` and renames it over `path`: the file is
// replaced whole or not at all, and whatever goes wrong, what was there stays.
bool writeNamedFile(const std::string& path, std::string_view bytes, std::string* why);

} // namespace engine
