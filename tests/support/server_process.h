/*
 * Starts the server binary as a child process, with its stdout on a pipe and its stderr in a file,
 * and talks to it over HTTP or plain sockets. A one-off job is read until its pipe closes and then
 * reaped; a serving process is read only until it prints its address, and its pipe stays open
 * until it is stopped. Scratch directories are owned by the caller and must outlive the processes
 * that write into them. The database cluster is driven by shell commands and reports a failed
 * start as text, so a test can check for it instead of catching an exception.
 */
#pragma once
// Runs the real mindi-server for tests: one-off jobs (--import, --add-account) and a serving process
// on --port 0, a throwaway PostgreSQL cluster, and a small HTTP client.
//
//   testsupport::TempDir dir;
//   testsupport::ServerProcess server({"--db", dir.path + "/db.sqlite", "--port", "0"});
//   auto reply = testsupport::fetch(server.url() + "/health");   // reply.status == 200
//
// The binary is the one the build made (MINDI_SERVER_BIN).

#include <curl/curl.h>
#include <fcntl.h>
#include <glob.h>
#include <libpq-fe.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; spawn passes it on so that the child inherits the
// test's environment.
extern char** environ;

namespace testsupport {

inline std::string serverBinary() { return MINDI_SERVER_BIN; }

// Owns one directory from construction to destruction. Copying is disabled because two owners
// would each remove the same path.
struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, which
        // afterwards holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "mindi-server-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDir() {
        // With an error code remove_all reports a failed removal instead of throwing, which must
        // not happen in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Starts `program args...` with stdout on a pipe (returned) and stderr into `stderrFile`.
inline pid_t spawn(const std::vector<std::string>& argv, int& stdoutFd, const std::string& stderrFile) {
    int out[2];
    // Close-on-exec keeps both ends out of other children, whose copy of the write end would hold
    // back end of file. The duplicate made on descriptor 1 does not carry the flag, so it survives
    // the exec.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The pointers refer to the strings in argv, which outlive the call; the list has to end with
    // a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number directly and does not search PATH, so argv[0] must be a
    // path to the program.
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end, or reading would never see end of file after
    // the child exits.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    // From here on the caller owns the descriptor and has to reap the pid with waitExit.
    stdoutFd = out[0];
    return pid;
}

// Reads what arrives on fd until it is closed, a line is complete (untilLine) or the time is up.
inline std::string readFrom(int fd, bool untilLine, int timeoutMs) {
    std::string text;
    // The limit covers the whole call, not each wait: with 3000 ms and data arriving after 1000,
    // the next poll waits at most 2000.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) break;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, std::size_t(n));
        // A read takes up to 4096 bytes, so the result may hold more than the first line.
        if (untilLine && text.find('\n') != std::string::npos) break;
    }
    return text;
}

// Blocks without a time limit. A normal exit gives its own code, death by a signal gives 128 plus
// its number (SIGKILL, 9, gives 137), and a failed wait gives -1.
inline int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs mindi-server with these arguments to its end (jobs such as --import or --add-account).
inline RunResult runServer(const std::vector<std::string>& args, const std::string& scratchDir) {
    std::vector<std::string> argv{serverBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string errFile = scratchDir + "/run.stderr";
    int fd = -1;
    const pid_t pid = spawn(argv, fd, errFile);
    RunResult r;
    // The pipe is drained before the wait, because a child that fills it would block on writing
    // and never exit.
    r.out = readFrom(fd, false, 60000);
    close(fd);
    r.exitCode = waitExit(pid);
    // Read after the exit, when the child has written all it will write.
    r.err = readText(errFile);
    return r;
}

// The id and token of "id: ID token: TOKEN", as --add-account and --rotate-token print it.
inline std::pair<std::string, std::string> accountFrom(const std::string& out) {
    // Extraction skips all whitespace, so the four words may stand on one line or on several.
    // Output with other labels gives two empty strings.
    std::istringstream in(out);
    std::string idLabel, id, tokenLabel, token;
    in >> idLabel >> id >> tokenLabel >> token;
    if (idLabel != "id:" || tokenLabel != "token:") return {};
    return {id, token};
}

class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& args, const std::string& scratchDir) {
        std::vector<std::string> argv{serverBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        errFile_ = scratchDir + "/serve.stderr";
        pid_ = spawn(argv, stdout_, errFile_);
        // Waits up to 20 seconds for the first newline; only the text received by then is searched
        // for the address.
        const std::string line = readFrom(stdout_, true, 20000);
        const std::string prefix = "listening on ";
        const std::size_t at = line.find(prefix);
        if (at == std::string::npos) {
            // A constructor that throws gets no destructor call, so the child is reaped and the
            // pipe closed here. This also completes the stderr file before it is quoted.
            const int code = stop();
            throw std::runtime_error("mindi-server did not start (exit " + std::to_string(code) + "): " + line +
                                     readText(errFile_));
        }
        url_ = line.substr(at + prefix.size());
        // When the text ended without a newline, find returns npos and the whole rest is kept.
        url_ = url_.substr(0, url_.find('\n'));
    }
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& url() const { return url_; }
    // The last colon is the one before the port, since the scheme has a colon too: an address
    // ending in ":4123" gives 4123.
    int port() const { return std::stoi(url_.substr(url_.rfind(':') + 1)); }

