/*
 * Fetches one http URL over a non-blocking socket, as a state machine that its caller drives with
 * repeated calls to step(). Control runs from name lookup through connecting, sending and the
 * reply head to the body, and a call goes on through the states until it would have to wait. Names
 * that need a name service are looked up on shared worker threads, which hand the addresses back
 * through a locked Resolution. Received bytes gather in buf_, where readHead takes the head off
 * the front and leaves the rest for readBody. A redirect is reported to the caller, not followed.
 */
#include "platform/plain_get.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/text_util.h"

namespace engine {

namespace {

constexpr size_t kMaxHeadBytes = 100 * 1024;  // as the full client allows
constexpr size_t kReadChunk = 16 * 1024;
// The last read may go over this by less than one kReadChunk.
constexpr size_t kMaxReadPerStep = 256 * 1024;  // one frame never spends long reading

// Without the spaces, tabs and line ends round a header value.
std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool hostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// Finds the end of a reply head (the blank line): the offset just past it, or npos.
size_t headEnd(const std::string& buf) {
    // Lines may end in LF or CR LF. For "a", CR, LF, CR, LF the first LF is at 2 and a CR LF
    // follows it, so the result is 5.
    for (size_t i = buf.find('\n'); i != std::string::npos; i = buf.find('\n', i + 1)) {
        if (i + 1 < buf.size() && buf[i + 1] == '\n') return i + 2;
        if (i + 2 < buf.size() && buf[i + 1] == '\r' && buf[i + 2] == '\n') return i + 3;
    }
    return std::string::npos;
}

// A copy of one lookup result, as the list it came from is freed right after.
struct Address {
    sockaddr_storage addr{};
    socklen_t len = 0;
    int family = 0;
};

std::vector<Address> addressesOf(const addrinfo* list) {
    std::vector<Address> out;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address x;
        std::memcpy(&x.addr, a->ai_addr, a->ai_addrlen);
        x.len = socklen_t(a->ai_addrlen);
        x.family = a->ai_family;
        out.push_back(x);
    }
    return out;
}

// Gives getaddrinfo's own code and leaves `out` alone on failure. With AI_NUMERICHOST a name that
// is not an address literal fails without a name server being asked, so such a call may run on the
// requesting thread.
int lookUp(const std::string& host, const std::string& port, int flags, std::vector<Address>& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    if (rc == 0) {
        out = addressesOf(list);
        ::freeaddrinfo(list);
    }
    return rc;
}

} // namespace

namespace {
// Set by one thread and read by resolver workers, hence atomic; null means nobody wants to be
// told.
std::atomic<void (*)()> gLookupDone{nullptr};

// Name lookups run on a few long-lived workers: making a thread for each one (the lobby probes
// once a second) costs more than a lookup the system has cached. A worker goes after a while
// with nothing to do; a slow lookup holds up only its own worker while others are free.
class Resolvers {
public:
    static Resolvers& instance() {
        static Resolvers* r = new Resolvers;  // never destroyed: a worker may still wait at exit
        return *r;
    }
    // Compares the jobs waiting with the workers waiting: 2 jobs and 1 idle worker call for
    // another one, while 1 and 1 only need a wake-up. With all workers busy the notify reaches
    // nobody, but each looks at the queue before it sleeps again.
    void submit(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // A worker for each lookup waiting, up to a few: one stuck on a slow name server must
        // not hold up the next.
        if (int(jobs_.size()) > idle_ && workers_ < kMaxWorkers) {
            ++workers_;
            std::thread([this] { run(); }).detach();
        } else {
            wake_.notify_one();
        }
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            ++idle_;
            // The condition is tested before sleeping, so a job queued earlier is taken at once.
            // False means that kIdleLife passed with the queue still empty.
            const bool got = wake_.wait_for(lock, kIdleLife, [&] { return !jobs_.empty(); });
            --idle_;
            if (!got) {
                // Still under the lock, so a later submit() already sees the lower count and can
                // start a new worker.
                --workers_;
                return;
            }
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            // A lookup may block for seconds, and submit() must not wait for it.
            lock.unlock();
            job();
            lock.lock();
        }
    }
    static constexpr int kMaxWorkers = 4;
    static constexpr auto kIdleLife = std::chrono::seconds(20);
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    int workers_ = 0, idle_ = 0;
};
// Names the name service answered do not exist (not a timeout, not a missing network) are not
// asked for again for a while, as a caching resolver keeps such an answer: the lobby probes once
// a second, and each lookup costs a round trip to the name server.
class NoSuchNames {
public:
    static constexpr auto kKeep = std::chrono::seconds(10);
    static NoSuchNames& instance() {
        static NoSuchNames* n = new NoSuchNames;  // resolver workers may use it at exit
        return *n;
    }
    // Host names ignore case, so the keys are lowercase. An entry past its time is dropped when it
    // is next asked for.
    bool has(const std::string& host) {
        std::lock_guard lock(mutex_);
        const auto it = until_.find(toLowerAscii(host));
        if (it == until_.end()) return false;
        if (std::chrono::steady_clock::now() < it->second) return true;
        until_.erase(it);
        return false;
    }
    void add(const std::string& host) {
        std::lock_guard lock(mutex_);
        until_[toLowerAscii(host)] = std::chrono::steady_clock::now() + kKeep;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        until_.clear();
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> until_;
};
} // namespace

