#include "platform/named_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {
namespace fs = std::filesystem;

std::string errnoText() { return std::strerror(errno); }

// The file a link names: a screenshot over a link replaces what it points at, not the link.
fs::path resolved(const std::string& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    const fs::path target = fs::weakly_canonical(path, ec);
    return ec ? fs::path(path) : target;
}
} // namespace

bool readNamedFile(const std::string& path, std::uintmax_t limit, std::string* text, std::string* why) {
    // Non-blocking, so that a pipe cannot hold the start up; checked on the open file itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = errnoText();
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) *why = errnoText();
    else if (!S_ISREG(st.st_mode)) *why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    else if (std::uintmax_t(st.st_size) > limit) *why = "larger than " + std::to_string(limit / 1024) + " KiB";
    ok = ok && why->empty();
    if (ok) {
        text->clear();
        char buf[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *why = errnoText();
                ok = false;
                break;
            }
            if (n == 0) break;
            text->append(buf, size_t(n));
            // A file that grows while it is read is held to the same limit.
            if (text->size() > limit) {
                *why = "larger than " + std::to_string(limit / 1024) + " KiB";
                ok = false;
                break;
            }
        }
    }
    ::close(fd);
    return ok;
}

std::string namedFileTargetProblem(const std::string& path) {
    const fs::path target = resolved(path);
    std::error_code ec;
    const auto status = fs::status(target, ec);
    if (status.type() == fs::file_type::directory) return target.string() + " is a folder";
    if (fs::exists(status) && status.type() != fs::file_type::regular)
        return target.string() + " is not a regular file";
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) return "no folder " + folder.string();
    return {};
}

bool writeNamedFile(const std::string& path, std::string_view bytes, std::string* why) {
    if (std::string problem = namedFileTargetProblem(path); !problem.empty()) {
        *why = problem;
        return false;
    }
    const fs::path target = resolved(path);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *why = "cannot make a file in " + folder.string() + ": " + errnoText();
        return false;
    }
    // mkstemp makes it private; a screenshot is as readable as any file the player makes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok) *why = errnoText();
    if (::close(fd) != 0 && ok) {
        *why = errnoText();
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        *why = errnoText();
        ok = false;
    }
    // Only the temporary file is ever removed: it is ours.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace engine
