/*
 * Turns the argument list into an Options value or a one-line complaint. A single pass takes each
 * option with its value and checks the value on its own; the checks after the loop compare options
 * with each other, once all of them are known. The first problem ends parsing, and no file, port
 * or database is touched here.
 */
#include "server/options.h"

#include "server/store.h"

#include <charconv>
#include <set>

namespace server {

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be visible in this file only.
const char* const kUsage =
    "usage: mindi-server --db FILE|postgresql://... [--port N] [options]\n"
    "  --port N             serve on port N (0 takes a free one); without it the jobs below run and it exits\n"
    "  --bind ADDRESS       numeric address to listen on (127.0.0.1); beyond loopback needs TLS\n"
    "  --public-url URL     base of the picture addresses in replies (the listening URL)\n"
    "  --threads N          worker threads (one per core)\n"
    "  --tls-cert FILE --tls-key FILE   serve HTTPS with this PEM certificate and key\n"
    "  --import DIR         add the profiles of DIR/profiles.tsv and their pictures\n"
    "  --generate N         add N profiles with made-up names\n"
    "  --add-account NAME [--picture FILE]   add an account; prints \"id: ID token: TOKEN\", the token only this once\n"
    "  --rotate-token ID    a new token for the account of profile ID (printed once); the old one stops working\n"
    "  --revoke-account ID  the account's token stops working; its profile stays\n"
    "  --token-lifetime D   tokens older than D days are refused (0, the default: they do not expire)\n"
    "  --log FILE           request log (standard error)\n"
    "  --max-connections N  connections held at once; past it the longest wait for a request is dropped\n"
    "  --request-timeout S  seconds a request head may take from when the connection waits for it,\n"
    "                       and again for a body (10)\n"
    "  --node NAME          this node's name when several serve the friends' tables of one PostgreSQL\n";

namespace {

// The end pointer must reach the end of the text, so "80x" fails, and from_chars takes neither
// leading spaces nor a plus sign. A number outside low to high is still written to out, so out
// counts only when the result is true.
bool parseInt(const std::string& s, int low, int high, int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size() && !s.empty() && out >= low && out <= high;
}

}  // namespace

std::variant<Options, std::string> parseOptions(const std::vector<std::string>& args) {
    Options o;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Returning here skips the checks after the loop, so help needs no --db. A mistake in
            // an earlier argument is still reported first.
            o.help = true;
            return o;
        }
        static const std::set<std::string> valued{"--db", "--port", "--bind", "--public-url", "--threads",
                                                  "--tls-cert", "--tls-key", "--import", "--log", "--add-account",
                                                  "--picture", "--generate", "--max-connections",
                                                  "--request-timeout", "--revoke-account", "--rotate-token",
                                                  "--token-lifetime", "--node"};
        // With unknown names refused here, the chain below needs no final else. A new option needs
        // both an entry in the set and a branch, or its value would be dropped silently.
        if (valued.count(a) == 0) return "unknown option: " + a;
        if (!seen.insert(a).second) return a + " given twice";
        if (i + 1 >= args.size()) return a + " needs a value";
        // The next argument is the value even if it starts with dashes. The increment keeps the
        // loop from reading it again as an option.
        const std::string& v = args[++i];
        int n = 0;
        if (a == "--db") {
            o.db = v;
        } else if (a == "--port") {
            if (!parseInt(v, 0, 65535, n)) return "--port must be 0 to 65535";
            o.port = n;
        } else if (a == "--bind") {
            o.bind = v;
        } else if (a == "--public-url") {
            o.publicUrl = v;
            while (!o.publicUrl.empty() && o.publicUrl.back() == '/') o.publicUrl.pop_back();
            if (o.publicUrl.rfind("http://", 0) != 0 && o.publicUrl.rfind("https://", 0) != 0) {
                return "--public-url must start with http:// or https://";
            }
        } else if (a == "--threads") {
            if (!parseInt(v, 1, 1024, n)) return "--threads must be 1 to 1024";
            o.threads = n;
        } else if (a == "--tls-cert") {
            o.tlsCert = v;
        } else if (a == "--tls-key") {
            o.tlsKey = v;
        } else if (a == "--import") {
            o.importDir = v;
        } else if (a == "--log") {
            o.logFile = v;
        } else if (a == "--add-account") {
            o.accountName = v;
        } else if (a == "--picture") {
            o.accountPicture = v;
        } else if (a == "--revoke-account" || a == "--rotate-token") {
            const auto id = parseProfileId(v);
            if (!id) return a + " needs a profile id";
            (a == "--revoke-account" ? o.revokeAccount : o.rotateToken) = *id;
        } else if (a == "--token-lifetime") {
            if (!parseInt(v, 0, 36500, n)) return "--token-lifetime must be 0 to 36500 days";
            o.tokenLifetimeDays = n;
        } else if (a == "--max-connections") {
            if (!parseInt(v, 8, 1'000'000, n)) return "--max-connections must be 8 to 1000000";
            o.maxConnections = n;
        } else if (a == "--request-timeout") {
            if (!parseInt(v, 1, 3600, n)) return "--request-timeout must be 1 to 3600";
            o.requestTimeout = n;
        } else if (a == "--node") {
            if (v.empty() || v.size() > 64) return std::string("--node must be 1 to 64 characters");
            o.node = v;
        } else if (a == "--generate") {
            // Starting at 1 leaves 0 to mean that the option was not given, which the last check
            // relies on.
            if (!parseInt(v, 1, 10'000'000, n)) return "--generate must be 1 to 10000000";
            o.generate = n;
        }
    }
    if (o.db.empty()) return std::string("--db is required");
    // The two sides differ when exactly one file is given; both or neither pass.
    if (o.tlsCert.empty() != o.tlsKey.empty()) return std::string("--tls-cert and --tls-key go together");
    if (!o.accountPicture.empty() && !o.accountName) return std::string("--picture goes with --add-account");
    // The port is tested for presence, not for its value, so --port 0 counts as something to do.
    if (!o.port && o.importDir.empty() && !o.accountName && o.generate == 0 && !o.revokeAccount && !o.rotateToken) {
        return std::string("nothing to do: give --port, --import, --generate, --add-account, --rotate-token or "
                           "--revoke-account");
    }
    return o;
}

}  // namespace server
