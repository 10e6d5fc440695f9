// Request validation for mindi-server: turns a method and a raw request target into a route with
// checked parameters, or into the error reply it deserves. Pure, so tests and the fuzzer drive it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

inline constexpr std::size_t kMaxTarget = 2048;
inline constexpr std::size_t kMaxId = 64;
inline constexpr int kMaxParams = 16;  // query parameters; no route takes more than four
inline constexpr std::string_view kScriptPath = "/webserver/Trevu_Server.php";

enum class Route {
    RandomPlayers,   // script, command=getRandomPlayers
    Player,          // script, command=getPlayer
    Picture,         // /pictures/<sha256>.<png|jpg>
    GraphMe,         // /graph/me
    GraphMePicture,  // /graph/me/picture
    GraphPicture,    // /graph/<id>/picture
    Health,          // /health
};

struct Request {
    Route route = Route::Health;
    std::string id;                   // profile id (script, graph picture) or picture sha256
    std::string extension;            // "png" or "jpg" for Route::Picture
    std::vector<std::string> fields;  // /graph/me fields, in asked order, without repeats
};

struct Rejection {
    int status = 400;
    std::string message;
    bool graph = false;  // graph paths answer in the graph's error shape
};

using Parsed = std::variant<Request, Rejection>;

// hasBody: the request declared a body (Content-Length above 0 or a Transfer-Encoding).
Parsed parseRequest(std::string_view method, std::string_view target, bool hasBody);

// An id the game server accepts: 0 to 64 of A-Z a-z 0-9 . _ -
bool validId(std::string_view id);

// Decodes %XX and '+'; false on a broken escape.
bool percentDecode(std::string_view in, std::string& out);

// What the request log may show of a request: never ids, queries, tokens or headers.
struct LogView {
    std::string_view method;  // a known method name or "OTHER"
    std::string_view path;    // the route's pattern, "<id>" for ids, "<other>" for unknown paths
    std::string_view command; // "getRandomPlayers", "getPlayer" or "-"
};
LogView logView(std::string_view method, std::string_view target);

// The error body of a rejection: {"error":{"code","message"}}, or the graph's
// {"error":{"message","type","code"}}.
std::string errorBody(const Rejection& rejection, std::string_view graphType = "GraphMethodException",
                      int graphCode = 100);

}  // namespace server
