#pragma once
#include <cstdint>
#include <optional>

namespace engine::store_files {

// The file layer under the store: the system's own, with one seam for tests and measurements,
// a disk of limited size. While a capacity is set, a write that would make the store's files
// (the database and its journals) larger than it fails as a full disk would.
inline constexpr const char* kVfsName = "mindi-files";

// Registers the layer once; the store opens its file through it.
void install();

void setCapacity(std::optional<uint64_t> bytes);
// Bytes the store's files take now (as far as this layer has seen them).
uint64_t usedBytes();

} // namespace engine::store_files
