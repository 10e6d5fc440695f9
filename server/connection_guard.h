// Holds mindi-server's connections to deadlines and a total cap, and checks every request head as
// its raw bytes arrive (HeadScanner). libmicrohttpd's own timeout only counts idle time, so a client
// sending a byte now and then could hold a connection for ever; here the whole head must come
// within a deadline from when the connection began waiting for it, a body within another, and past
// the cap the connections that have waited longest for a head are dropped first.
//
// The raw bytes are seen by wrapping the library's reads (recv, and gnutls_record_recv under TLS):
// a refused head gets its JSON error reply written straight away and the library sees the
// connection end, so no part of it, nor anything after it, is ever answered as a request.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "server/error_log.h"
#include "server/head_check.h"

struct MHD_Connection;

namespace server {

struct GuardLimits {
    int maxConnections = 4000;
    std::chrono::milliseconds headTimeout{10'000};
    std::chrono::milliseconds bodyTimeout{10'000};
};

class ConnectionGuard {
public:
    // `refused` is told the status of each head refused here (for the request log).
    ConnectionGuard(GuardLimits limits, bool tls, ErrorLog& errors, std::function<void(int status)> refused);
    ~ConnectionGuard();
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    // From MHD_OPTION_NOTIFY_CONNECTION; `context` is the connection's socket context.
    void opened(MHD_Connection* connection, void** context);
    void closed(void** context);
    // From MHD_OPTION_NOTIFY_COMPLETED: the connection waits for its next head from now.
    void requestDone(MHD_Connection* connection);

    struct Watched;
    // The wrapped reads land here.
    long received(Watched& w, void* buffer, long got, void* tlsSession);

private:
    void sweep();
    void drop(Watched& w, bool tellClient);
    std::int64_t now() const;

    GuardLimits limits_;
    bool tls_;
    ErrorLog& errors_;
    std::function<void(int)> refused_;
    std::mutex mutex_;
    std::unordered_set<Watched*> open_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread sweeper_;
};

// The library's reads pass through these (server/read_hooks.cpp).
long guardedRead(int fd, void* buffer, long got, int flags);
long guardedTlsRead(void* session, int fd, void* buffer, long got);
long realRecv(int fd, void* buffer, unsigned long size, int flags);

}  // namespace server
