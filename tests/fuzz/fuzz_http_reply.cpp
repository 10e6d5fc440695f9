// Raw HTTP replies, as the connection probe and the picture download see them: a loopback
// server sends the input as it is and closes; both callers must finish with a result.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/picture_codec.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/picture_download.h"
#include "platform/sdl/sdl_front.h"

namespace {

// Answers every connection with the current reply, then hangs up.
class RawServer {
public:
    RawServer() {
        ::setenv("no_proxy", "127.0.0.1", 1);
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        std::thread([this] { loop(); }).detach();
    }
    void setReply(std::string reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
    }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void loop() {
        for (;;) {
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            // Read the request head (or give up after a moment), then answer.
            std::string head;
            char buf[2048];
            while (head.find("\r\n\r\n") == std::string::npos) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 200) <= 0) break;
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, size_t(n));
            }
            std::string reply;
            {
                std::lock_guard lock(mutex_);
                reply = reply_;
            }
            size_t sent = 0;
            while (sent < reply.size()) {
                ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += size_t(n);
            }
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }
    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string reply_;
};

bool waitFor(engine::Http& http, const std::atomic<int>& done, int count) {
    // The client gives up after 2 s on its own; far past that, something hangs (a loaded
    // machine can stall a run for a few seconds, hence the margin).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (done < count) {
        if (std::chrono::steady_clock::now() > until) return false;
        http.poll();
        // A downloaded picture is decoded on a worker and handed over in a later frame.
        engine::Engine::instance().frame(0.001);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RawServer* server = [] {
        engine::Log::setQuiet(true);
        SDL_Init(0);
        engine::setPictureDecoder(&engine::decodePngOrJpeg);
        engine::Http::instance().setTimeoutSeconds(2);
        return new RawServer;
    }();
    server->setReply(std::string(reinterpret_cast<const char*>(data), size));
    auto& http = engine::Http::instance();
    std::atomic<int> done{0};
    http.get(server->url("/probe"), engine::Http::probeOptions(), [&](const engine::HttpResult& r) {
        if (r.bytesReceived > engine::Http::kProbeBytes) __builtin_trap();
        ++done;
    });
    engine::downloadPicture(server->url("/picture.png"), [&](const engine::Picture&) { ++done; });
    // Both callers always hear back: a reply that never ends runs into the timeout.
    if (!waitFor(http, done, 2)) {
        std::fprintf(stderr, "no answer to %d of 2 requests after 20 s\n", 2 - done.load());
        __builtin_trap();
    }
    return 0;
}
