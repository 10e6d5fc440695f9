// Script text given with --script.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script script;
    std::string error;
    const bool ok = script.parse(std::string(reinterpret_cast<const char*>(data), size), &error);
    // A wait the parser accepted is finite and bounded.
    if (ok) {
        const double next = script.secondsToNext(0);
        if (!(next >= -1 && next <= 86400)) __builtin_trap();
    }
    return 0;
}
