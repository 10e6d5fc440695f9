// Fuzzes mindi-server's request validation: the first byte picks the method and the body flag,
// the rest is the raw request target. Whatever comes in, the parser must answer without a fault,
// and what it accepts must hold only well-formed values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "server/head_check.h"
#include "server/request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::string_view methods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "get", "", "BREW"};
    const std::string_view method = methods[data[0] % std::size(methods)];
    const bool body = (data[0] & 0x80) != 0;
    const std::string_view target(reinterpret_cast<const char*>(data + 1), size - 1);

    const server::Parsed parsed = server::parseRequest(method, target, body);
    if (const auto* req = std::get_if<server::Request>(&parsed)) {
        if (method != "GET" && method != "HEAD") std::abort();
        if (body || target.size() > server::kMaxTarget) std::abort();
        if (req->route != server::Route::Picture && !server::validId(req->id)) std::abort();
    } else {
        const auto& rejection = std::get<server::Rejection>(parsed);
        (void)server::errorBody(rejection);
    }
    // The same bytes as a raw head: the check ends in a fault or not, never past its own limits.
    server::HeadScanner scanner;
    const auto raw = std::string_view(reinterpret_cast<const char*>(data), size);
    if (const auto fault = scanner.feed(raw)) (void)server::rawErrorReply(fault->status, fault->message);
    const server::LogView view = server::logView(method, target);
    // The log view is built only from fixed names, never from the request's own text.
    if (view.path.find('?') != std::string_view::npos || view.path.find('%') != std::string_view::npos) std::abort();
    return 0;
}
