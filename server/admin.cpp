/*
 * Checks input and writes it to the store for three jobs: reading a seed table with its pictures,
 * making up profiles, and creating one account with its token. Each job puts its writes between
 * begin and commit, and a failed check throws before commit is reached. The seed and account jobs
 * share validName and storePicture, which opens no transaction of its own.
 */
#include "server/admin.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <variant>
#include <vector>

#include "server/picture.h"

namespace server {
namespace {

// Stores a checked picture and returns its id.
std::int64_t storePicture(Connection& db, const std::string& path) {
    const std::string bytes = readFile(path, kMaxPictureBytes);
    // The result holds either a string with the reason for refusal or a PictureInfo, so std::get
    // below relies on the string case having thrown.
    auto checked = checkPicture(bytes);
    if (const std::string* why = std::get_if<std::string>(&checked)) throw std::runtime_error(path + ": " + *why);
    return db.addPicture(sha256Hex(bytes), std::get<PictureInfo>(checked).mime, bytes);
}

// Refuses empty and absolute paths and a ".." between slashes. Only a whole part counts: "a/../b"
// fails, "a..b/c" passes.
bool safeRelative(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

// Decodes one code point per round. The lead byte gives the length and its payload bits, and each
// continuation byte adds six more: C3 A9 becomes 3 << 6 | 0x29 = 0xE9.
bool validName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    std::size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        std::uint32_t cp = 0;
        std::size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            len = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            len = 4;
        } else {
            return false;
        }
        if (i + len > name.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(name[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Two-byte overlong forms cannot get here, because lead bytes C0 and C1 were refused
        // above. E0 80 80 does, decodes to 0 and is caught by this test.
        const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
        i += len;
    }
    return true;
}

std::string readFile(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // One byte beyond the limit is asked for, so a file that is too large shows itself without
    // being read whole. A shorter file ends the read early, and gcount gives its true size.
    std::string bytes(limit + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
    if (bytes.size() > limit) throw std::runtime_error(path + ": larger than " + std::to_string(limit) + " bytes");
    return bytes;
}

int importSeed(Connection& db, const std::string& dir) {
    const std::string table = dir + "/profiles.tsv";
    std::istringstream lines(readFile(table, 16 * 1024 * 1024));
    std::string line;
    int lineNo = 0;
    int added = 0;
    db.begin();
    while (std::getline(lines, line)) {
        // Blank lines count too, so the number in an error matches the one an editor shows.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || (lineNo == 1 && line == "name\tpicture")) continue;
        const std::size_t tab = line.find('\t');
        const std::string where = table + ":" + std::to_string(lineNo);
        if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos) {
            throw std::runtime_error(where + ": expected a name and a picture separated by one tab");
        }
        const std::string name = line.substr(0, tab);
        const std::string picture = line.substr(tab + 1);
        if (!validName(name)) throw std::runtime_error(where + ": bad name");
        if (!safeRelative(picture)) throw std::runtime_error(where + ": the picture must be a path inside the folder");
        const std::int64_t pictureId = storePicture(db, dir + "/" + picture);
        if (db.hasProfile(name, pictureId)) continue;
        db.addProfile(name, pictureId, randomKey());
        ++added;
    }
    db.commit();
    return added;
}

void generateProfiles(Connection& db, int n) {
    static constexpr const char* starts[] = {"A", "Ba", "Ce", "Da", "E", "Fa", "Ga", "Ha", "I", "Ja", "Ka", "La",
                                             "Ma", "Na", "O", "Pa", "Ra", "Sa", "Ta", "U", "Va", "Ya", "Za", "Ri"};
    static constexpr const char* middles[] = {"ri", "na", "mi", "ra", "le", "ko", "vi", "sha", "de", "lo", "ni", "ta"};
    static constexpr const char* ends[] = {"", "n", "ya", "r", "sh", "l", "a", "o", "m", "th", "s", "ka"};
    // Read once, before the loop, so each profile picks from the same list.
    const std::vector<std::int64_t> pictures = db.pictureIds();
    db.begin();
    for (int i = 0; i < n; ++i) {
        std::uint32_t r[4];
        randomBytes(r, sizeof r);
        // One random word selects each part, as in "Ba" + "ri" + "n". There are 24 * 12 * 12 =
        // 3456 combinations, and nothing here stops a name from repeating.
        std::string name = std::string(starts[r[0] % std::size(starts)]) + middles[r[1] % std::size(middles)] +
                           ends[r[2] % std::size(ends)];
        std::optional<std::int64_t> picture;
        if (!pictures.empty()) picture = pictures[r[3] % pictures.size()];
        db.addProfile(name, picture, randomKey());
    }
    db.commit();
}

NewAccount addAccount(Connection& db, const std::string& name, const std::string& picturePath) {
    if (!validName(name)) throw std::runtime_error("bad account name");
    unsigned char secret[32];
    randomBytes(secret, sizeof secret);
    static constexpr char hex[] = "0123456789abcdef";
    NewAccount account;
    // Two digits per byte, high half first: 0xA7 gives "a7". The 32 bytes make a token of 64
    // characters.
    for (unsigned char b : secret) {
        account.token.push_back(hex[b >> 4]);
        account.token.push_back(hex[b & 15]);
    }
    db.begin();
    std::optional<std::int64_t> picture;
    if (!picturePath.empty()) picture = storePicture(db, picturePath);
    account.id = db.addProfile(name, picture, randomKey());
    // The hash covers the hex text, not the 32 raw bytes, because the handler hashes the token as
    // the client sends it. The profile comes first, since its id keys the account.
    db.addAccount(account.id, sha256Hex(account.token));
    db.commit();
    return account;
}

}  // namespace server
