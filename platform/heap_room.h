#pragma once
#include <cstddef>

namespace engine {

// The heap's policy, in one place.
//
// Steady state: pictures come and go in blocks of megabytes. By default glibc raises its mmap
// threshold to the largest block freed, after which such blocks land in the heap and their freed
// pages stay resident: fixed thresholds hand them back to the system.
//
// Start-up: the first frame's textures are megabytes of new memory, and faulting its pages in one
// by one is a good part of that frame's cost. A room of heap is set aside instead, its pages
// faulted in on a worker thread while the window opens; the textures are then made in it.
void useSteadyHeap();

struct HeapRoom {
    void* at = nullptr;
    size_t bytes = 0;
};
// Frees a block of `bytes` at the heap's top and keeps it there, for the calling thread's next
// allocations (on glibc; nothing elsewhere). Until endHeapRoom(), large blocks come from the heap.
HeapRoom openHeapRoom(size_t bytes);
// Faults in the whole pages of [at, at + bytes) for writing, on any thread, leaving their
// contents as they are (a heap room, a window's fresh pixels). Linux only; nothing elsewhere.
void prefaultPages(const void* at, size_t bytes);
// Back to useSteadyHeap()'s thresholds.
void endHeapRoom();

} // namespace engine
