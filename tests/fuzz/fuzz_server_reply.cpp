// The game server's reply as the online client reads it, and the text helpers its records
// pass through (names for the seats, addresses of pictures).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/net_text.h"
#include "services/profiles_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (const auto& record : profiles::parse(body)) {
        (void)net::sanitiseName(record.name);
        (void)net::isAllowedServiceAddress(record.avatarUrl);
        (void)net::hostOf(record.avatarUrl);
        (void)net::percentEncode(record.id);
    }
    (void)net::sanitiseName(body);
    (void)net::maskTokens(body, "token");
    return 0;
}
