#pragma once
// Text rules of the online side: how outside text goes into an address, which addresses we
// fetch, how names from a server become seat labels, and keeping tokens out of the log.
#include <cstddef>
#include <string>
#include <string_view>

namespace net {

// Every byte but RFC 3986's unreserved characters (A-Z a-z 0-9 - . _ ~) as %XX.
std::string percentEncode(std::string_view text);

// "localhost", 127.0.0.0/8 and ::1, written as they may appear in an address ("[::1]").
bool isLoopbackHost(std::string_view host);
// The host of an http(s) address, lower case, without brackets or port; "" when unreadable.
std::string hostOf(std::string_view url);
// What we fetch from a server, the graph or a picture address: https anywhere, plain http
// only to this machine.
bool isAllowedServiceAddress(std::string_view url);

// Without control characters (C0, DEL, C1) and invalid UTF-8, and cut to the longest name the
// game shows (wallet::kNameCharacters characters).
std::string sanitiseName(std::string_view text);
// Only the bytes of valid UTF-8 characters.
std::string withoutInvalidUtf8(std::string_view text);

// The values of token-like keys ("access_token", "token", ...) in JSON or a query string as
// "***", and any occurrence of `secret` too.
std::string maskTokens(std::string_view text, std::string_view secret = {});

} // namespace net