    // SIGTERM, then the exit code.
    int stop() {
        // A pid of -1 marks a reaped child. The test matters because kill with -1 would signal
        // every process it may reach; a second call just returns the stored code.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            exitCode_ = waitExit(pid_);
            pid_ = -1;
        }
        // Closed only after the exit, so the child can still print while shutting down without
        // hitting a broken pipe.
        if (stdout_ >= 0) {
            close(stdout_);
            stdout_ = -1;
        }
        return exitCode_;
    }
    // SIGKILL: no chance to finish anything.
    void kill9() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            // Stored as 137 if the signal ended the child; a later stop, also the one in the
            // destructor, then has nothing left to do.
            exitCode_ = waitExit(pid_);
            pid_ = -1;
        }
        if (stdout_ >= 0) {
            close(stdout_);
            stdout_ = -1;
        }
    }
    std::string errors() const { return readText(errFile_); }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    int exitCode_ = -1;
    std::string errFile_;
    std::string url_;
};

struct HttpReply {
    // Stays 0 when the exchange failed, for example on a refused connection or a timeout.
    long status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    // 0 after a successful exchange means that an open connection was reused.
    long connectsMade = 0;
    // Names are stored in lower case and compared exactly, so pass "content-type". A missing
    // header and an empty one both give "".
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct HttpRequest {
    HttpRequest() = default;
    HttpRequest(std::string m, std::vector<std::string> h = {}, std::optional<std::string> b = std::nullopt)
        : method(std::move(m)), headers(std::move(h)), body(std::move(b)) {}
    std::string method = "GET";
    std::vector<std::string> headers;  // "Name: value"
    // No value sends no body, while an empty string sends a body of length zero.
    std::optional<std::string> body;
    bool insecure = false;  // accept a self-signed certificate
    long timeoutSeconds = 15;
};

// One HTTP exchange with libcurl; pass the same handle to reuse its connection.
inline HttpReply fetch(const std::string& url, const HttpRequest& request = {}, CURL* reuse = nullptr) {
    CURL* curl = reuse != nullptr ? reuse : curl_easy_init();
    // Reset clears the options of the previous call, including pointers to its finished reply, but
    // keeps live connections open for reuse.
    curl_easy_reset(curl);
    HttpReply reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (request.method == "HEAD") {
        // Without this option libcurl would wait for the body that a HEAD reply's Content-Length
        // announces but never sends.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET" || request.body) {
        // Setting a body below turns the request into a POST, so the method is named explicitly
        // even for a GET that carries one.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.body) {
        // libcurl keeps only the pointer, so the body must live until the transfer ends. The
        // explicit size lets zero bytes through.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.body->size()));
    }
    if (request.insecure) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    using Sink = size_t (*)(char*, size_t, size_t, void*);
    // The named pointer type makes the lambda convert to a plain function, which the variadic
    // curl_easy_setopt needs. Returning fewer bytes than were offered would abort the transfer.
    Sink body = [](char* data, size_t size, size_t count, void* user) {
        static_cast<HttpReply*>(user)->body.append(data, size * count);
        return size * count;
    };
    // Called once per header line. "Content-Type: text/html" is stored as "content-type" with
    // "text/html"; a status line such as "HTTP/1.1 200 OK" has no colon and is skipped. A repeated
    // header keeps its last value.
    Sink head = [](char* data, size_t size, size_t count, void* user) {
        std::string line(data, size * count);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
            static_cast<HttpReply*>(user)->headers[name] = value;
        }
        return size * count;
    };
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, head);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &reply.connectsMade);
    }
    curl_slist_free_all(headers);
    // A handle passed in stays open and remains the caller's to clean up.
    if (reuse == nullptr) curl_easy_cleanup(curl);
    return reply;
}

