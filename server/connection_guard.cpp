/*
 * Keeps a Watched record for each connection and finds it again by descriptor when the library
 * reads. opened() puts the record in open_ and slots; the read wrappers hand arriving bytes to
 * received(), which runs the scanner and publishes its progress through atomics. requestDone()
 * counts finished replies, and the sweeper thread compares all this with the deadlines about every
 * 100 ms. mutex_ guards open_ and is held around drop(), which only shuts the socket down: the
 * record lives until closed() deletes it.
 */
#include "server/connection_guard.h"

#include <gnutls/gnutls.h>
#include <sys/socket.h>
#include <unistd.h>

#include <microhttpd.h>

#include <array>
#include <vector>

namespace server {

// owner, fd and tls are set before the record is published and then stay fixed; the atomics carry
// what the worker reports to the sweeper.
struct ConnectionGuard::Watched {
    ConnectionGuard* owner = nullptr;
    int fd = -1;
    bool tls = false;
    HeadScanner scanner;         // touched only by the connection's own worker thread
    bool refused = false;
    std::atomic<int> phase{int(HeadScanner::Phase::Waiting)};
    std::atomic<std::int64_t> since{0};  // when the current phase began, in ms
    std::atomic<int> heads{0};           // heads passed on to the library
    std::atomic<int> answered{0};        // requests the library has finished
    std::atomic<bool> dropped{false};
};

namespace {

using Watched = ConnectionGuard::Watched;

// Watched connections by descriptor, for the read wrappers below.
constexpr int kSlots = 1 << 16;
std::array<std::atomic<Watched*>, kSlots> slots{};

Watched* watched(int fd) { return fd >= 0 && fd < kSlots ? slots[std::size_t(fd)].load(std::memory_order_acquire) : nullptr; }

// With heads 1 and answered 0 the server still owes a reply, so the client is not late even if the
// phase is Waiting.
bool waitingForHead(const Watched& w) {
    const int phase = w.phase.load();
    return (phase == int(HeadScanner::Phase::Waiting) || phase == int(HeadScanner::Phase::Head)) &&
           w.answered.load() >= w.heads.load();
}

}  // namespace

long guardedRead(int fd, void* buffer, long got, int flags) {
    Watched* w = watched(fd);
    // Peeked bytes will be read again, and scanning them twice would upset the scanner. On a TLS
    // connection this read carries ciphertext, so the check is left to guardedTlsRead.
    if (w == nullptr || w->tls || (flags & MSG_PEEK) != 0 || got <= 0) return got;
    return w->owner->received(*w, buffer, got, nullptr);
}

long guardedTlsRead(void* session, int fd, void* buffer, long got) {
    Watched* w = watched(fd);
    if (w == nullptr || !w->tls || got <= 0) return got;
    return w->owner->received(*w, buffer, got, session);
}

ConnectionGuard::ConnectionGuard(GuardLimits limits, bool tls, ErrorLog& errors, std::function<void(int)> refused)
    : limits_(limits), tls_(tls), errors_(errors), refused_(std::move(refused)) {
    sweeper_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        // The wait ends the loop only once stopping_ is set. The lock is released for tick(), so
        // writing to standard error does not hold up opened() and closed().
        while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; })) {
            lock.unlock();
            errors_.tick();
            lock.lock();
            sweep();
        }
    });
}

ConnectionGuard::~ConnectionGuard() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    sweeper_.join();
}

std::int64_t ConnectionGuard::now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ConnectionGuard::opened(MHD_Connection* connection, void** context) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) return;
    auto* w = new Watched;
    w->owner = this;
    w->fd = info->connect_fd;
    w->tls = tls_;
    // Set before the record enters open_; with since still 0 the sweeper would see a huge age and
    // drop the connection at once.
    w->since = now();
    *context = w;
    std::lock_guard lock(mutex_);
    open_.insert(w);
    if (w->fd >= 0 && w->fd < kSlots) {
        slots[std::size_t(w->fd)].store(w, std::memory_order_release);
    } else {
        // Its reads could not be checked: not served at all.
        drop(*w, false);
        return;
    }
    // The newcomer is already counted, so with a cap of 4000 the 4001st gets here. If no
    // connection is waiting for a head, none is dropped and the total stays above the cap.
    if (int(open_.size()) <= limits_.maxConnections) return;
    // Over the cap: the connection that has waited longest for a head makes room.
    Watched* oldest = nullptr;
    for (Watched* o : open_) {
        if (o == w || o->dropped || !waitingForHead(*o)) continue;
        if (oldest == nullptr || o->since < oldest->since) oldest = o;
    }
    if (oldest != nullptr) {
        drop(*oldest, false);
        errors_.write("over " + std::to_string(limits_.maxConnections) +
                      " connections: dropped the one that had waited longest for its request");
    }
}

