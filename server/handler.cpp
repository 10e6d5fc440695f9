/*
 * Turns one request into a Reply. handle() parses it first and answers health, player and public
 * picture routes inside the switch; the two GraphMe routes leave the switch and go through the
 * token check. Player lists are written as JSON by hand for speed, while graph replies go through
 * the JSON library. handle() is const and the picture cache, which has its own lock, is the one
 * member it changes, so workers can share a Handler.
 */
#include "server/handler.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "server/names.h"
#include "server/picture.h"
#include "server/request.h"

namespace server {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

// Broken UTF-8 is replaced; the library's default would throw while the reply is being built.
std::string dump(const nlohmann::ordered_json& j) { return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace); }

Reply error(const Rejection& r, std::string_view graphType = "GraphMethodException", int graphCode = 100) {
    Reply reply{r.status, kJson, errorBody(r, graphType, graphCode), {{"Cache-Control", "no-store"}}};
    if (r.status == 405) reply.headers.emplace_back("Allow", "GET, HEAD");
    return reply;
}

// HTTP requires a 401 to carry a WWW-Authenticate challenge, so both token failures are built
// here.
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
    // The scheme with its space is 7 characters, so a header of 7 or fewer has no token in it.
    if (header.size() <= scheme.size() || header.size() > 1024) return {};
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        // The scheme matches in any letter case. The cast matters because tolower is undefined for
        // negative char values.
        if (char(std::tolower(static_cast<unsigned char>(header[i]))) != scheme[i]) return {};
    }
    std::string_view token = header.substr(scheme.size());
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    if (token.empty() || !std::all_of(token.begin(), token.end(), tokenChar)) return {};
    return token;
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: C3 starts a pair, E2 a triple. Continuation bytes, C0,
        // C1 and anything above F4 give 0 and are rejected.
        std::size_t len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        // Falls back to the lead byte at the end of the text, so nothing past it is read. The next
        // test refuses overlong forms (E0 80 80), surrogates (ED A0 80) and values above U+10FFFF
        // (F4 90 80 80).
        const auto c1 = static_cast<unsigned char>(s[i + 1 < s.size() ? i + 1 : i]);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) {
            return false;
        }
        i += len;
    }
    return true;
}

// A JSON string; the players reply is the hot path, so valid text is escaped here directly and only
// broken UTF-8 goes through the library, which replaces it.
void appendJson(std::string& out, std::string_view s) {
    if (!validUtf8(s)) {
        out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t plain = 0;  // start of the run that needs no escape
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c != '"' && c != '\\' && c >= 0x20) continue;
        // Copies the pending run in one go. For a"b the quote at index 1 flushes a, plain becomes
        // 2, and the b is appended after the loop.
        out.append(s, plain, i - plain);
        plain = i + 1;
        if (c < 0x20) {
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back('\\');
            out.push_back(char(c));
        }
    }
    out.append(s, plain, s.size() - plain);
    out.push_back('"');
}

}  // namespace

std::optional<PictureCache::Entry> PictureCache::find(const std::string& sha256) const {
    std::shared_lock lock(mutex_);
    const auto it = entries_.find(sha256);
    if (it == entries_.end()) return std::nullopt;
    // The copy shares the bytes through its shared_ptr, so it stays usable after the lock is
    // released.
    return it->second;
}

void PictureCache::add(const std::string& sha256, Entry entry) {
    std::unique_lock lock(mutex_);
    // Two workers can miss the same hash and both load it; the second add changes nothing, so
    // held_ counts the bytes once. Nothing is evicted: a picture that does not fit is served from
    // the store each time.
    if (held_ + entry.bytes->size() > limit_ || entries_.count(sha256) > 0) return;
    held_ += entry.bytes->size();
    entries_.emplace(sha256, std::move(entry));
}

Handler::Handler(std::string publicUrl, std::int64_t tokenLifetime)
    : publicUrl_(std::move(publicUrl)), tokenLifetime_(tokenLifetime) {}

Reply Handler::players(const std::vector<Profile>& profiles) const {
    std::string body = R"({"Profiles":{"player":[)";
    // An estimate that saves regrowing the string: three profiles and a 30-byte publicUrl_ reserve
    // 64 + 3 * 190 = 634 bytes. Longer names still fit, as the string grows.
    body.reserve(64 + profiles.size() * (publicUrl_.size() + 160));
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const Profile& p = profiles[i];
        body += i == 0 ? R"({"id":")" : R"(,{"id":")";
        body += std::to_string(p.id);
        body += R"(","name":)";
        appendJson(body, displayName(p.name));
        body += R"(,"avatarUrl":)";
        if (p.pictureSha.empty()) {
            body += R"("")";
        } else {
            // This path has to stay in step with the Picture route, which looks up the hash and
            // compares the extension with the stored type.
            appendJson(body, publicUrl_ + "/pictures/" + p.pictureSha + "." + extensionOf(p.pictureMime));
        }
        body.push_back('}');
    }
    body += "]}}";
    return Reply{200, kJson, std::move(body), {{"Cache-Control", "no-store"}}};
}

