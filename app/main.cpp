#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <string>
#include <vector>

#include "app/app.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Pictures come and go in blocks of megabytes. By default glibc raises its mmap threshold to
    // the largest block freed, after which such blocks land in the heap and their freed pages
    // stay resident: fixed thresholds hand them back to the system.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    return runApp(args);
}
