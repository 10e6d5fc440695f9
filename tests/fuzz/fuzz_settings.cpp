// Settings text, as a file or an Android asset gives it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Log::setQuiet(true);
    std::string error;
    const engine::Settings s =
        engine::Settings::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    // Whatever the text, the result is usable and describes itself without a secret.
    (void)s.describe();
    for (const auto& name : engine::Settings::achievementNames()) (void)s.achievementId(name);
    return 0;
}
