/*
 * Turns TOML text into a Settings value and holds the one the process shares. load() reads the
 * file and hands its text to parse(), which needs the whole text to be valid TOML before a Reader
 * walks the tables and overwrites defaults key by key. A value refused there is logged and costs
 * only itself, while a syntax error or an unreadable file gives plain defaults. Neither function
 * installs its result: that takes setCurrent(), and until then current() returns the built-in
 * defaults.
 */
#include "platform/settings.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/log.h"
#include "platform/named_file.h"
#include "platform/text_util.h"

namespace engine {
namespace {

bool isWebUrl(std::string_view url) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
        if (startsWithNoCaseAscii(url, scheme) && url.size() > scheme.size()) return true;
    return false;
}

std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

bool isHexKey(std::string_view key) {
    // The cast matters: std::isxdigit is undefined for a negative char, which a non-ASCII byte can
    // be.
    return key.size() == 8 &&
           std::all_of(key.begin(), key.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Dotted Java-style names ("com.example.game"): the rate link is built from it, so nothing else
// may reach the address.
bool isPackageId(std::string_view id) {
    // Refusing a leading dot here is also what makes id[i - 1] valid in the loop, since a dot can
    // then only be met at index 1 or later.
    if (id.empty() || id.size() > 150 || id.front() == '.' || id.back() == '.') return false;
    bool dot = false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (c == '.') {
            if (id[i - 1] == '.') return false;
            dot = true;
        } else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    // At least one dot is required: "com.example.game" passes, "game" does not.
    return dot;
}

// Credentials in the address ("user:pass@") and the query may carry tokens: keep them out of the log.
std::string maskUrl(const std::string& url) {
    std::string out = url;
    const size_t schemeEnd = out.find("://");
    // Without a scheme the authority is taken to start at the first character.
    const size_t hostStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const size_t authorityEnd = out.find_first_of("/?#", hostStart);
    const size_t at = out.rfind('@', authorityEnd == std::string::npos ? out.size() : authorityEnd);
    if (at != std::string::npos && at >= hostStart) out.replace(hostStart, at - hostStart, "***");
    // Searched for only now, because the replacement above may have shifted the positions.
    const size_t query = out.find('?');
    if (query != std::string::npos) out.replace(query, std::string::npos, "?***");
    return out;
}

// Applies one parsed document to a Settings that the caller owns and that must outlive the Reader.
// The source name serves only the log lines, which name the key and the source but not the refused
// value.
class Reader {
public:
    Reader(Settings& settings, std::string_view source) : s_(settings), source_(source) {}

    void read(const toml::table& root) {
        for (const auto& [key, node] : root) {
            const std::string name(key.str());
            const toml::table* section = node.as_table();
            // A known section name holding something other than a table, such as network = 5,
            // fails its test and ends up logged as an unknown key.
            if (name == "network" && section) readNetwork(*section);
            else if (name == "social" && section) readSocial(*section);
            else if (name == "ads" && section) readAds(*section);
            else if (name == "games_service" && section) readGamesService(*section);
            else if (name == "app" && section) readApp(*section);
            else unknown(name);
        }
    }

private:
    void readNetwork(const toml::table& t) {
        for (const auto& [key, node] : t) {
            const std::string name(key.str());
            if (name == "game_server_url") readUrl("network.game_server_url", node, s_.gameServerUrl);
            else if (name == "probe_url") readUrl("network.probe_url", node, s_.probeUrl);
            else unknown("network." + name);
        }
    }

    void readSocial(const toml::table& t) {
        for (const auto& [key, node] : t) {
            const std::string name(key.str());
            if (name == "graph_endpoint") readUrl("social.graph_endpoint", node, s_.graphEndpoint);
            else if (name == "access_token") readToken("social.access_token", node, s_.socialAccessToken);
            else unknown("social." + name);
        }
    }

    void readAds(const toml::table& t) {
        for (const auto& [key, node] : t) {
            const std::string name(key.str());
            const std::string path = "ads." + name;
            if (name == "app_key") {
                if (!readString(path, node, s_.adAppKey)) continue;
                // Checked after it is stored: a malformed key stays in the settings and is only
                // reported. An empty text is accepted silently as "not set".
                if (!s_.adAppKey.empty() && !isHexKey(s_.adAppKey))
                    Log::write("Settings: ads.app_key in " + source_ + " is not 8 hexadecimal digits");
            } else if (name == "network") {
                std::string value;
                if (!readString(path, node, value)) continue;
                // Read into a local first, so that an unsupported name cannot replace the default.
                if (value == "simulated" || value == "none") s_.adNetwork = value;
                else Log::write("Settings: " + path + " in " + source_ + " is neither \"simulated\" nor \"none\"; keeping the default");
            } else if (name == "fill_rate") {
                readNumber(path, node, 0, 1, s_.adFillRate);
            } else if (name == "load_seconds") {
                readNumber(path, node, 0, 3600, s_.adLoadSeconds);
            } else if (name == "interstitial_close_seconds") {
                readNumber(path, node, 0, 3600, s_.adInterstitialCloseSeconds);
            } else if (name == "video_seconds") {
                readNumber(path, node, 0, 3600, s_.adVideoSeconds);
            } else if (name == "reward_after_close_seconds") {
                // The range starts at -1 because that value is a choice of its own: the reward is
                // reported before the close.
                readNumber(path, node, -1, 3600, s_.adRewardAfterCloseSeconds);
            } else if (name == "show_fails") {
                // value<bool>() may convert from other types such as integers; is_boolean() limits
                // the setting to a literal true or false.
                if (auto v = node.value<bool>(); v && node.is_boolean()) s_.adShowFails = *v;
                else Log::write("Settings: " + path + " in " + source_ + " is not true or false; keeping the default");
            } else {
                unknown(path);
            }
        }
    }

    // An integer or a decimal number within [lo, hi].
    void readNumber(const std::string& path, const toml::node& node, double lo, double hi, double& out) {
        std::optional<double> v;
        if (node.is_floating_point()) v = node.value<double>();
        else if (node.is_integer()) v = double(*node.value<int64_t>());
        // Written as a negated "within range" so that TOML's nan, for which every comparison is
        // false, is refused as well. A fill_rate of 2 fails 2 <= 1 and leaves the default of 1.
        if (!v || !(*v >= lo && *v <= hi)) {
            Log::write("Settings: " + path + " in " + source_ + " is not a number from " + trimmed(lo) + " to " +
                       trimmed(hi) + "; keeping the default");
            return;
        }
        out = *v;
    }

    // Stream formatting drops trailing zeros: the log says 3600, where std::to_string would give
    // 3600.000000.
    static std::string trimmed(double d) {
        std::ostringstream o;
        o << d;
        return o.str();
    }

    void readApp(const toml::table& t) {
        for (const auto& [key, node] : t) {
            const std::string name(key.str());
            if (name != "package_id") {
                unknown("app." + name);
                continue;
            }
            std::string value;
            if (!readString("app.package_id", node, value)) continue;
            if (!isPackageId(value)) {
                Log::write("Settings: app.package_id in " + source_ + " is not a package name; keeping the default");
                continue;
            }
            s_.packageId = value;
        }
    }

    void readGamesService(const toml::table& t) {
        for (const auto& [key, node] : t) {
            const std::string name(key.str());
            const std::string path = "games_service." + name;
            // achievementIds already holds every known name with an empty identifier, so the
            // lookup that follows doubles as the check for valid keys; a name added to
            // achievementNames() is accepted here without further change.
            if (name == Settings::kLeaderboardName) readString(path, node, s_.leaderboardId);
            else if (auto it = s_.achievementIds.find(name); it != s_.achievementIds.end())
                readString(path, node, it->second);
            else unknown(path);
        }
    }

    // On failure out is left untouched, which lets callers pass a settings field directly and keep
    // its default. Callers with further checks read into a local instead.
    bool readString(const std::string& path, const toml::node& node, std::string& out) {
        const auto value = node.value<std::string>();
        if (!value || !node.is_string()) {
            Log::write("Settings: " + path + " in " + source_ + " is not a text; keeping the default");
            return false;
        }
        out = *value;
        return true;
    }

    // A token goes into a header line: printable ASCII without spaces only.
    void readToken(const std::string& path, const toml::node& node, std::string& out) {
        std::string value;
        if (!readString(path, node, value)) return;
        // The bounds refuse bytes from 0x80 up whether char is signed or not. A line break would
        // otherwise end the header line early. An empty token passes and means no login.
        const bool printable = std::all_of(value.begin(), value.end(), [](char c) { return c > 0x20 && c < 0x7f; });
        if (!printable) {
            Log::write("Settings: " + path + " in " + source_ + " holds spaces or control characters; ignored");
            return;
        }
        out = std::move(value);
    }

    void readUrl(const std::string& path, const toml::node& node, std::string& out) {
        std::string value;
        if (!readString(path, node, value)) return;
        // An empty text fails this test too, so a file can replace an address but not blank it.
        if (!isWebUrl(value)) {
            Log::write("Settings: " + path + " in " + source_ + " is not an http or https address; keeping the default");
            return;
        }
        out = withoutTrailingSlash(std::move(value));
    }

    void unknown(const std::string& path) {
        Log::write("Settings: unknown key " + path + " in " + source_ + " ignored");
    }

    Settings& s_;
    std::string source_;
};

// Built with the defaults on first use, so it is ready even for callers that run during static
// initialisation.
Settings& currentSettings() {
    static Settings settings;
    return settings;
}

} // namespace

const std::vector<std::string>& Settings::achievementNames() {
    static const std::vector<std::string> names = {
        "achievement_your_first_suit", "achievement_halfway_there",    "achievement_time_for_a_deck",
        "achievement_luck_or_skill",   "achievement_close_call",       "achievement_retry_retry_retry",
        "achievement_dont_panic",      "achievement_risk_and_reward",
    };
    return names;
}

// Runs for each Settings constructed, as the initialiser of achievementIds.
std::map<std::string, std::string> Settings::emptyAchievementIds() {
    std::map<std::string, std::string> ids;
    for (const auto& name : achievementNames()) ids.emplace(name, "");
    return ids;
}

// error may be null. When given, it receives the reason on failure and is emptied on success.
Settings Settings::load(const std::string& tomlFile, std::string* error) {
    std::string text, reason;
    if (!readNamedFile(tomlFile, kFileLimit, &text, &reason)) {
        const std::string why = "cannot read " + tomlFile + " (" + reason + ")";
        if (error) *error = why;
        Log::write("Settings: " + why + "; using the built-in defaults");
        return Settings{};
    }
    return parse(text, error, tomlFile);
}

Settings Settings::parse(std::string_view tomlText, std::string* error, std::string_view sourceName) {
    const std::string source(sourceName);
    // Shared by both builds of toml++, the one that throws and the one that returns a result. The
    // message starts with source, line and column, as in "settings.toml:3:5: ".
    auto broken = [&](const toml::parse_error& e) {
        std::ostringstream why;
        why << source << ":" << e.source().begin.line << ":" << e.source().begin.column << ": "
            << e.description();
        if (error) *error = why.str();
        Log::write("Settings: " + why.str() + "; using the built-in defaults");
        return Settings{};
    };

    toml::table root;
#if TOML_EXCEPTIONS
    try {
        root = toml::parse(tomlText, sourceName);
    } catch (const toml::parse_error& e) {
        return broken(e);
    }
#else
    toml::parse_result result = toml::parse(tomlText, sourceName);
    if (!result) return broken(result.error());
    root = std::move(result).table();
#endif

    Settings settings;
    Reader(settings, source).read(root);
    // Success here means valid TOML: keys that were refused or unknown appear in the log, not in
    // error.
    if (error) error->clear();
    return settings;
}

const Settings& Settings::current() { return currentSettings(); }

// Assigns into the same object, so references obtained from current() stay valid and see the new
// values. Nothing here locks against a thread reading at the same time.
void Settings::setCurrent(Settings settings) { currentSettings() = std::move(settings); }

std::string Settings::achievementId(const std::string& name) const {
    auto it = achievementIds.find(name);
    return it == achievementIds.end() ? std::string() : it->second;
}

std::string Settings::describe() const {
    // Counts the names that have an identifier, shown against all known names: three filled in
    // gives "achievements=3/8 set".
    size_t achievementsSet = 0;
    for (const auto& [name, id] : achievementIds)
        if (!id.empty()) ++achievementsSet;
    std::string line = "Settings: gameServerUrl=" + maskUrl(gameServerUrl);
    line += " probeUrl=" + maskUrl(probeUrl);
    line += " graphEndpoint=" + maskUrl(graphEndpoint);
    line += " packageId=" + packageId;
    // For the key and the token only their presence is shown, so the line can be logged.
    line += std::string(" adAppKey=") + (adAppKey.empty() ? "(not set)" : "(set)");
    line += std::string(" socialAccessToken=") + (socialAccessToken.empty() ? "(not set)" : "(set)");
    line += " leaderboard=" + (leaderboardId.empty() ? std::string("(not set)") : leaderboardId);
    line += " achievements=" + std::to_string(achievementsSet) + "/" + std::to_string(achievementIds.size()) + " set";
    return line;
}

} // namespace engine
