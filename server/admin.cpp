#include "server/admin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <map>
#include <sstream>
#include <unordered_set>
#include <stdexcept>
#include <variant>
#include <vector>

#include "server/names.h"
#include "server/picture.h"

namespace server {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

void checkStop() {
    if (stopSignal != 0) throw std::runtime_error("stopped by a signal; nothing was written");
}

std::int64_t unixNow() { return std::int64_t(std::time(nullptr)); }

struct CheckedPicture {
    std::string sha256;
    std::string mime;
    std::string bytes;
};

// Read and checked before any transaction starts, so a slow file never holds the write lock.
CheckedPicture loadPicture(const std::string& path) {
    std::string bytes = readFile(path, kMaxPictureBytes);
    auto checked = checkPicture(bytes);
    if (const std::string* why = std::get_if<std::string>(&checked)) throw std::runtime_error(path + ": " + *why);
    return CheckedPicture{sha256Hex(bytes), std::get<PictureInfo>(checked).mime, std::move(bytes)};
}

// Profiles written a thousand at a time, the stop flag checked between them.
class ProfileBatches {
public:
    explicit ProfileBatches(Connection& db) : db_(db) {}
    void add(Connection::NewProfile p) {
        batch_.push_back(std::move(p));
        if (batch_.size() == 1000) flush();
    }
    void flush() {
        checkStop();
        db_.addProfiles(batch_);
        batch_.clear();
        checkStop();
    }

private:
    Connection& db_;
    std::vector<Connection::NewProfile> batch_;
};

std::string newToken() { return randomHex(32); }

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

bool validName(std::string_view name) { return !name.empty() && name.size() <= kMaxNameBytes && plainText(name); }

bool plainText(std::string_view name) {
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
        const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
        i += len;
    }
    return true;
}

void watchStopSignals() {
    struct sigaction action {};
    action.sa_handler = [](int) { stopSignal = 1; };
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked read returns at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() { return stopSignal != 0; }

std::string readFile(const std::string& path, std::size_t limit) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot read " + path);
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw std::runtime_error(path + ": not a regular file");
    if (std::uint64_t(st.st_size) > limit) {
        throw std::runtime_error(path + ": larger than " + std::to_string(limit) + " bytes");
    }
    std::string bytes(std::size_t(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            checkStop();
            continue;
        }
        if (n < 0) throw std::runtime_error("cannot read " + path);
        if (n == 0) break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

int importSeed(Connection& db, const std::string& dir) {
    const std::string table = dir + "/profiles.tsv";
    std::istringstream lines(readFile(table, 256u << 20));
    std::string line;
    int lineNo = 0;
    struct Row {
        std::string name;
        std::string picture;
    };
    std::vector<Row> rows;
    // Each picture file is read and checked once, however many rows name it, before the transaction.
    std::map<std::string, CheckedPicture> pictures;
    while (std::getline(lines, line)) {
        ++lineNo;
        if ((lineNo & 0xFFF) == 0) checkStop();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || (lineNo == 1 && line == "name\tpicture")) continue;
        const std::size_t tab = line.find('\t');
        const std::string where = table + ":" + std::to_string(lineNo);
        if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos) {
            throw std::runtime_error(where + ": expected a name and a picture separated by one tab");
        }
        // Format characters and length are trimmed; a control character or broken UTF-8 is a mistake.
        if (!plainText(line.substr(0, tab))) throw std::runtime_error(where + ": bad name");
        Row row{displayName(line.substr(0, tab)), line.substr(tab + 1)};
        if (!validName(row.name)) throw std::runtime_error(where + ": bad name");
        if (!safeRelative(row.picture)) throw std::runtime_error(where + ": the picture must be a path inside the folder");
        if (pictures.count(row.picture) == 0) {
            if (pictures.size() >= 4096) throw std::runtime_error(where + ": more than 4096 different pictures");
            pictures.emplace(row.picture, loadPicture(dir + "/" + row.picture));
        }
        rows.push_back(std::move(row));
    }
    checkStop();
    Transaction tx(db);
    std::map<std::string, std::int64_t> pictureIds;
    for (const auto& [path, pic] : pictures) pictureIds[path] = db.addPicture(pic.sha256, pic.mime, pic.bytes);
    // Rows already stored are known by name and picture, looked up in a set rather than one query each.
    std::unordered_set<std::string> known;
    for (auto& [name, pictureId] : db.profileKeys()) known.insert(std::to_string(pictureId) + "\t" + name);
    ProfileBatches batches(db);
    int added = 0;
    for (const Row& row : rows) {
        const std::int64_t pictureId = pictureIds.at(row.picture);
        if (!known.insert(std::to_string(pictureId) + "\t" + row.name).second) continue;
        batches.add({row.name, pictureId, randomKey()});
        ++added;
    }
    batches.flush();
    tx.commit();
    return added;
}

void generateProfiles(Connection& db, int n) {
    static constexpr const char* starts[] = {"A", "Ba", "Ce", "Da", "E", "Fa", "Ga", "Ha", "I", "Ja", "Ka", "La",
                                             "Ma", "Na", "O", "Pa", "Ra", "Sa", "Ta", "U", "Va", "Ya", "Za", "Ri"};
    static constexpr const char* middles[] = {"ri", "na", "mi", "ra", "le", "ko", "vi", "sha", "de", "lo", "ni", "ta"};
    static constexpr const char* ends[] = {"", "n", "ya", "r", "sh", "l", "a", "o", "m", "th", "s", "ka"};
    const std::vector<std::int64_t> pictures = db.pictureIds();
    Transaction tx(db);
    ProfileBatches batches(db);
    for (int i = 0; i < n; ++i) {
        std::uint32_t r[4];
        randomBytes(r, sizeof r);
        std::string name = std::string(starts[r[0] % std::size(starts)]) + middles[r[1] % std::size(middles)] +
                           ends[r[2] % std::size(ends)];
        std::optional<std::int64_t> picture;
        if (!pictures.empty()) picture = pictures[r[3] % pictures.size()];
        batches.add({std::move(name), picture, randomKey()});
    }
    batches.flush();
    tx.commit();
}

NewAccount addAccount(Connection& db, const std::string& given, const std::string& picturePath) {
    const std::string name = displayName(given);
    if (!plainText(given) || !validName(name)) throw std::runtime_error("bad account name");
    std::optional<CheckedPicture> pic;
    if (!picturePath.empty()) pic = loadPicture(picturePath);
    NewAccount account;
    account.token = newToken();
    checkStop();
    Transaction tx(db);
    std::optional<std::int64_t> picture;
    if (pic) picture = db.addPicture(pic->sha256, pic->mime, pic->bytes);
    account.id = db.addProfile(name, picture, randomKey());
    db.addAccount(account.id, sha256Hex(account.token), unixNow());
    checkStop();
    tx.commit();
    return account;
}

NewAccount rotateToken(Connection& db, std::int64_t id) {
    NewAccount account{id, newToken()};
    Transaction tx(db);
    if (!db.replaceToken(id, sha256Hex(account.token), unixNow())) {
        throw std::runtime_error("profile " + std::to_string(id) + " has no account");
    }
    checkStop();
    tx.commit();
    return account;
}

void revokeAccount(Connection& db, std::int64_t id) {
    Transaction tx(db);
    if (!db.revokeAccount(id)) throw std::runtime_error("profile " + std::to_string(id) + " has no account");
    checkStop();
    tx.commit();
}

std::string accountLine(const NewAccount& account) {
    return "id: " + std::to_string(account.id) + " token: " + account.token;
}

}  // namespace server
