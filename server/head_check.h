// A check of each request head as the raw bytes arrive, stricter than libmicrohttpd's own parser:
// anything two HTTP parsers could read differently (repeated or odd framing headers, whitespace
// before a colon, folded lines, bare line feeds) is refused before the library sees it, so the bytes
// after such a head are never answered as a request of their own. Pure, so tests and the fuzzer
// drive it directly; any handler's requests pass through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/request.h"

namespace server {

inline constexpr std::size_t kMaxHeadBytes = 6 * 1024;  // request line and headers together
inline constexpr std::size_t kMaxHeaderLine = 4 * 1024;
inline constexpr int kMaxHeaders = 48;

struct HeadFault {
    int status = 400;  // 400, 414, 431 or 505
    std::string message;
};

class HeadScanner {
public:
    enum class Phase { Waiting, Head, Body, Unchecked };

    // Takes the next bytes of the connection; a fault refuses the connection from there on.
    std::optional<HeadFault> feed(std::string_view bytes);
    Phase phase() const { return phase_; }
    int headsDone() const { return heads_; }

private:
    std::optional<HeadFault> line(std::string_view text);
    std::optional<HeadFault> requestLine(std::string_view text);
    std::optional<HeadFault> headerLine(std::string_view text);
    std::optional<HeadFault> endOfHead();
    void reset();

    Phase phase_ = Phase::Waiting;
    std::string line_;
    std::size_t headBytes_ = 0;
    std::uint64_t bodyLeft_ = 0;
    int heads_ = 0;
    int headers_ = 0;
    bool requestSeen_ = false;
    bool http11_ = false;
    bool host_ = false;
    bool length_ = false;
    bool chunked_ = false;
    std::uint64_t declared_ = 0;
    std::optional<HeadFault> fault_;
};

// The number of '&'-separated parameters in a target's query (0 without one).
std::size_t countParams(std::string_view target);

// A complete HTTP/1.1 reply with the JSON error body, closing the connection; for refusals made
// before the HTTP library takes a request.
std::string rawErrorReply(int status, std::string_view message);

}  // namespace server