void PlainGet::forgetMissingNames() { NoSuchNames::instance().clear(); }

// The function is called on a resolver worker, after the result has been stored.
void PlainGet::setLookupDone(void (*wake)()) { gLookupDone.store(wake); }

// Owned by both the request and its queued job, so a worker still has somewhere to write when the
// request is destroyed first. Nothing changes once `done` is set, which is why startConnect() may
// read the addresses without the lock.
struct PlainGet::Resolution {
    std::mutex mutex;
    bool done = false;
    bool failed = false;
    std::vector<Address> addresses;
};

// Gives nullopt for anything outside the plain form it handles. With "a.b:080/x?q#f" after the
// scheme, host is a.b, port is 80, hostHeader is a.b and pathQuery is /x?q.
std::optional<PlainGet::Target> PlainGet::parse(const std::string& url) {
    if (!startsWithNoCaseAscii(url, "http://")) return std::nullopt;
    // The URL goes into the request unescaped, where a space or line end would break up the
    // request line.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f || c == '\\')
            return std::nullopt;
    const std::string rest = url.substr(7);
    const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    const std::string authority = rest.substr(0, authorityEnd);
    // With IPv6 brackets and user info refused, the first colon can only introduce the port.
    if (authority.find_first_of("@[]") != std::string::npos) return std::nullopt;
    Target t;
    const size_t colon = authority.find(':');
    t.host = authority.substr(0, colon);
    if (t.host.empty() || !std::all_of(t.host.begin(), t.host.end(), hostChar)) return std::nullopt;
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const long n = std::strtol(port.c_str(), nullptr, 10);
        if (n < 1 || n > 65535) return std::nullopt;
        // Written back from the number, so that "080" becomes "80" and compares equal below.
        t.port = std::to_string(n);
    }
    t.hostHeader = t.port == "80" ? t.host : t.host + ":" + t.port;
    std::string pathQuery = rest.substr(authorityEnd);
    pathQuery = pathQuery.substr(0, pathQuery.find('#'));
    // A query straight after the host still needs a path: "?q" becomes "/?q".
    if (pathQuery.empty() || pathQuery[0] != '/') pathQuery = "/" + pathQuery;
    t.pathQuery = pathQuery;
    return t;
}

// Gives an absolute URL, or an empty string when there is nothing to build on. From a base path of
// /a/b?x, "c" leads to /a/c, "/c" to /c and "?y" to /a/b?y, all on the base's origin.
std::string PlainGet::resolveLocation(const std::string& base, const std::string& location) {
    const std::string loc(trimSpaces(location));
    if (loc.empty()) return {};
    const size_t scheme = loc.find("://");
    // Only letters may precede the "://", so a relative path with a whole URL in its query is not
    // taken for an absolute one.
    if (scheme != std::string::npos && scheme > 0 &&
        std::all_of(loc.begin(), loc.begin() + long(scheme), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }))
        return loc;
    const size_t authorityStart = base.find("://");
    if (authorityStart == std::string::npos) return {};
    const std::string schemePart = base.substr(0, authorityStart + 1);  // "http:"
    if (loc.compare(0, 2, "//") == 0) return schemePart + loc;
    const size_t pathStart = std::min(base.find_first_of("/?#", authorityStart + 3), base.size());
    const std::string origin = base.substr(0, pathStart);
    if (loc[0] == '/') return origin + loc;
    std::string path = base.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos ? "/" : path.substr(0, slash + 1);
    // If the base has no query, the count is npos less pathStart, still more than what is left, so
    // substr takes the rest.
    if (loc[0] == '?') return origin + base.substr(pathStart, base.find_first_of("?#", pathStart) - pathStart) + loc;
    return origin + path + loc;
}