// A TCP connection to 127.0.0.1:port, from `source` (127.0.0.x) when given; -1 when it fails.
inline int connectTo(int port, const std::string& source = "") {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    if (!source.empty()) {
        // The port is left at zero, so the system picks one and only the source address is fixed.
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            close(s);
            return -1;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Sends raw bytes and returns all that comes back until the server closes or `timeoutMs` passes.
inline std::string rawExchange(int port, const std::string& bytes, int timeoutMs = 3000) {
    const int s = connectTo(port);
    if (s < 0) return "";
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error instead of a SIGPIPE that would end the test.
        const ssize_t n = send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += std::size_t(n);
    }
    // Read even when sending broke off, because the server may have answered before taking all the
    // bytes.
    std::string reply = readFrom(s, false, timeoutMs);
    close(s);
    return reply;
}

// How many HTTP replies a raw exchange holds.
inline int replyCount(const std::string& raw) {
    int n = 0;
    for (std::size_t at = raw.find("HTTP/1.1 "); at != std::string::npos; at = raw.find("HTTP/1.1 ", at + 1)) ++n;
    return n;
}

inline int freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 lets the system choose; getsockname then reads the choice back, and
    // closing the socket leaves the port for the caller's program to bind.
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

// A PostgreSQL cluster of its own in a temp dir, on 127.0.0.1 with its socket in that dir, fsync off.
// When run as root, the cluster runs as the postgres user.
class ThrowawayPostgres {
public:
    // The newest initdb under /usr/lib/postgresql, or "" when there is none.
    static std::string findBin() {
        glob_t g{};
        std::string found;
        if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &g) == 0 && g.gl_pathc > 0) {
            found = g.gl_pathv[g.gl_pathc - 1];
            // Drops "/initdb" to leave the directory, where pg_ctl is expected as well.
            found = found.substr(0, found.rfind('/'));
        }
        globfree(&g);
        return found;
    }

    // Empty `why()` when the cluster runs.
    ThrowawayPostgres() {
        // Each step that fails sets why_ and returns with started_ still false, so the destructor
        // will not try to stop a cluster that never ran.
        bin_ = findBin();
        if (bin_.empty()) {
            why_ = "no initdb under /usr/lib/postgresql/*/bin (install postgresql)";
            return;
        }
        // PostgreSQL refuses to run as root. mkdtemp makes the directory private to its creator,
        // so it must change owner before the other user can work in it.
        if (geteuid() == 0) {
            const passwd* pw = getpwnam("postgres");
            if (pw == nullptr) {
                why_ = "running as root and there is no postgres user";
                return;
            }
            if (chown(dir_.path.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                why_ = "cannot hand the temp dir to postgres";
                return;
            }
            asUser_ = "runuser -u postgres -- ";
        }
        port_ = freePort();
        const std::string data = dir_.path + "/data";
        if (std::system((asUser_ + bin_ + "/initdb -D " + data + " -A trust --no-sync -U postgres -E UTF8 >" +
                         dir_.path + "/initdb.log 2>&1")
                            .c_str()) != 0) {
            why_ = "initdb failed: " + readText(dir_.path + "/initdb.log");
            return;
        }
        // With -w the command returns once the server accepts connections, so a test can connect
        // right after construction.
        const std::string start = asUser_ + bin_ + "/pg_ctl -D " + data + " -l " + dir_.path + "/server.log -w -o \"" +
                                  "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " + dir_.path +
                                  " -c fsync=off -c full_page_writes=off -c synchronous_commit=off\" start >/dev/null";
        if (std::system(start.c_str()) != 0) {
            why_ = "pg_ctl start failed: " + readText(dir_.path + "/server.log");
            return;
        }
        started_ = true;
    }
    ~ThrowawayPostgres() {
        if (started_) {
            // An immediate stop skips the final checkpoint, as the data is thrown away anyway. -w
            // waits for the shutdown before dir_, destroyed after this body, removes the files.
            std::system((asUser_ + bin_ + "/pg_ctl -D " + dir_.path + "/data -m immediate -w stop >/dev/null 2>&1").c_str());
        }
    }
    ThrowawayPostgres(const ThrowawayPostgres&) = delete;
    ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;

    const std::string& why() const { return why_; }
    std::string url(const std::string& database) const {
        return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
    }
    // A new, empty database.
    std::string createDatabase(const std::string& name) const {
        // Connects to the postgres database that initdb creates. The name goes in unquoted, so use
        // a plain lower-case identifier: "Abc" would become "abc" and no longer match the returned
        // address.
        PGconn* c = PQconnectdb(url("postgres").c_str());
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        // Copied now because PQfinish frees the connection's message. A failed connection ends
        // here too, as its null result does not count as success.
        const std::string error = PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        if (!ok) throw std::runtime_error("CREATE DATABASE failed: " + error);
        return url(name);
    }

private:
    TempDir dir_;
    std::string bin_;
    std::string asUser_;
    std::string why_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace testsupport
