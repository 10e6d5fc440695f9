/*
 * Prepares text that passes between the game, the network and the log. Addresses are judged by
 * isAllowedServiceAddress, which relies on hostOf; names and other outside text are filtered
 * character by character in keptCharacters; maskTokens blanks secrets. The functions share no
 * changing state and can be called in any order.
 */
#include "services/net_text.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <regex>

#include "platform/plain_get.h"
#include "platform/text_util.h"
#include "state/wallet.h"

namespace net {
namespace {

bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative values other than EOF, and a plain
    // char may be negative.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isControl(UChar32 c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

} // namespace

std::string percentEncode(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += char(c);
        } else {
            out += '%';
            // High four bits first, then the low four: a space, 0x20, becomes %20. The loop's
            // unsigned char keeps the index within 0 to 15.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool isLoopbackHost(std::string_view host) { return engine::isLoopbackHost(host); }

std::string hostOf(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    // The path is cut off first, so an @ or a colon inside it cannot be taken for part of the
    // host.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    // Brackets come before the port rule because an IPv6 host contains colons itself: "[::1]:80"
    // gives "::1".
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return {};
        return lower(rest.substr(1, close - 1));
    }
    return lower(rest.substr(0, rest.find(':')));
}

bool isAllowedServiceAddress(std::string_view url) {
    // The explicit length 5 is needed because the list starts with a NUL, which would otherwise
    // end it at once.
    if (url.find_first_of(std::string_view("\0\r\n \t", 5)) != std::string_view::npos) return false;
    const std::string host = hostOf(url);
    // This also stops addresses without "://", so the find below always succeeds.
    if (host.empty()) return false;
    // Credentials in the address are never ours, and parsers disagree on where the host starts.
    const size_t authority = url.find("://") + 3;
    const std::string_view rest = url.substr(authority, url.find_first_of("/?#", authority) - authority);
    if (rest.find('@') != std::string_view::npos) return false;
    if (engine::startsWithNoCaseAscii(url, "https://")) return true;
    return engine::startsWithNoCaseAscii(url, "http://") && isLoopbackHost(host);
}

namespace {
// The characters of `text` that `keep` accepts; a byte that starts no valid character is dropped.
template <class Keep>
std::string keptCharacters(std::string_view text, Keep keep, size_t limit = SIZE_MAX) {
    std::string out;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(std::min<size_t>(text.size(), INT32_MAX));
    int32_t i = 0;
    // The limit counts kept characters, not bytes, and dropped ones cost nothing: with limit 2, a
    // tab followed by "abc" gives "ab".
    for (size_t kept = 0; i < length && kept < limit;) {
        const int32_t start = i;
        UChar32 c;
        // Moves i past the character read, or past the ill-formed bytes, and makes c negative for
        // the latter.
        U8_NEXT(s, i, length, c);
        if (c < 0 || !keep(c)) continue;
        out.append(text.data() + start, size_t(i - start));
        ++kept;
    }
    return out;
}
} // namespace

std::string sanitiseName(std::string_view text) {
    return keptCharacters(text, [](UChar32 c) { return !isControl(c); }, wallet::kNameCharacters);
}

std::string withoutInvalidUtf8(std::string_view text) {
    return keptCharacters(text, [](UChar32) { return true; });
}

std::string maskTokens(std::string_view text, std::string_view secret) {
    static const std::regex kJsonValue(R"re(("[A-Za-z_]*token[A-Za-z_]*"\s*:\s*")((?:[^"\\]|\\.)*)")re",
                                       std::regex::icase);
    static const std::regex kQueryValue(R"re(([A-Za-z_]*token[A-Za-z_]*=)[^&\s"'#]*)re", std::regex::icase);
    static const std::regex kBearer(R"re((Bearer\s+)[^\s"',;]+)re", std::regex::icase);
    std::string out(text);
    if (!secret.empty()) {
        // The search resumes after the three asterisks just written. A secret that is itself an
        // asterisk would otherwise be found again without end.
        for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3))
            out.replace(at, secret.size(), "***");
    }
    // The pattern consumes the closing quote, so the replacement puts it back. Escaped quotes
    // inside the value do not end the match.
    out = std::regex_replace(out, kJsonValue, "$1***\"");
    out = std::regex_replace(out, kQueryValue, "$1***");
    out = std::regex_replace(out, kBearer, "$1***");
    return out;
}

} // namespace net
