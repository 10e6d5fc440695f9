// mindi-server's pure parts: request validation, the request log's view, picture checks, names, options.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>
#include <set>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "server/admin.h"
#include "server/handler.h"
#include "server/head_check.h"
#include "server/names.h"
#include "server/options.h"
#include "server/picture.h"
#include "server/request.h"
#include "server/store.h"
#include "tests/support/jpeg_bytes.h"

namespace {

using server::Route;

// Has the shape of a picture hash, 64 lower-case hex digits; the parser looks at the shape and
// needs no such picture.
const std::string kSha(64, 'a');

// The constructor gives defaults for route and id, so rows that expect a refusal can leave them
// out.
struct Case {
    Case(const char* w, std::string m, std::string t, bool b, int s, Route r = Route::Health, std::string i = "")
        : what(w), method(std::move(m)), target(std::move(t)), body(b), status(s), route(r), id(std::move(i)) {}
    const char* what;
    std::string method;
    std::string target;
    bool body;
    int status;  // 0: accepted
    // Route and id are compared only when the request is accepted.
    Route route;
    std::string id;
};

TEST(ServerRequest, ValidationTable) {
    const std::string script = "/webserver/Trevu_Server.php";
    // The id alone has 2048 characters, so with path and parameter names the target reaches 2097.
    const std::string longTarget = script + "?command=getPlayer&id=" + std::string(2048, 'a');
    // Escapes are decoded in the query but not in the path: %41b becomes the id Ab, while
    // Trevu%5FServer.php is an unknown path. The decoded id is what gets checked, so %26 and %25
    // are refused. An id with a bad character gives 400 in the script's query but 404 inside a
    // /graph/ path. The limit of 2048 is inclusive: "/health?" takes 8 characters and the filler
    // the other 2040.
    const std::vector<Case> cases = {
        {"random players", "GET", script + "?command=getRandomPlayers&id=17", false, 0, Route::RandomPlayers, "17"},
        {"one player, HEAD", "HEAD", script + "?command=getPlayer&id=a.B_c-9", false, 0, Route::Player, "a.B_c-9"},
        {"empty id", "GET", script + "?command=getRandomPlayers&id=", false, 0, Route::RandomPlayers, ""},
        {"no id", "GET", script + "?command=getRandomPlayers", false, 0, Route::RandomPlayers, ""},
        {"escaped letter", "GET", script + "?command=getPlayer&id=%41b", false, 0, Route::Player, "Ab"},
        {"64 characters", "GET", script + "?command=getPlayer&id=" + std::string(64, 'x'), false, 0, Route::Player,
         std::string(64, 'x')},
        {"65 characters", "GET", script + "?command=getPlayer&id=" + std::string(65, 'x'), false, 400},
        {"space", "GET", script + "?command=getPlayer&id=a%20b", false, 400},
        {"plus is a space", "GET", script + "?command=getPlayer&id=a+b", false, 400},
        {"ampersand", "GET", script + "?command=getPlayer&id=a%26b", false, 400},
        {"percent", "GET", script + "?command=getPlayer&id=%25", false, 400},
        {"quote", "GET", script + "?command=getPlayer&id=%27", false, 400},
        {"e acute", "GET", script + "?command=getPlayer&id=%C3%A9", false, 400},
        {"broken escape", "GET", script + "?command=getPlayer&id=%4", false, 400},
        {"not hex", "GET", script + "?command=getPlayer&id=%zz", false, 400},
        {"unknown command", "GET", script + "?command=dropTables&id=1", false, 400},
        {"no command", "GET", script + "?id=1", false, 400},
        {"no query", "GET", script, false, 400},
        {"duplicate id", "GET", script + "?command=getPlayer&id=1&id=2", false, 400},
        {"duplicate command", "GET", script + "?command=getPlayer&command=getPlayer&id=1", false, 400},
        {"unknown parameter", "GET", script + "?command=getPlayer&id=1&x=2", false, 400},
        {"empty parameter", "GET", script + "?command=getPlayer&&id=1", false, 400},
        {"trailing ampersand", "GET", script + "?command=getPlayer&id=1&", false, 400},
        {"fragment", "GET", script + "?command=getPlayer&id=1#x", false, 400},
        {"not a path", "GET", "webserver/Trevu_Server.php", false, 400},
        {"absolute form", "GET", "http://host" + script + "?command=getPlayer", false, 400},
        {"target at the limit", "GET", "/health?" + std::string(2048 - 8, 'q'), false, 0, Route::Health},
        {"target over the limit", "GET", longTarget, false, 414},
        {"POST", "POST", script + "?command=getPlayer&id=1", false, 405},
        {"lower-case get", "get", "/health", false, 405},
        {"body", "GET", script + "?command=getPlayer&id=1", true, 413},
        {"unknown path", "GET", "/webserver/other.php?command=getPlayer", false, 404},
        {"escaped path", "GET", "/webserver/Trevu%5FServer.php?command=getPlayer", false, 404},
        {"root", "GET", "/", false, 404},
        {"health ignores a query", "GET", "/health?x=1&x=2", false, 0, Route::Health},
        {"picture", "GET", "/pictures/" + kSha + ".png?width=122&height=122", false, 0, Route::Picture, kSha},
        {"jpeg picture", "HEAD", "/pictures/" + kSha + ".jpg", false, 0, Route::Picture, kSha},
        {"picture, upper-case hash", "GET", "/pictures/" + std::string(64, 'A') + ".png", false, 404},
        {"picture, short hash", "GET", "/pictures/abc.png", false, 404},
        {"picture, other type", "GET", "/pictures/" + kSha + ".gif", false, 404},
        {"picture, traversal", "GET", "/pictures/../server.db", false, 404},
        {"graph me", "GET", "/graph/me?fields=first_name", false, 0, Route::GraphMe},
        {"graph me, no fields", "GET", "/graph/me", false, 0, Route::GraphMe},
        {"graph me, unknown field", "GET", "/graph/me?fields=email", false, 400},
        {"graph me, empty field", "GET", "/graph/me?fields=id,", false, 400},
        {"graph me, token in the query", "GET", "/graph/me?access_token=x", false, 400},
        {"graph my picture", "GET", "/graph/me/picture?type=square&height=128&width=128", false, 0,
         Route::GraphMePicture},
        {"graph picture", "GET", "/graph/17/picture?width=90&height=90", false, 0, Route::GraphPicture, "17"},
        {"graph picture, zero width", "GET", "/graph/17/picture?width=0", false, 400},
        {"graph picture, huge height", "GET", "/graph/17/picture?height=99999", false, 400},
        {"graph picture, bad type", "GET", "/graph/17/picture?type=huge", false, 400},
        {"graph picture, bad id", "GET", "/graph/a%20b/picture", false, 404},
        {"graph, unknown path", "GET", "/graph/17/friends", false, 404},
        {"graph, POST", "POST", "/graph/me", false, 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // parseRequest works on plain values and returns either a Request or a Rejection, so no
        // server or database is needed here.
        const server::Parsed parsed = server::parseRequest(c.method, c.target, c.body);
        if (c.status == 0) {
            // The message after the assertion is built only on failure, when the variant holds a
            // Rejection; on success that std::get would throw.
            ASSERT_TRUE(std::holds_alternative<server::Request>(parsed))
                << std::get<server::Rejection>(parsed).message;
            const auto& req = std::get<server::Request>(parsed);
            EXPECT_EQ(req.route, c.route);
            EXPECT_EQ(req.id, c.id);
        } else {
            ASSERT_TRUE(std::holds_alternative<server::Rejection>(parsed));
            EXPECT_EQ(std::get<server::Rejection>(parsed).status, c.status);
            // The graph flag tells errorBody which of its two shapes to use, and it follows from
            // the target's prefix even when the method is what was refused.
            EXPECT_EQ(std::get<server::Rejection>(parsed).graph, c.target.rfind("/graph/", 0) == 0);
        }
    }
}

TEST(ServerRequest, HeadCheckReadsTheSameInAnyPieces) {
    struct Row {
        const char* what;
        std::string bytes;
        int status;  // 0: no fault
        int heads;
    };
    const std::string ok = "GET /health HTTP/1.1\r\nHost: h\r\n\r\n";
    const std::vector<Row> rows = {
        {"one head", ok, 0, 1},
        {"two heads", ok + ok, 0, 2},
        {"empty lines first", "\r\n\r\n" + ok, 0, 1},
        {"body skipped", "GET /x HTTP/1.1\r\nHost: h\r\nContent-Length: 12\r\n\r\nContent-Leng" + ok, 0, 2},
        {"a bad head after a good one", ok + "GET /x HTTP/1.1\r\nHost: h\r\nA : b\r\n\r\n", 400, 1},
        {"lower-case names count", "GET / HTTP/1.1\r\nhost: h\r\ncontent-length: 1\r\nCONTENT-LENGTH: 1\r\n\r\n", 400, 0},
        {"no colon", "GET / HTTP/1.1\r\nHost: h\r\nbroken\r\n\r\n", 400, 0},
        {"control in a value", std::string("GET / HTTP/1.1\r\nHost: h\x01\r\n\r\n"), 400, 0},
        {"bare CR inside a line", "GET / HTTP/1.1\r\nHost: h\rX: y\r\n\r\n", 400, 0},
        {"two spaces in the request line", "GET  / HTTP/1.1\r\nHost: h\r\n\r\n", 400, 0},
        {"sixteen parameters", "GET /?" + std::string("a&a&a&a&a&a&a&a&a&a&a&a&a&a&a&a") + " HTTP/1.1\r\nHost: h\r\n\r\n", 0, 1},
        {"seventeen parameters", "GET /?" + std::string("a&a&a&a&a&a&a&a&a&a&a&a&a&a&a&a&a") + " HTTP/1.1\r\nHost: h\r\n\r\n", 400, 0},
        {"endless request line", "GET /" + std::string(3000, 'a'), 414, 0},
        {"endless empty lines", [] {
             std::string s;
             for (int i = 0; i < 4000; ++i) s += "\r\n";
             return s;
         }(), 431, 0},
        {"version 1.2", "GET / HTTP/1.2\r\nHost: h\r\n\r\n", 505, 0},
        {"no version", "GET /\r\nHost: h\r\n\r\n", 400, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const std::size_t piece : {r.bytes.size(), std::size_t(1), std::size_t(7)}) {
            server::HeadScanner scanner;
            std::optional<server::HeadFault> fault;
            for (std::size_t at = 0; at < r.bytes.size() && !fault; at += piece) {
                fault = scanner.feed(std::string_view(r.bytes).substr(at, piece));
            }
            EXPECT_EQ(fault ? fault->status : 0, r.status) << "pieces of " << piece;
            EXPECT_EQ(scanner.headsDone(), r.heads) << "pieces of " << piece;
        }
    }
}

TEST(ServerRequest, GraphFieldsKeepTheirOrderWithoutRepeats) {
    const auto parsed = server::parseRequest("GET", "/graph/me?fields=id,first_name,id", false);
    ASSERT_TRUE(std::holds_alternative<server::Request>(parsed));
    // A repeated field keeps its first place, so id,first_name,id becomes id and then first_name.
    EXPECT_EQ(std::get<server::Request>(parsed).fields, (std::vector<std::string>{"id", "first_name"}));
}

TEST(ServerRequest, LogViewShowsNoIdsOrQueries) {
    struct Row {
        std::string method, target, path, command;
    };
    // The log view is built from fixed texts rather than from the request's own: an id becomes
    // <id>, an unknown path <other> and an unknown command a dash. That is why getPlayerX is not
    // logged as it was sent, and why the order of the parameters does not matter.
    const std::vector<Row> rows = {
        {"GET", "/webserver/Trevu_Server.php?command=getRandomPlayers&id=secret1", "/webserver/Trevu_Server.php",
         "getRandomPlayers"},
        {"HEAD", "/webserver/Trevu_Server.php?id=secret1&command=getPlayer", "/webserver/Trevu_Server.php", "getPlayer"},
        {"GET", "/webserver/Trevu_Server.php?command=getPlayerX&id=secret1", "/webserver/Trevu_Server.php", "-"},
        {"GET", "/pictures/" + kSha + ".png?u=secret1", "/pictures/<id>.png", "-"},
        {"GET", "/graph/secret1/picture?width=1", "/graph/<id>/picture", "-"},
        {"GET", "/graph/me?fields=id", "/graph/me", "-"},
        {"GET", "/secret1/../x", "<other>", "-"},
        {"BREW", "/health", "/health", "-"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.target);
        const server::LogView view = server::logView(r.method, r.target);
        EXPECT_EQ(view.path, r.path);
        EXPECT_EQ(view.command, r.command);
        // A method that is not recognised becomes OTHER, so a client cannot put its own words into
        // the log.
        EXPECT_EQ(view.method, r.method == "BREW" ? "OTHER" : r.method);
    }
}

// The bodies are compared as text, so the order of the keys counts as well. In the Graph shape the
// code is the given 190 and not the HTTP status 401.
TEST(ServerRequest, ErrorBodiesHaveTheirTwoShapes) {
    EXPECT_EQ(server::errorBody({400, "bad parameter: id", false}),
              R"({"error":{"code":400,"message":"bad parameter: id"}})");
    EXPECT_EQ(server::errorBody({401, "Invalid OAuth access token.", true}, "OAuthException", 190),
              R"({"error":{"message":"Invalid OAuth access token.","type":"OAuthException","code":190}})");
}

// Builds the first 33 bytes of a PNG: signature, header chunk and checksum, with no image data.
// The explicit lengths are needed because a literal with zero bytes would otherwise end at the
// first of them.
std::string png(std::uint32_t w, std::uint32_t h) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    b += std::string("\0\0\0\x0dIHDR", 8);
    for (std::uint32_t v : {w, h}) {
        // PNG stores sizes with the high byte first, so 128 becomes 00 00 00 80.
        for (int s = 24; s >= 0; s -= 8) b.push_back(char((v >> s) & 0xFF));
    }
    // The checksum is left as zeros and the picture is still accepted, so checkPicture does not
    // depend on a correct one.
    b += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');  // depth, colour, ..., CRC
    return b;
}

// Builds a JPEG with just enough segments to be walked: start marker, APP0, an optional frame
// header and the start of the scan. The size is found only in the frame header, so the reader has
// to step over APP0 by its length.
std::string jpeg(unsigned w, unsigned h, bool withFrame = true) {
    std::string b("\xFF\xD8", 2);
    b += std::string("\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 18);  // APP0 segment
    if (withFrame) {
        // The segment length 0x11 is 17: two length bytes, one for precision, four for the size
        // and ten of filler.
        b += std::string("\xFF\xC0\x00\x11\x08", 5);
        // JPEG puts height before width, both with the high byte first; a width of 400 becomes 01
        // 90. The unequal sizes in the table would reveal a swap.
        b.push_back(char(h >> 8));
        b.push_back(char(h & 0xFF));
        b.push_back(char(w >> 8));
        b.push_back(char(w & 0xFF));
        b += std::string(10, '\x01');
    }
    // The scan starts here, so a reader that has met no frame header by now must give up.
    b += std::string("\xFF\xDA\x00\x02\xFF\xD9", 6);
    return b;
}

// Real encoded pictures with some noise, so they do not compress to nothing.
std::string encodedPng(int w, int h) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(w) * 3);
    std::uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            row[i] = i % 8 == 0 ? png_byte((noise = noise * 1103515245u + 12345u) >> 24) : png_byte(i + std::size_t(y));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string encodedJpeg(int w, int h, bool progressive = false) { return testsupport::noiseJpeg(w, h, progressive); }

// The PNG with its first IDAT's data overwritten; `fixCrc` keeps the chunk's checksum right.
std::string damagedPng(bool fixCrc) {
    std::string b = encodedPng(64, 64);
    const std::size_t idat = b.find("IDAT");
    const std::size_t length = (std::uint8_t(b[idat - 4]) << 24) | (std::uint8_t(b[idat - 3]) << 16) |
                               (std::uint8_t(b[idat - 2]) << 8) | std::uint8_t(b[idat - 1]);
    for (std::size_t i = idat + 4 + 2; i < idat + 4 + length; i += 3) b[i] = char(0xA5);
    if (fixCrc) {
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(b.data() + idat), uInt(4 + length));
        for (int k = 0; k < 4; ++k) b[idat + 4 + length + std::size_t(k)] = char((crc >> (24 - 8 * k)) & 0xFF);
    }
    return b;
}

