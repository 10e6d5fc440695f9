#include "server/handler.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <nlohmann/json.hpp>

#include "server/picture.h"
#include "server/request.h"

namespace server {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

std::string dump(const nlohmann::ordered_json& j) { return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace); }

Reply error(const Rejection& r, std::string_view graphType = "GraphMethodException", int graphCode = 100) {
    Reply reply{r.status, kJson, errorBody(r, graphType, graphCode), {{"Cache-Control", "no-store"}}};
    if (r.status == 405) reply.headers.emplace_back("Allow", "GET, HEAD");
    return reply;
}

Reply unauthorized(std::string message, int code) {
    Reply reply = error(Rejection{401, std::move(message), true}, "OAuthException", code);
    reply.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"graph\"");
    return reply;
}

Reply picture(StoredPicture pic, std::string cacheControl) {
    return Reply{200, std::move(pic.mime), std::move(pic.bytes), {{"Cache-Control", std::move(cacheControl)}}};
}

bool tokenChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
}

// The token of "Authorization: Bearer <token>", or "" when the header is not one.
std::string_view bearerToken(std::string_view header) {
    constexpr std::string_view scheme = "bearer ";
    if (header.size() <= scheme.size() || header.size() > 1024) return {};
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (char(std::tolower(static_cast<unsigned char>(header[i]))) != scheme[i]) return {};
    }
    std::string_view token = header.substr(scheme.size());
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    if (token.empty() || !std::all_of(token.begin(), token.end(), tokenChar)) return {};
    return token;
}

}  // namespace

Handler::Handler(std::string publicUrl) : publicUrl_(std::move(publicUrl)) {}

Reply Handler::players(const std::vector<Profile>& profiles) const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Profile& p : profiles) {
        std::string avatar;
        if (!p.pictureSha.empty()) avatar = publicUrl_ + "/pictures/" + p.pictureSha + "." + extensionOf(p.pictureMime);
        list.push_back({{"id", std::to_string(p.id)}, {"name", p.name}, {"avatarUrl", std::move(avatar)}});
    }
    return Reply{200, kJson, dump({{"Profiles", {{"player", std::move(list)}}}}), {{"Cache-Control", "no-store"}}};
}

Reply Handler::handle(const Incoming& in, Connection& db, std::string* why) const {
    Parsed parsed = parseRequest(in.method, in.target, in.hasBody);
    if (const Rejection* r = std::get_if<Rejection>(&parsed)) return error(*r);
    const Request& req = std::get<Request>(parsed);
    const bool graph = req.route == Route::GraphMe || req.route == Route::GraphMePicture ||
                       req.route == Route::GraphPicture;
    try {
        switch (req.route) {
            case Route::Health:
                return Reply{200, "text/plain; charset=utf-8", "ok", {{"Cache-Control", "no-store"}}};
            case Route::RandomPlayers:
                return players(db.randomProfiles(in.pick, parseProfileId(req.id).value_or(-1), 3));
            case Route::Player: {
                std::vector<Profile> found;
                if (const auto id = parseProfileId(req.id)) {
                    if (auto p = db.profile(*id)) found.push_back(std::move(*p));
                }
                return players(found);
            }
            case Route::Picture: {
                std::optional<StoredPicture> pic = db.pictureBySha(req.id);
                if (!pic || extensionOf(pic->mime) != req.extension) return error(Rejection{404, "no such picture"});
                const std::string etag = "\"" + req.id + "\"";
                Reply reply = in.ifNoneMatch == etag ? Reply{304, "", "", {}}
                                                     : Reply{200, pic->mime, std::move(pic->bytes), {}};
                reply.headers = {{"Cache-Control", "public, max-age=31536000, immutable"}, {"ETag", etag}};
                return reply;
            }
            case Route::GraphPicture: {
                std::optional<StoredPicture> pic;
                if (const auto id = parseProfileId(req.id)) pic = db.profilePicture(*id);
                if (!pic) return error(Rejection{404, "Unsupported get request. Object does not exist", true});
                return picture(std::move(*pic), "public, max-age=300");
            }
            case Route::GraphMe:
            case Route::GraphMePicture:
                break;
        }
        if (in.authorization.empty()) {
            return unauthorized("An active access token must be used to query information about the current user.",
                                2500);
        }
        const std::string_view token = bearerToken(in.authorization);
        std::optional<Profile> me;
        if (!token.empty()) me = db.accountProfile(sha256Hex(token));
        if (!me) return unauthorized("Invalid OAuth access token.", 190);
        if (req.route == Route::GraphMePicture) {
            std::optional<StoredPicture> pic = db.profilePicture(me->id);
            if (!pic) return error(Rejection{404, "This profile has no picture", true});
            return picture(std::move(*pic), "private, max-age=300");
        }
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        for (const std::string& field : req.fields) {
            if (field == "id") {
                body["id"] = std::to_string(me->id);
            } else {
                body[field] = me->name;  // first_name and name: a profile holds one name
            }
        }
        return Reply{200, kJson, dump(body), {{"Cache-Control", "no-store"}}};
    } catch (const std::exception& e) {
        if (why != nullptr) *why = e.what();
        return error(Rejection{500, "internal error", graph});
    }
}

}  // namespace server