PlainGet::PlainGet(Target target, const std::vector<std::pair<std::string, std::string>>& headers, size_t enoughBytes)
    : target_(std::move(target)), enoughBytes_(enoughBytes), resolution_(std::make_shared<Resolution>()) {
    // "Connection: close" makes the server end the connection after its reply, which is how
    // readBody() knows the end of a body sent without a length.
    request_ = "GET " + target_.pathQuery + " HTTP/1.1\r\nHost: " + target_.hostHeader +
               "\r\nAccept: */*\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) request_ += value.empty() ? name + ":\r\n" : name + ": " + value + "\r\n";
    request_ += "\r\n";

    // An address or the local host needs no name service; any other name is looked up on a
    // worker thread so that a slow resolver never holds up a frame.
    std::vector<Address> direct;
    // Both loopback addresses are kept, IPv4 first: if nothing listens on the one, startConnect()
    // goes on to the other.
    if (equalsNoCaseAscii(target_.host, "localhost")) {
        lookUp("127.0.0.1", target_.port, AI_NUMERICHOST | AI_NUMERICSERV, direct);
        std::vector<Address> six;
        lookUp("::1", target_.port, AI_NUMERICHOST | AI_NUMERICSERV, six);
        direct.insert(direct.end(), six.begin(), six.end());
    } else {
        lookUp(target_.host, target_.port, AI_NUMERICHOST | AI_NUMERICSERV, direct);
    }
    // No lock needed yet, as no other thread has seen the Resolution.
    if (!direct.empty()) {
        resolution_->addresses = std::move(direct);
        resolution_->done = true;
        return;
    }
    // The failure is only recorded here; the first step() reports it.
    if (NoSuchNames::instance().has(target_.host)) {
        resolution_->failed = true;
        resolution_->done = true;
        return;
    }
    // Captures copies and not `this`, since the request may be gone before the job runs.
    Resolvers::instance().submit([r = resolution_, host = target_.host, port = target_.port] {
        std::vector<Address> found;
        const int rc = lookUp(host, port, AI_NUMERICSERV, found);
        // Other errors may pass, so they are not remembered and the next request asks again.
        if (rc == EAI_NONAME) NoSuchNames::instance().add(host);
        {
            std::lock_guard lock(r->mutex);
            r->addresses = std::move(found);
            r->failed = rc != 0 || r->addresses.empty();
            r->done = true;
        }
        // Outside the lock, so that a thread woken by this can take it at once.
        if (auto wake = gLookupDone.load()) wake();
    });
}

// While this is true step() can only return Running, so a caller may wait for the lookup-done
// function instead.
bool PlainGet::waitingOnLookup() const {
    if (state_ != State::Resolving || !resolution_) return false;
    std::lock_guard lock(resolution_->mutex);
    return !resolution_->done;
}

PlainGet::~PlainGet() {
    if (fd_ >= 0) ::close(fd_);
}

// Failures in any state end here, with Step::Done and the reason in error_. Setting fd_ to -1
// keeps the destructor from closing the number again, when it might belong to another file.
PlainGet::Step PlainGet::fail(std::string why) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    error_ = std::move(why);
    state_ = State::Finished;
    return Step::Done;
}

// Also ends a body that has reached enoughBytes_, dropping the connection even if more was to
// come.
PlainGet::Step PlainGet::finishOk() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    state_ = State::Finished;
    return Step::Done;
}

// True means that a connection is under way, not that it is made; step() finds out how it ends.
// nextAddress_ moves on before each attempt, so a call after a failure tries the next address and
// not the same one.
bool PlainGet::startConnect() {
    const auto& addresses = resolution_->addresses;
    while (nextAddress_ < addresses.size()) {
        const Address& a = addresses[nextAddress_++];
        fd_ = ::socket(a.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) continue;
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0 || errno == EINPROGRESS) return true;
        ::close(fd_);
        fd_ = -1;
    }
    return false;
}

