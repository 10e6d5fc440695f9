/*
 * Checks run in a fixed order: target shape, path, method, body, then query, and the first failure
 * ends the work as a Rejection. matchPath classifies the undecoded path, splitQuery cuts and
 * decodes the parameters, and a parser for the matched route checks them and fills the Request.
 * The path match only borrows from the target, so ids are copied into the Request before it is
 * returned. logView repeats the path match independently and hands out fixed strings, whatever the
 * client sent. No state is kept between calls.
 */
#include "server/request.h"

#include <algorithm>
#include <array>
#include <optional>

#include <nlohmann/json.hpp>

namespace server {
namespace {

// The views point into the path given to matchPath and are valid only as long as it is. The
// constructor is implicit so that matchPath can return a braced kind; id and extension stay empty
// where the kind has none.
struct PathMatch {
    enum Kind { Script, Picture, GraphMe, GraphMePicture, GraphPicture, Health, UnknownGraph, Unknown };
    PathMatch(Kind k = Unknown, std::string_view i = {}, std::string_view e = {}) : kind(k), id(i), extension(e) {}
    Kind kind;
    std::string_view id;
    std::string_view extension;
};

// Lower case only, so a hash written in capitals is a 404. An empty view passes, which is why the
// caller fixes the length first.
bool isHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Paths are matched raw: every path we serve is plain ASCII, so an escape never names one.
PathMatch matchPath(std::string_view path) {
    if (path == kScriptPath) return {PathMatch::Script};
    if (path == "/health") return {PathMatch::Health};
    if (path == "/graph/me") return {PathMatch::GraphMe};
    if (path == "/graph/me/picture") return {PathMatch::GraphMePicture};
    constexpr std::string_view pictures = "/pictures/";
    if (path.substr(0, pictures.size()) == pictures) {
        std::string_view name = path.substr(pictures.size());
        // 64 hash digits, a dot and a three-letter extension make 68. The size test comes first,
        // so name[64] is in range.
        if (name.size() == 68 && name[64] == '.' && isHex(name.substr(0, 64))) {
            std::string_view ext = name.substr(65);
            if (ext == "png" || ext == "jpg") return {PathMatch::Picture, name.substr(0, 64), ext};
        }
        return {PathMatch::Unknown};
    }
    constexpr std::string_view graph = "/graph/";
    constexpr std::string_view picture = "/picture";
    if (path.substr(0, graph.size()) == graph) {
        std::string_view rest = path.substr(graph.size());
        // Strictly longer, so something must stand before the suffix: "/graph//picture" leaves
        // just "/picture" and is unknown. "/graph/a/b/picture" gives the id "a/b", which validId
        // refuses for its slash.
        if (rest.size() > picture.size() && rest.substr(rest.size() - picture.size()) == picture) {
            std::string_view id = rest.substr(0, rest.size() - picture.size());
            if (!id.empty() && validId(id)) return {PathMatch::GraphPicture, id};
        }
        // Kept apart from Unknown so that the 404 is written in the graph's error shape.
        return {PathMatch::UnknownGraph};
    }
    return {PathMatch::Unknown};
}

// Both parts are decoded. The value is empty for "id" as well as for "id=".
struct Param {
    std::string key;
    std::string value;
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Cuts at '&' and '=' before decoding, so an escaped %26 or %3D stays part of the data. An empty
// query gives no parameters; after a rejection `out` may be partly filled.
std::optional<Rejection> splitQuery(std::string_view query, bool graph, std::vector<Param>& out) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (part.empty()) return Rejection{400, "empty parameter", graph};
        // Tested before adding, so the 17th parameter is refused. This also bounds the pairwise
        // comparison in checkKeys.
        if (out.size() >= std::size_t(kMaxParams)) return Rejection{400, "too many query parameters", graph};
        const std::size_t eq = part.find('=');
        Param p;
        // Only the first '=' separates: "a=b=c" has the value "b=c". Without any '=', the whole
        // part is the key.
        if (!percentDecode(part.substr(0, eq), p.key) ||
            (eq != std::string_view::npos && !percentDecode(part.substr(eq + 1), p.value))) {
            return Rejection{400, "bad escape in the query", graph};
        }
        out.push_back(std::move(p));
        // A trailing '&' leaves nothing for another round, so "a=1&" would pass if it were not
        // caught here; "a=1&&b=2" is caught at the top of the loop.
        if (amp != std::string_view::npos && query.empty()) return Rejection{400, "empty parameter", graph};
    }
    return std::nullopt;
}

// Each known key at most once, no other key.
template <std::size_t N>
std::optional<Rejection> checkKeys(const std::vector<Param>& params, const std::array<std::string_view, N>& known,
                                   bool graph) {
    // Works on decoded keys, so "%69d=1&id=2" counts as a duplicate of id. Unknown keys are
    // refused first, so the duplicate message can only quote a known key.
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (std::find(known.begin(), known.end(), params[i].key) == known.end()) {
            return Rejection{400, "unknown parameter", graph};
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (params[j].key == params[i].key) return Rejection{400, "duplicate parameter: " + params[i].key, graph};
        }
    }
    return std::nullopt;
}

