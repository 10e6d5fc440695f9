#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests of code that makes requests.
//
//   LoopbackServer server([](const LoopbackServer::Request& r) {
//       return LoopbackServer::Reply{200, "{\"Profiles\":{\"player\":[]}}"};
//   });
//   http.get(server.url("/webserver/Trevu_Server.php?command=getPlayer&id=7"), ...);
//
//   LoopbackServer silent(LoopbackServer::Mode::Hang);   // accepts, reads, never answers
//
// The handler runs on a server thread, one connection at a time per thread: keep it free of
// shared state or guard what it touches. Each reply closes its connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

class LoopbackServer {
public:
    struct Request {
        std::string method;
        std::string target; // path and query, as sent: "/index.html?x=1"
        std::string head;   // the whole request head, headers included
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        // Extra header lines, e.g. {"Location", "/elsewhere"}.
        std::vector<std::pair<std::string, std::string>> headers = {};
        // Wait this long before answering (replies that overtake each other).
        double delaySeconds = 0.0;
        // Huge replies: the Content-Length sent (-1: the body's own; -2: none, the end of the
        // connection ends the body), and filler bytes sent after the body until the peer
        // hangs up or this many went out.
        long long declaredLength = -1;
        size_t fillerBytes = 0;
        // Sent exactly as given, in place of the status line, headers and body: for replies a
        // client must cope with however they are framed (or broken).
        std::optional<std::string> raw = std::nullopt;
    };
    using Handler = std::function<Reply(const Request&)>;
    enum class Mode { Answer, Hang };

    explicit LoopbackServer(Handler handler) : LoopbackServer(Mode::Answer, std::move(handler)) {}

    explicit LoopbackServer(Mode mode, Handler handler = {}) : mode_(mode), handler_(std::move(handler)) {
        // A proxy from the environment must not intercept loopback requests.
        ::setenv("no_proxy", "127.0.0.1,localhost", 0);
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener_ < 0) throw std::runtime_error("loopback server: socket failed");
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener_, 64) != 0) {
            ::close(listener_);
            throw std::runtime_error("loopback server: bind or listen failed");
        }
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackServer() {
        stop_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            workers.swap(workers_);
        }
        for (auto& t : workers) t.join();
        ::close(listener_);
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + (path.empty() || path[0] != '/' ? "/" : "") + path;
    }

    // Filler bytes that went out (the kernel's buffers included).
    size_t fillerSent() const { return fillerSent_; }

    // Requests whose head was read completely (in Hang mode too).
    size_t requestCount() const { return requestCount_; }
    std::vector<std::string> targets() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }

    // A loopback port with nothing listening on it (connections are refused).
    static int unusedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

private:
    static constexpr int kPollMs = 20;
    std::atomic<size_t> fillerSent_{0};

    void acceptLoop() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) <= 0) continue;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Waits for readability in short slices so that stop_ is noticed; false on stop or hang-up.
    bool readSome(int fd, std::string& into) {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            int ready = ::poll(&p, 1, kPollMs);
            if (ready == 0) continue;
            if (ready < 0) return false;
            char buf[4096];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            into.append(buf, static_cast<size_t>(n));
            return true;
        }
        return false;
    }

    void serve(int fd) {
        std::string data;
        size_t headEnd;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
            if (!readSome(fd, data)) {
                ::close(fd);
                return;
            }
        Request request;
        request.head = data.substr(0, headEnd);
        const std::string line = request.head.substr(0, request.head.find("\r\n"));
        const size_t sp1 = line.find(' ');
        const size_t sp2 = line.find(' ', sp1 + 1);
        request.method = line.substr(0, sp1);
        if (sp1 != std::string::npos) request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            targets_.push_back(request.target);
        }
        ++requestCount_;

        if (mode_ == Mode::Hang) {
            while (readSome(fd, data)) data.clear();
            ::close(fd);
            return;
        }

        Reply reply = handler_ ? handler_(request) : Reply{};
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.delaySeconds);
        while (!stop_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));

        const std::string out = reply.raw ? *reply.raw : built(reply, request.method);
        size_t sent = 0;
        while (sent < out.size()) {
            ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        const std::string filler(64 * 1024, 'x');
        for (size_t left = reply.fillerBytes; left > 0 && !stop_;) {
            ssize_t n = ::send(fd, filler.data(), std::min(left, filler.size()), MSG_NOSIGNAL);
            if (n <= 0) break;
            left -= static_cast<size_t>(n);
            fillerSent_ += static_cast<size_t>(n);
        }
        ::close(fd);
    }

    static std::string built(const Reply& reply, const std::string& method) {
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
        if (reply.declaredLength != -2)
            out += "Content-Length: " +
                   std::to_string(reply.declaredLength >= 0 ? static_cast<unsigned long long>(reply.declaredLength)
                                                            : reply.body.size()) +
                   "\r\n";
        out += "Connection: close\r\n\r\n";
        if (method != "HEAD") out += reply.body;
        return out;
    }

    static const char* reason(int status) {
        switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
        }
    }

    Mode mode_;
    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> requestCount_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

} // namespace testsupport