PlainGet::Step PlainGet::step() {
    if (state_ == State::Resolving) {
        {
            // The addresses may be used only after `done` has been seen under this lock.
            std::lock_guard lock(resolution_->mutex);
            if (!resolution_->done) return Step::Running;
            if (resolution_->failed) return fail("could not resolve the host name");
        }
        if (!startConnect()) return fail("cannot connect to the server");
        state_ = State::Connecting;
    }
    while (state_ == State::Connecting) {
        pollfd p{fd_, POLLOUT, 0};
        // With a zero timeout, 0 means that the connect has not ended yet. A refused connection
        // makes the socket ready too, so SO_ERROR has to tell the two apart.
        if (::poll(&p, 1, 0) == 0) return Step::Running;
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
            state_ = State::Sending;
            break;
        }
        ::close(fd_);
        fd_ = -1;
        if (!startConnect()) return fail("cannot connect to the server");
    }
    if (state_ == State::Sending) {
        while (sent_ < request_.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the process. A partial send goes on from sent_ in a later turn or
            // step.
            const ssize_t n = ::send(fd_, request_.data() + sent_, request_.size() - sent_, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Step::Running;
            if (n <= 0) return fail("cannot send the request");
            sent_ += size_t(n);
        }
        state_ = State::Head;
    }
    // A call after the end does nothing: the socket is closed and must not be read.
    if (state_ == State::Finished) return Step::Done;

    // Reads what has arrived, a bounded amount per step.
    size_t readNow = 0;
    bool resetByPeer = false;
    char chunk[kReadChunk];
    while (!closed_ && readNow < kMaxReadPerStep) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed_ = true;
            resetByPeer = n < 0;
            break;
        }
        buf_.append(chunk, size_t(n));
        readNow += size_t(n);
        // Stops early once the body is full. In a chunked reply buf_ also holds size lines, so its
        // length cannot be counted as body.
        if (state_ == State::Body && !chunked_ && enoughBytes_ > 0 && body_.size() + buf_.size() >= enoughBytes_) break;
    }
    if (state_ == State::Head) {
        const Step s = readHead();
        // Carries on only when the head is complete and a body follows. Running with the state
        // still at Head means that the blank line has not come, which is an error once the server
        // has closed.
        if (s != Step::Running || state_ != State::Body) {
            if (s == Step::Running && closed_) return fail(buf_.empty() ? "empty reply from the server" : "reply cut off");
            return s;
        }
    }
    const Step s = readBody();
    if (s == Step::Running && resetByPeer) return fail("connection reset by the server");
    return s;
}

