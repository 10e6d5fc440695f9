/*
 * Follows the raw bytes of one connection closely enough to know where each request head and body
 * ends, and refuses heads that are not in strict form. feed() collects a line in line_, line()
 * passes the finished text to requestLine(), headerLine() or endOfHead(), and endOfHead() picks
 * what comes next: a body to count off, another head, or a chunked body left alone. The first
 * fault stays in fault_ and is returned by later calls. The functions outside the class are the
 * character, name and count tests behind these steps, plus the text of an early error reply.
 */
#include "server/head_check.h"

#include <algorithm>

#include "server/request.h"

namespace server {
namespace {

bool tokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), so one range covers both cases; bytes
    // from 0x80 up keep their top bit and fail.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

bool isToken(std::string_view s) {
    // all_of is true for an empty range, so emptiness needs its own test.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return tokenChar(static_cast<unsigned char>(c)); });
}

// Folding with 0x20 is exact for letters but also maps 0x0D to '-' (0x2D). Header names have
// passed isToken() before they get here, which rules that byte out.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

const char* reason(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Error";
    }
}

}  // namespace

std::size_t countParams(std::string_view target) {
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos) return 0;
    // Counts separators, so empty parameters count too: "/p?a=1&b=2" gives 2, "/p?" gives 1 and
    // "/p?a&&b" gives 3.
    return std::size_t(std::count(target.begin() + std::ptrdiff_t(q), target.end(), '&')) + 1;
}

std::string rawErrorReply(int status, std::string_view message) {
    const std::string body = errorBody(Rejection{status, std::string(message), false});
    return "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n" + body;
}

// Clears what belongs to one request. heads_ and fault_ belong to the connection and stay, and
// bodyLeft_ is set by endOfHead() after this call.
void HeadScanner::reset() {
    phase_ = Phase::Waiting;
    line_.clear();
    headBytes_ = 0;
    headers_ = 0;
    http11_ = host_ = length_ = chunked_ = requestSeen_ = false;
    declared_ = 0;
}

// Input may be split anywhere: an unfinished line waits in line_, and one call may cover several
// requests. An empty result means no fault so far, not a finished head.
std::optional<HeadFault> HeadScanner::feed(std::string_view bytes) {
    if (fault_) return fault_;
    while (!bytes.empty()) {
        if (phase_ == Phase::Unchecked) return std::nullopt;
        if (phase_ == Phase::Body) {
            // With 5 body bytes left and 20 given, 5 are skipped, reset() returns to Waiting, and
            // the other 15 are scanned as the next head.
            const std::size_t n = std::size_t(std::min<std::uint64_t>(bodyLeft_, bytes.size()));
            bodyLeft_ -= n;
            bytes.remove_prefix(n);
            if (bodyLeft_ == 0) reset();
            continue;
        }
        const std::size_t eol = bytes.find('\n');
        const std::string_view part = bytes.substr(0, eol);
        // The 32 spare bytes cover the rest of the request line: a method of up to 16, two spaces,
        // an 8-byte version and the CR make 27.
        const std::size_t limit = requestSeen_ ? kMaxHeaderLine : kMaxTarget + 32;
        // Tested before the append, so a line that never ends is refused without growing line_
        // past the limit.
        if (line_.size() + part.size() > limit) {
            fault_ = requestSeen_ ? HeadFault{431, "header line too long"} : HeadFault{414, "request target too long"};
            return fault_;
        }
        if (headBytes_ + part.size() > kMaxHeadBytes) {
            fault_ = HeadFault{431, "request head too large"};
            return fault_;
        }
        headBytes_ += part.size() + (eol == std::string_view::npos ? 0 : 1);
        line_.append(part);
        if (phase_ == Phase::Waiting && !line_.empty()) phase_ = Phase::Head;
        if (eol == std::string_view::npos) return std::nullopt;
        bytes.remove_prefix(eol + 1);
        // Looks at line_ and not at part, because the CR may have come in an earlier call than its
        // line feed.
        if (line_.empty() || line_.back() != '\r') {
            fault_ = HeadFault{400, "a line must end with CR LF"};
            return fault_;
        }
        line_.pop_back();
        if (auto bad = line(line_)) {
            fault_ = bad;
            return fault_;
        }
        line_.clear();
    }
    return std::nullopt;
}

std::optional<HeadFault> HeadScanner::line(std::string_view text) {
    if (text.find('\r') != std::string_view::npos || text.find('\0') != std::string_view::npos) {
        return HeadFault{400, "control character in the request head"};
    }
    if (!requestSeen_) {
        // Such lines still add to headBytes_, so at two bytes each at most 3072 of them fit in the
        // 6 KiB limit.
        if (text.empty()) return std::nullopt;  // an empty line before the request line is allowed
        requestSeen_ = true;
        return requestLine(text);
    }
    if (text.empty()) return endOfHead();
    return headerLine(text);
}