// Returns the first match, which is the only one once checkKeys has passed. The pointer is into
// `params`, so the vector must outlive it.
const Param* find(const std::vector<Param>& params, std::string_view key) {
    for (const Param& p : params) {
        if (p.key == key) return &p;
    }
    return nullptr;
}

bool pictureSize(std::string_view v) {
    // At most four digits, so stoi can neither throw nor overflow. Leading zeros are fine: "0064"
    // is 64, while "0" and "4097" fail the range below.
    if (v.empty() || v.size() > 4 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int n = std::stoi(std::string(v));
    return n >= 1 && n <= 4096;
}

Parsed parseScript(const std::vector<Param>& params, Request req) {
    constexpr std::array<std::string_view, 2> known{"command", "id"};
    if (auto bad = checkKeys(params, known, false)) return *bad;
    const Param* command = find(params, "command");
    if (command == nullptr) return Rejection{400, "missing parameter: command", false};
    if (command->value == "getRandomPlayers") {
        req.route = Route::RandomPlayers;
    } else if (command->value == "getPlayer") {
        req.route = Route::Player;
    } else {
        return Rejection{400, "unknown command", false};
    }
    // Optional for both commands. An empty id passes validId, so a Request looks the same whether
    // the id was empty or absent.
    if (const Param* id = find(params, "id")) {
        if (!validId(id->value)) return Rejection{400, "bad parameter: id", false};
        req.id = id->value;
    }
    return req;
}

Parsed parseGraphMe(const std::vector<Param>& params, Request req) {
    constexpr std::array<std::string_view, 1> known{"fields"};
    if (auto bad = checkKeys(params, known, true)) return *bad;
    req.route = Route::GraphMe;
    const Param* fields = find(params, "fields");
    if (fields == nullptr) {
        req.fields = {"first_name", "id"};
        return req;
    }
    std::string_view list = fields->value;
    // Runs once even for an empty list, so "fields=" and a trailing comma as in "id," both yield
    // an empty field and are refused.
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view field = list.substr(0, comma);
        if (field != "id" && field != "first_name" && field != "name") {
            return Rejection{400, "(#100) Tried accessing a field that does not exist", true};
        }
        // Repeats are dropped and the first position kept: "id,name,id" becomes id, name.
        if (std::find(req.fields.begin(), req.fields.end(), field) == req.fields.end()) req.fields.emplace_back(field);
        if (comma == std::string_view::npos) break;
        list = list.substr(comma + 1);
    }
    return req;
}

// The values are checked but not stored: the Request comes back with just the route and id that
// parseRequest set.
Parsed parseGraphPicture(const std::vector<Param>& params, Request req) {
    constexpr std::array<std::string_view, 4> known{"width", "height", "type", "redirect"};
    if (auto bad = checkKeys(params, known, true)) return *bad;
    for (const char* key : {"width", "height"}) {
        const Param* p = find(params, key);
        if (p != nullptr && !pictureSize(p->value)) return Rejection{400, std::string("bad parameter: ") + key, true};
    }
    if (const Param* type = find(params, "type")) {
        constexpr std::array<std::string_view, 5> types{"small", "normal", "album", "large", "square"};
        if (std::find(types.begin(), types.end(), type->value) == types.end()) {
            return Rejection{400, "bad parameter: type", true};
        }
    }
    if (const Param* redirect = find(params, "redirect")) {
        const std::string& v = redirect->value;
        if (v != "0" && v != "1" && v != "true" && v != "false") return Rejection{400, "bad parameter: redirect", true};
    }
    return req;
}

}  // namespace

// Ranges are spelled out so the locale has no say. Empty is valid here; matchPath adds its own
// test where a path needs an id.
bool validId(std::string_view id) {
    return id.size() <= kMaxId && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '-';
           });
}

// `out` is cleared first, so `in` must not view it. On false it holds what was decoded before the
// broken escape.
bool percentDecode(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '%') {
            // Both digits must lie inside the input: for "%4", 0 + 2 >= 2 fails, while "%41"
            // passes and gives 4 * 16 + 1 = 65, 'A'.
            if (i + 2 >= in.size()) return false;
            const int hi = hexValue(in[i + 1]);
            const int lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+') {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return true;
}