// Takes one whole head off buf_ per turn and goes round again only after an interim reply.
// Whatever follows the head stays in buf_ for the next turn or for readBody().
PlainGet::Step PlainGet::readHead() {
    while (true) {
        const size_t end = headEnd(buf_);
        if (end == std::string::npos) {
            if (buf_.size() > kMaxHeadBytes) return fail("reply header too large");
            return Step::Running;
        }
        const std::string head = buf_.substr(0, end);
        buf_.erase(0, end);
        // "HTTP/1.1 200 OK"
        if (!startsWithNoCaseAscii(head, "HTTP/") || head.size() < 12) return fail("unsupported reply from the server");
        const size_t space = head.find(' ');
        // The three digits must lie within the head; the reason text after them is not looked at.
        if (space == std::string::npos || space + 4 > head.size()) return fail("unsupported reply from the server");
        const std::string code = head.substr(space + 1, 3);
        if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail("unsupported reply from the server");
        status_ = std::strtol(code.c_str(), nullptr, 10);
        if (status_ >= 100 && status_ < 200) continue;  // an interim reply: the real one follows

        // -1 stands for a length that was not given.
        long long length = -1;
        bool chunked = false;
        std::string location;
        size_t lineStart = head.find('\n') + 1;
        while (lineStart < head.size()) {
            size_t lineEnd = head.find('\n', lineStart);
            if (lineEnd == std::string::npos) lineEnd = head.size();
            const std::string_view line(head.data() + lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 1;
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            const std::string_view name = trimSpaces(line.substr(0, colon));
            const std::string_view value = trimSpaces(line.substr(colon + 1));
            if (equalsNoCaseAscii(name, "content-length")) {
                // 18 digits always fit a long long, so strtoll cannot overflow.
                if (value.empty() || value.size() > 18 ||
                    !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    return fail("malformed reply length");
                length = std::strtoll(std::string(value).c_str(), nullptr, 10);
            } else if (equalsNoCaseAscii(name, "transfer-encoding")) {
                chunked = toLowerAscii(value).find("chunked") != std::string::npos;
            } else if (equalsNoCaseAscii(name, "location")) {
                location = std::string(value);
            }
        }
        const bool follows = status_ == 301 || status_ == 302 || status_ == 303 || status_ == 307 || status_ == 308;
        // The location is kept as sent and may be relative; resolveLocation() completes it. A
        // redirect status without one is read like any other reply.
        if (follows && !location.empty()) {
            location_ = location;
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
            state_ = State::Finished;
            return Step::Redirect;
        }
        // These replies have no body by definition, so there is nothing to wait for.
        if (status_ == 204 || status_ == 304) return finishOk();
        chunked_ = chunked;
        // Chunked framing overrides a Content-Length, as HTTP asks.
        remaining_ = chunked ? -1 : length;
        state_ = State::Body;
        return Step::Running;
    }
}

// Moves bytes from buf_ to body_. remaining_ counts what is left of the whole body, or of the
// current chunk in a chunked reply; the chunk flags outlive the call, so the data may be split
// between steps at any byte.
PlainGet::Step PlainGet::readBody() {
    auto append = [&](size_t n) {
        // Keeps only what fits but consumes all n bytes, so the framing stays in step: with
        // enoughBytes_ at 100 and 90 held, n = 30 adds 10 and removes 30.
        const size_t room = enoughBytes_ == 0 ? n : enoughBytes_ > body_.size() ? enoughBytes_ - body_.size() : 0;
        body_.append(buf_, 0, std::min(n, room));
        buf_.erase(0, n);
    };
    auto enough = [&] { return enoughBytes_ > 0 && body_.size() >= enoughBytes_; };
    if (!chunked_) {
        size_t take = buf_.size();
        if (remaining_ >= 0) take = size_t(std::min<long long>(remaining_, (long long)take));
        append(take);
        if (remaining_ >= 0) remaining_ -= (long long)take;
        if (enough() || remaining_ == 0) return finishOk();
        // Without a length the server's close is the normal end; with one, bytes still owed mean a
        // broken reply.
        if (closed_) return remaining_ > 0 ? fail("reply cut off") : finishOk();
        return Step::Running;
    }
    // For "5", "hello", "0" on lines of their own, the first turn reads the size and the five
    // bytes, the second drops the line end and stops at the zero.
    while (true) {
        if (enough()) return finishOk();
        if (crlfDue_) {
            // The line ending after a chunk's data.
            const size_t eol = buf_.find('\n');
            if (eol == std::string::npos) {
                // Only CR and LF belong here, so two bytes without an LF are already wrong.
                if (buf_.size() > 1) return fail("malformed chunk");
                return closed_ ? fail("reply cut off") : Step::Running;
            }
            if (!trimSpaces(std::string_view(buf_).substr(0, eol)).empty()) return fail("malformed chunk");
            buf_.erase(0, eol + 1);
            crlfDue_ = false;
        }
        if (!inChunk_) {
            const size_t eol = buf_.find('\n');
            if (eol == std::string::npos) {
                if (buf_.size() > 1024) return fail("malformed chunk");
                return closed_ ? fail("reply cut off") : Step::Running;
            }
            std::string sizeText(trimSpaces(std::string_view(buf_).substr(0, eol)));
            // A chunk extension after the semicolon is dropped: "1a;x=y" leaves "1a", which is 26
            // bytes. The limit of 15 hex digits keeps the value within a long long.
            sizeText = std::string(trimSpaces(sizeText.substr(0, sizeText.find(';'))));
            if (sizeText.empty() || sizeText.size() > 15 ||
                !std::all_of(sizeText.begin(), sizeText.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
                return fail("malformed chunk");
            buf_.erase(0, eol + 1);
            remaining_ = std::strtoll(sizeText.c_str(), nullptr, 16);
            if (remaining_ == 0) return finishOk();  // the last chunk; trailers are not needed
            inChunk_ = true;
        }
        const size_t take = size_t(std::min<long long>(remaining_, (long long)buf_.size()));
        append(take);
        remaining_ -= (long long)take;
        if (remaining_ > 0) {
            // The rest of this chunk has not come; inChunk_ stays set so that the next step goes
            // on inside it.
            if (enough()) return finishOk();
            return closed_ ? fail("reply cut off") : Step::Running;
        }
        inChunk_ = false;
        crlfDue_ = true;
    }
}

// Judges the text alone and looks nothing up. The brackets that a URL puts round an IPv6 address
// are taken off first.
bool isLoopbackHost(std::string_view hostIn) {
    std::string host = toLowerAscii(hostIn);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host == "localhost" || host == "::1") return true;
    // 127.x.y.z, each part a decimal number up to 255.
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 0;
    size_t i = 0;
    // Running up to i == size makes a trailing dot count as an empty part, which is refused.
    while (i <= host.size()) {
        size_t end = host.find('.', i);
        if (end == std::string::npos) end = host.size();
        const std::string part = host.substr(i, end - i);
        // At most three digits also keeps stoi in range.
        if (part.empty() || part.size() > 3) return false;
        for (char c : part)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        if (std::stoi(part) > 255) return false;
        ++parts;
        i = end + 1;
    }
    // Exactly four parts, so the short form "127.1" is not accepted.
    return parts == 4;
}

} // namespace engine