Reply Handler::handle(const Incoming& in, Connection& db, std::string* why) const {
    Parsed parsed = parseRequest(in.method, in.target, in.hasBody);
    if (const Rejection* r = std::get_if<Rejection>(&parsed)) return error(*r);
    const Request& req = std::get<Request>(parsed);
    // Kept outside the try block because the catch below needs it to choose the form of the error
    // body.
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
                // An id that does not parse or has no profile gives an empty player list with
                // status 200, not an error.
                if (const auto id = parseProfileId(req.id)) {
                    if (auto p = db.profile(*id)) found.push_back(std::move(*p));
                }
                return players(found);
            }
            case Route::Picture: {
                std::optional<PictureCache::Entry> pic = pictures_.find(req.id);
                if (!pic) {
                    if (std::optional<StoredPicture> stored = db.pictureBySha(req.id)) {
                        pic = PictureCache::Entry{stored->mime,
                                                  std::make_shared<const std::string>(std::move(stored->bytes))};
                        // The cache gets a copy of the entry that shares the same bytes, so pic
                        // can still be served if the cache declines it.
                        pictures_.add(req.id, *pic);
                    }
                }
                // A stored PNG asked for with another type's extension is a 404, so the extension
                // in the URL cannot contradict the Content-Type.
                if (!pic || extensionOf(pic->mime) != req.extension) return error(Rejection{404, "no such picture"});
                const std::string etag = "\"" + req.id + "\"";
                Reply reply;
                // Tested after the lookup, so a hash that is not stored gets 404 even when the
                // client sends a matching tag. The 304 goes out without a body.
                if (in.ifNoneMatch == etag) {
                    reply.status = 304;
                } else {
                    reply.contentType = pic->mime;
                    reply.shared = pic->bytes;
                }
                reply.headers = {{"Cache-Control", "public, max-age=31536000, immutable"}, {"ETag", etag}};
                return reply;
            }
            case Route::GraphPicture: {
                std::optional<StoredPicture> pic;
                if (const auto id = parseProfileId(req.id)) pic = db.profilePicture(*id);
                if (!pic) return error(Rejection{404, "Unsupported get request. Object does not exist", true});
                // This URL names a profile and not the bytes, so caches may keep the answer for 5
                // minutes, where a picture named by its hash gets a year.
                return picture(std::move(*pic), "public, max-age=300");
            }
            case Route::GraphMe:
            case Route::GraphMePicture:
                break;
        }
        // A missing header has its own message and code; a malformed, unknown or expired token
        // gets the same 190 reply below, which does not say which it was.
        if (in.authorization.empty()) {
            return unauthorized("An active access token must be used to query information about the current user.",
                                2500);
        }
        const std::string_view token = bearerToken(in.authorization);
        std::optional<Profile> me;
        if (!token.empty()) {
            // The earliest issue time still accepted: at time 1000000 a lifetime of 3600 gives
            // 996400. With no lifetime the smallest value lets every issue time through.
            const std::int64_t since =
                tokenLifetime_ > 0 ? std::int64_t(std::time(nullptr)) - tokenLifetime_ : std::numeric_limits<std::int64_t>::min();
            me = db.accountProfile(sha256Hex(token), since);
        }
        if (!me) return unauthorized("Invalid OAuth access token.", 190);
        if (req.route == Route::GraphMePicture) {
            std::optional<StoredPicture> pic = db.profilePicture(me->id);
            if (!pic) return error(Rejection{404, "This profile has no picture", true});
            // The same URL gives a different picture for each token, so shared caches must not
            // store it.
            return picture(std::move(*pic), "private, max-age=300");
        }
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        // Fields come out in the order asked for; one asked for twice is assigned again and still
        // appears once.
        for (const std::string& field : req.fields) {
            if (field == "id") {
                body["id"] = std::to_string(me->id);
            } else {
                body[field] = displayName(me->name);  // first_name and name: a profile holds one name
            }
        }
        return Reply{200, kJson, dump(body), {{"Cache-Control", "no-store"}}};
    } catch (const std::exception& e) {
        // The exception's text goes to the caller for the log, and the client sees just a fixed
        // message.
        if (why != nullptr) *why = e.what();
        return error(Rejection{500, "internal error", graph});
    }
}

}  // namespace server