void ConnectionGuard::closed(void** context) {
    auto* w = static_cast<Watched*>(*context);
    if (w == nullptr) return;
    *context = nullptr;
    {
        // Both lookups lose the record before it is deleted, and the lock keeps a running sweep
        // from still holding it.
        std::lock_guard lock(mutex_);
        open_.erase(w);
        if (w->fd >= 0 && w->fd < kSlots) slots[std::size_t(w->fd)].store(nullptr, std::memory_order_release);
    }
    delete w;
}

void ConnectionGuard::requestDone(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info == nullptr || info->socket_context == nullptr) return;
    auto* w = static_cast<Watched*>(info->socket_context);
    w->answered.fetch_add(1);
    // The next head's deadline runs from the end of the reply, so a slow reply does not use it up.
    if (w->phase.load() == int(HeadScanner::Phase::Waiting)) w->since = now();
}

long ConnectionGuard::received(Watched& w, void* buffer, long got, void* tlsSession) {
    if (w.refused) return 0;
    const auto before = w.scanner.phase();
    const std::optional<HeadFault> fault = w.scanner.feed(std::string_view(static_cast<const char*>(buffer), std::size_t(got)));
    const auto after = w.scanner.phase();
    w.heads.store(w.scanner.headsDone());
    // Going from Waiting to Head leaves since alone: after 6 silent seconds, a 10 s deadline
    // leaves 4 s for the whole head. since and heads are stored before phase, so the sweeper does
    // not pair a new phase with old figures.
    if (after != before && after != HeadScanner::Phase::Head) w.since = now();
    w.phase.store(int(after));
    if (!fault) return got;
    // The reply goes out now and the library sees the connection end: nothing read so far is answered.
    w.refused = true;
    const std::string reply = rawErrorReply(fault->status, fault->message);
    if (tlsSession != nullptr) {
        gnutls_record_send(static_cast<gnutls_session_t>(tlsSession), reply.data(), reply.size());
    } else {
        send(w.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        shutdown(w.fd, SHUT_WR);
        // What the client sent on is read and thrown away, so closing does not reset the reply.
        char sink[4096];
        // Takes at most 16 times 4096 bytes, 64 KiB, and without waiting, so a client that keeps
        // sending cannot hold the worker here.
        for (int i = 0; i < 16 && realRecv(w.fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
        }
    }
    errors_.write("refused a request head: " + fault->message);
    if (refused_) refused_(fault->status);
    return 0;
}

// The caller holds mutex_. The descriptor is shut down but not closed, since the library still
// owns it. Under TLS no reply is sent, because plain text would not be a valid record.
void ConnectionGuard::drop(Watched& w, bool tellClient) {
    w.dropped = true;
    if (tellClient && !w.tls) {
        const std::string reply = rawErrorReply(408, "the request took too long");
        send(w.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    shutdown(w.fd, SHUT_RDWR);
}

void ConnectionGuard::sweep() {
    const std::int64_t t = now();
    int late = 0;
    for (Watched* w : open_) {
        if (w->dropped) continue;
        const int phase = w->phase.load();
        const std::int64_t age = t - w->since.load();
        if (waitingForHead(*w) && age > limits_.headTimeout.count()) {
            // A client that sent part of a head gets the 408; one that sent nothing is just
            // disconnected.
            drop(*w, phase == int(HeadScanner::Phase::Head));
            ++late;
        } else if ((phase == int(HeadScanner::Phase::Body) || phase == int(HeadScanner::Phase::Unchecked)) &&
                   age > limits_.bodyTimeout.count()) {
            drop(*w, true);
            ++late;
        }
    }
    if (late > 0) errors_.write("dropped connections whose request did not arrive in time");
}

}  // namespace server