Parsed parseRequest(std::string_view method, std::string_view target, bool hasBody) {
    // Length is checked before anything scans the target. The path is not known yet, so these
    // first rejections use the plain error shape.
    if (target.size() > kMaxTarget) return Rejection{414, "request target too long", false};
    if (target.empty() || target[0] != '/' || target.find('#') != std::string_view::npos) {
        return Rejection{400, "bad request target", false};
    }
    const std::size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
    const PathMatch match = matchPath(path);
    const bool graph = match.kind == PathMatch::GraphMe || match.kind == PathMatch::GraphMePicture ||
                       match.kind == PathMatch::GraphPicture || match.kind == PathMatch::UnknownGraph;
    // The path is judged before the method, so a POST to an unknown path gets 404, not 405.
    if (match.kind == PathMatch::Unknown || match.kind == PathMatch::UnknownGraph) {
        return Rejection{404, "no such path", graph};
    }
    if (method != "GET" && method != "HEAD") return Rejection{405, "method not allowed", graph};
    if (hasBody) return Rejection{413, "a request body is not accepted", graph};

    Request req;
    // These two routes return before the query is split, so even a malformed query does not reject
    // them.
    switch (match.kind) {
        case PathMatch::Health:
            req.route = Route::Health;
            return req;
        case PathMatch::Picture:
            // The address is the content's own hash: any query (a size asked by a client) is ignored.
            req.route = Route::Picture;
            req.id = match.id;
            req.extension = match.extension;
            return req;
        default:
            break;
    }
    std::vector<Param> params;
    if (auto bad = splitQuery(query, graph, params)) return *bad;
    switch (match.kind) {
        case PathMatch::Script:
            return parseScript(params, std::move(req));
        case PathMatch::GraphMe:
            return parseGraphMe(params, std::move(req));
        case PathMatch::GraphMePicture:
            req.route = Route::GraphMePicture;
            return parseGraphPicture(params, std::move(req));
        // Only GraphPicture can get here: the other kinds have returned above or have their own
        // case.
        default:
            req.route = Route::GraphPicture;
            req.id = match.id;
            return parseGraphPicture(params, std::move(req));
    }
}

// Accepts any target, including ones parseRequest refuses, because it must also describe rejected
// requests.
LogView logView(std::string_view method, std::string_view target) {
    LogView view;
    constexpr std::array<std::string_view, 9> methods{"GET",     "HEAD",  "POST",  "PUT",    "DELETE",
                                                      "OPTIONS", "PATCH", "TRACE", "CONNECT"};
    const auto known = std::find(methods.begin(), methods.end(), method);
    view.method = known == methods.end() ? std::string_view("OTHER") : *known;
    view.command = "-";
    const std::size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    switch (matchPath(path).kind) {
        case PathMatch::Script: {
            view.path = kScriptPath;
            const std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
            for (std::string_view command : {std::string_view("getRandomPlayers"), std::string_view("getPlayer")}) {
                const std::string key = "command=" + std::string(command);
                const std::size_t at = query.find(key);
                const std::size_t end = at + key.size();
                // The raw query is searched, so both ends must fall on a parameter boundary:
                // "command=getPlayerX" does not match. `at` is tested first because `end` has
                // wrapped round when nothing was found.
                if (at != std::string_view::npos && (at == 0 || query[at - 1] == '&') &&
                    (end == query.size() || query[end] == '&')) {
                    view.command = command;
                }
            }
            break;
        }
        case PathMatch::Picture:
            // The match guarantees that the last three characters are png or jpg.
            view.path = path.substr(path.size() - 3) == "png" ? "/pictures/<id>.png" : "/pictures/<id>.jpg";
            break;
        case PathMatch::GraphMe:
            view.path = "/graph/me";
            break;
        case PathMatch::GraphMePicture:
            view.path = "/graph/me/picture";
            break;
        case PathMatch::GraphPicture:
            view.path = "/graph/<id>/picture";
            break;
        case PathMatch::Health:
            view.path = "/health";
            break;
        default:
            view.path = "<other>";
            break;
    }
    return view;
}

// The ordered type keeps the members in the order written. In the graph shape the code is
// graphCode and the HTTP status is left out.
std::string errorBody(const Rejection& rejection, std::string_view graphType, int graphCode) {
    nlohmann::ordered_json error;
    if (rejection.graph) {
        error = {{"message", rejection.message}, {"type", graphType}, {"code", graphCode}};
    } else {
        error = {{"code", rejection.status}, {"message", rejection.message}};
    }
    // Compact output; invalid UTF-8 in a message is replaced, where the default handler would
    // throw.
    return nlohmann::ordered_json{{"error", error}}.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace server