// The JPEG with garbage where the tables and scan after its frame header were.
std::string damagedJpeg() {
    std::string b = encodedJpeg(64, 64);
    const std::size_t frame = b.find("\xFF\xC0");
    for (std::size_t i = frame + 19; i < frame + 19 + 60; ++i) b[i] = char(0x55);
    return b;
}

TEST(ServerPicture, ChecksTable) {
    struct Row {
        Row(const char* w, std::string b, std::string m, int x = 0, int y = 0)
            : what(w), bytes(std::move(b)), mime(std::move(m)), width(x), height(y) {}
        const char* what;
        std::string bytes;
        std::string mime;  // "" when refused
        int width, height;
    };
    std::string big = encodedPng(100, 100);
    big.resize(server::kMaxPictureBytes + 1, '\0');
    std::string fits = encodedPng(100, 100);
    fits.resize(server::kMaxPictureBytes, '\0');  // bytes after the end chunk are not the picture's
    const std::string whole = encodedJpeg(400, 200);
    const std::vector<Row> rows = {
        {"png", encodedPng(128, 128), "image/png", 128, 128},
        {"png at 512", encodedPng(512, 300), "image/png", 512, 300},
        {"a header alone", png(128, 128), ""},
        {"png cut at 100 bytes", encodedPng(128, 128).substr(0, 100), ""},
        {"png cut before its end chunk", encodedPng(128, 128).substr(0, encodedPng(128, 128).size() - 12), ""},
        {"png with a garbage data chunk", damagedPng(true), ""},
        {"png with a wrong checksum", damagedPng(false), ""},
        {"png 513 wide", png(513, 10), ""},
        {"png 513 high", png(10, 513), ""},
        {"png of zero size", png(0, 10), ""},
        {"png of a huge size", png(0xFFFFFFFF, 10), ""},
        {"png at 256 KiB", fits, "image/png", 100, 100},
        {"over 256 KiB", big, ""},
        {"truncated png", png(128, 128).substr(0, 20), ""},
        {"jpeg", whole, "image/jpeg", 400, 200},
        {"progressive jpeg", encodedJpeg(300, 100, true), "image/jpeg", 300, 100},
        {"jpeg header alone", jpeg(400, 200), ""},
        {"jpeg with garbage after its frame header", damagedJpeg(), ""},
        {"jpeg cut in its scan", whole.substr(0, whole.size() * 2 / 3), ""},
        {"jpeg 600 wide", jpeg(600, 200), ""},
        {"jpeg without a frame", jpeg(1, 1, false), ""},
        {"truncated jpeg", jpeg(400, 200).substr(0, 24), ""},
        {"gif", "GIF89a\x01\0\x01\0", ""},
        {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", ""},
        {"empty", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto checked = server::checkPicture(r.bytes);
        if (r.mime.empty()) {
            EXPECT_TRUE(std::holds_alternative<std::string>(checked));
        } else {
            ASSERT_TRUE(std::holds_alternative<server::PictureInfo>(checked)) << std::get<std::string>(checked);
            const auto& info = std::get<server::PictureInfo>(checked);
            EXPECT_EQ(info.mime, r.mime);
            EXPECT_EQ(info.width, r.width);
            EXPECT_EQ(info.height, r.height);
        }
    }
}

TEST(ServerPicture, Sha256MatchesAKnownDigest) {
    // This is the published digest of "abc". The letters must be lower case, because the parser
    // refuses a picture address with an upper-case hash.
    EXPECT_EQ(server::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ServerStore, ProfileIdsAndNames) {
    struct IdRow {
        std::string text;
        std::optional<std::int64_t> id;
    };
    // Only the plain decimal form of a positive 64-bit number is an id, so each profile has one
    // spelling. 9223372036854775807 is the largest value that fits, and one more must give no id
    // instead of wrapping.
    for (const IdRow& r : std::vector<IdRow>{{"17", 17},
                                              {"9223372036854775807", 9223372036854775807LL},
                                              {"9223372036854775808", std::nullopt},
                                              {"007", std::nullopt},
                                              {"0", std::nullopt},
                                              {"-3", std::nullopt},
                                              {"", std::nullopt},
                                              {"12a", std::nullopt}}) {
        EXPECT_EQ(server::parseProfileId(r.text), r.id) << r.text;
    }
    // Letters beyond ASCII, spaces and hyphens are allowed; the last entry is a single three-byte
    // UTF-8 character.
    for (const std::string good : {"Asha", "Zoë", "Chen Jing", "Joon-ho", "\xE0\xA4\x85"}) {
        EXPECT_TRUE(server::validName(good)) << good;
    }
    // Refused are the empty name, control characters, broken UTF-8 and a name of 129 bytes. C3
    // alone is a cut-off character, C0 AF an overlong form of the slash, ED A0 80 a surrogate, and
    // C2 85 a control character that is correctly encoded.
    for (const std::string& bad : std::vector<std::string>{std::string(), std::string("a\tb"), std::string("a\x7f"), std::string("\xC3"),
                                  std::string("\xC0\xAF"), std::string("\xED\xA0\x80"), std::string("\xC2\x85"),
                                  std::string(129, 'a')}) {
        EXPECT_FALSE(server::validName(bad)) << bad;
    }
}

TEST(ServerStore, DisplayNamesLoseFormatCharactersAndAreCut) {
    const struct {
        const char* what;
        std::string raw, shown;
    } rows[] = {
        {"plain", "Asha", "Asha"},
        {"right-to-left override", "Asha\u202Egnp.exe", "Ashagnp.exe"},
        {"isolates and marks", "\u2066Zo\u00EB\u2069\u200F", "Zo\u00EB"},
        {"zero-width and byte order marks", "A\u200Bs\uFEFFh\u2060a", "Asha"},
        {"soft hyphen", "Ash\u00ADa", "Asha"},
        {"line separator", "A\u2028B", "AB"},
        {"control characters", "A\tB\x01", "AB"},
        {"spaces around", "  Asha  ", "Asha"},
        {"joiner inside an emoji is a format character", "\U0001F469\u200D\U0001F4BB", "\U0001F469\U0001F4BB"},
        {"broken UTF-8", "A\xC3(", "A\uFFFD("},
        {"long", std::string(5000, 'W'), std::string(server::kMaxNameChars, 'W')},
        {"long and wide", [] {
             std::string s;
             for (int i = 0; i < 100; ++i) s += "\u0905";
             return s;
         }(), [] {
             std::string s;
             for (std::size_t i = 0; i < server::kMaxNameChars; ++i) s += "\u0905";
             return s;
         }()},
        {"nothing left", "\u202E\u202C", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(server::displayName(r.raw), r.shown);
    }
    // What import and --add-account store fits the store's own rule.
    EXPECT_TRUE(server::validName(server::displayName(std::string(5000, '\xE0') + "x")) ||
                server::displayName(std::string(5000, '\xE0') + "x").empty());
}

TEST(ServerOptions, CommandLineTable) {
    struct Row {
        std::vector<std::string> args;
        bool ok;
    };
    // A command line needs a database and something to do with it. Some options depend on others:
    // a certificate needs its key, and a picture needs an account to belong to. 65536 is one above
    // the highest port, and a repeated option is refused even if each value is fine.
    const std::vector<Row> rows = {
        {{"--db", "x.db", "--port", "0"}, true},
        {{"--db", "x.db", "--import", "seed"}, true},
        {{"--db", "x.db", "--add-account", "Asha", "--picture", "a.png"}, true},
        {{"--db", "x.db"}, false},                                        // nothing to do
        {{"--port", "0"}, false},                                         // no database
        {{"--db", "x.db", "--port", "65536"}, false},
        {{"--db", "x.db", "--port", "0", "--port", "1"}, false},
        {{"--db", "x.db", "--port", "0", "--tls-cert", "c.pem"}, false},  // no key
        {{"--db", "x.db", "--port", "0", "--public-url", "ftp://x"}, false},
        {{"--db", "x.db", "--picture", "a.png", "--port", "0"}, false},
        {{"--db", "x.db", "--generate", "0"}, false},
        {{"--db", "x.db", "--port"}, false},
        {{"--db", "x.db", "--verbose"}, false},
    };
    for (const Row& r : rows) {
        std::string line;
        // The arguments are joined into one line so that a failure shows which row it came from.
        for (const auto& a : r.args) line += a + " ";
        EXPECT_EQ(std::holds_alternative<server::Options>(server::parseOptions(r.args)), r.ok) << line;
    }
}

}  // namespace

namespace {

// The players reply on a real SQLite file, with names no import would let in.
TEST(ServerHandler, PlayersReplyIsJsonForAnyStoredName) {
    const std::string path = ::testing::TempDir() + "/handler_names.db";
    std::remove(path.c_str());
    auto db = server::connectSqlite(path);
    db->createSchema();
    const std::vector<std::string> names = {"quote \" back \\ slash", "tab\there\x01", "Zoë", "bad \xC3\x28 byte"};
    for (const std::string& n : names) db->addProfile(n, std::nullopt, server::randomKey());
    const std::string jpegBytes = jpeg(64, 64);
    const std::string sha = server::sha256Hex(jpegBytes);
    db->addProfile("Pictured", db->addPicture(sha, "image/jpeg", jpegBytes), server::randomKey());
    // Picture addresses start with the public URL, whatever address the server listens on.
    server::Handler handler("https://cards.example");
    std::set<std::string> seen;
    for (std::int64_t id = 1; id <= 4; ++id) {
        const std::string target = "/webserver/Trevu_Server.php?command=getPlayer&id=" + std::to_string(id);
        const server::Reply reply = handler.handle({"GET", target, false, "", "", 0}, *db);
        ASSERT_EQ(reply.status, 200);
        const auto list = nlohmann::json::parse(reply.body).at("Profiles").at("player");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].at("id"), std::to_string(id));
        EXPECT_EQ(list[0].at("avatarUrl"), "");
        seen.insert(list[0].at("name").get<std::string>());
    }
    // Control characters stored by some other hand are not served.
    EXPECT_TRUE(seen.count(names[0]) && seen.count("tabhere") && seen.count(names[2]));
    EXPECT_TRUE(seen.count("bad \xEF\xBF\xBD( byte"));  // the broken byte became U+FFFD
    const server::Reply pictured =
        handler.handle({"GET", "/webserver/Trevu_Server.php?command=getPlayer&id=5", false, "", "", 0}, *db);
    EXPECT_EQ(nlohmann::json::parse(pictured.body)["Profiles"]["player"][0]["avatarUrl"],
              "https://cards.example/pictures/" + sha + ".jpg");
    const server::Reply bytes = handler.handle({"GET", "/pictures/" + sha + ".jpg", false, "", "", 0}, *db);
    EXPECT_EQ(bytes.status, 200);
    EXPECT_EQ(bytes.contentType, "image/jpeg");
    EXPECT_EQ(bytes.bodyView(), jpegBytes);
    const server::Reply three = handler.handle(
        {"GET", "/webserver/Trevu_Server.php?command=getRandomPlayers&id=2", false, "", "", 0}, *db);
    const auto list = nlohmann::json::parse(three.body).at("Profiles").at("player");
    ASSERT_EQ(list.size(), 3u);
    for (const auto& p : list) {
        EXPECT_NE(p.at("id"), "2");
    }
    db.reset();
    std::remove(path.c_str());
}

}  // namespace
