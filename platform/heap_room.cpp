#include "platform/heap_room.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace engine {

namespace {
constexpr int kSteadyThreshold = 128 * 1024;
bool gRoomOpen = false;
}

void useSteadyHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kSteadyThreshold);
    mallopt(M_TRIM_THRESHOLD, kSteadyThreshold);
#endif
}

HeapRoom openHeapRoom(size_t bytes) {
    HeapRoom room;
#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (bytes == 0) return room;
    // Large blocks from the heap, and a freed top kept, so the room stays mapped and is where the
    // next blocks go.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    gRoomOpen = true;
    if (void* p = std::malloc(bytes)) {
        room = {p, bytes};
        std::free(p);
    }
#else
    (void)bytes;
#endif
    return room;
}

void prefaultPages(const void* at, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (!at) return;
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(at) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + bytes) & ~(page - 1);
    // In pieces: the call holds the address space's lock, which the thread opening the window
    // needs between pieces to map its libraries.
    constexpr uintptr_t kPiece = 256 * 1024;
    for (uintptr_t p = begin; p < end; p += kPiece)
        ::madvise(reinterpret_cast<void*>(p), std::min(kPiece, end - p), MADV_POPULATE_WRITE);
#else
    (void)at;
    (void)bytes;
#endif
}

void endHeapRoom() {
    if (!gRoomOpen) return;
    gRoomOpen = false;
    useSteadyHeap();
}

} // namespace engine