std::optional<HeadFault> HeadScanner::requestLine(std::string_view text) {
    const std::size_t a = text.find(' ');
    // A missing first space carries over to b, so one test catches both. For "GET /a HTTP/1.1", a
    // is 3 and b is 6, which leaves "/a" as the target.
    const std::size_t b = a == std::string_view::npos ? a : text.find(' ', a + 1);
    if (b == std::string_view::npos || text.find(' ', b + 1) != std::string_view::npos) {
        return HeadFault{400, "malformed request line"};
    }
    const std::string_view method = text.substr(0, a);
    const std::string_view target = text.substr(a + 1, b - a - 1);
    const std::string_view version = text.substr(b + 1);
    if (!isToken(method) || method.size() > 16) return HeadFault{400, "malformed request line"};
    if (target.empty() || std::any_of(target.begin(), target.end(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
        })) {
        return HeadFault{400, "malformed request target"};
    }
    // feed() limits the whole line, so after a short method such as GET a target up to 18 bytes
    // too long can still arrive here.
    if (target.size() > kMaxTarget) return HeadFault{414, "request target too long"};
    if (countParams(target) > std::size_t(kMaxParams)) return HeadFault{400, "too many query parameters"};
    if (version == "HTTP/1.1") {
        http11_ = true;
    } else if (version != "HTTP/1.0") {
        // "HTTP/2.0" has the right shape and gets 505, while "HTTP/2" is too short and gets 400.
        // The size test comes first, since the indexes rely on it.
        const bool shaped = version.size() == 8 && version.substr(0, 5) == "HTTP/" && version[6] == '.' &&
                            version[5] >= '0' && version[5] <= '9' && version[7] >= '0' && version[7] <= '9';
        return shaped ? HeadFault{505, "HTTP version not supported"} : HeadFault{400, "malformed request line"};
    }
    return std::nullopt;
}

std::optional<HeadFault> HeadScanner::headerLine(std::string_view text) {
    // front() needs a non-empty text; line() has already sent the empty one to endOfHead().
    if (text.front() == ' ' || text.front() == '\t') return HeadFault{400, "folded header line"};
    if (++headers_ > kMaxHeaders) return HeadFault{431, "too many header fields"};
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return HeadFault{400, "header line without a colon"};
    const std::string_view name = text.substr(0, colon);
    if (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
        return HeadFault{400, "whitespace before a colon"};
    }
    if (!isToken(name)) return HeadFault{400, "malformed header name"};
    const std::string_view value = trimmed(text.substr(colon + 1));
    if (std::any_of(value.begin(), value.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return (u < 0x20 && u != '\t') || u == 0x7F;
        })) {
        return HeadFault{400, "control character in a header value"};
    }
    if (sameName(name, "Content-Length")) {
        if (length_) return HeadFault{400, "repeated Content-Length"};
        length_ = true;
        // Eighteen digits fit in 64 bits, so stoull cannot overflow or throw. Signs and lists such
        // as "5, 5" fail the digit test.
        if (value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return HeadFault{400, "malformed Content-Length"};
        }
        declared_ = std::stoull(std::string(value));
    } else if (sameName(name, "Transfer-Encoding")) {
        if (chunked_) return HeadFault{400, "repeated Transfer-Encoding"};
        if (!sameName(value, "chunked")) return HeadFault{400, "malformed Transfer-Encoding"};
        chunked_ = true;
    } else if (sameName(name, "Host")) {
        if (host_) return HeadFault{400, "repeated Host"};
        host_ = true;
    }
    return std::nullopt;
}

std::optional<HeadFault> HeadScanner::endOfHead() {
    if (http11_ && !host_) return HeadFault{400, "no Host header"};
    if (length_ && chunked_) return HeadFault{400, "both Content-Length and Transfer-Encoding"};
    ++heads_;
    if (chunked_) {
        // Every handler refuses a chunked body and closes the connection, so its bytes are never read.
        phase_ = Phase::Unchecked;
        return std::nullopt;
    }
    // Copied first, because reset() zeroes declared_. The phase must also be set after reset(),
    // which puts it back to Waiting.
    const std::uint64_t body = declared_;
    reset();
    if (body > 0) {
        phase_ = Phase::Body;
        bodyLeft_ = body;
    }
    return std::nullopt;
}

}  // namespace server
