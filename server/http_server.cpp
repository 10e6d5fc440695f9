/*
 * Runs the HTTP daemon and carries each request from the library to a handler and on to the log.
 * start() sets up the guard, handler, tables and daemon, and stop() takes them down in an order
 * that depends on which threads still run. For a request, onUri() allocates an Exchange,
 * onRequest() is called one or more times with it, and onCompleted() logs and deletes it. Table
 * targets go to tables_, the others through respond() to handler_. The workers share those
 * objects, while connection() gives each thread a database connection of its own.
 */
#include "server/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <microhttpd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>
#include <random>
#include <stdexcept>
#include <thread>

#include "server/picture.h"
#include "server/request.h"

namespace server {
namespace {

// Starts at 1, so the 0 that marks a thread without a connection in connection() matches no
// server.
std::atomic<std::uint64_t> nextGeneration{1};

// A steady clock, because its values are subtracted to get durations and must not jump when the
// system time is set. Log timestamps come from utcNow().
std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Where a random profile walk starts; not a secret, so a per-thread generator is enough.
std::int64_t randomPick() {
    thread_local std::mt19937_64 generator([] {
        std::uint64_t seed = 0;
        randomBytes(&seed, sizeof seed);
        return seed;
    }());
    // The shift clears the top bit, so the result is never negative.
    return std::int64_t(generator() >> 1);
}

// Accepts numeric addresses only, since inet_pton resolves no names, and tries IPv4 before IPv6.
// The port stays 0 from the memset until start() fills it in.
bool parseAddress(const std::string& address, sockaddr_storage& out, socklen_t& length) {
    std::memset(&out, 0, sizeof out);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// A missing header and an empty one look the same to the callers, which can then test the text
// without a null check.
const char* header(MHD_Connection* c, const char* name) {
    const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
    return v == nullptr ? "" : v;
}

}  // namespace

// State of one request between the library's callbacks. seen marks the first onRequest() call and
// answered the start of respond(). A status still 0 at the end is logged as "-".
struct HttpServer::Exchange {
    std::string target;
    std::string method;
    std::int64_t started = 0;
    int status = 0;
    bool seen = false;
    bool answered = false;
    std::unique_ptr<friends::HttpRequest> table;  // a friends' table request
};

// Static functions, because the library takes plain C function pointers; start() registers the
// server itself as the cls argument.
struct Callbacks {
    static void* onUri(void* cls, const char* uri, MHD_Connection* connection);
    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char* uploadData, std::size_t* uploadSize, void** state);
    static void onCompleted(void* cls, MHD_Connection* connection, void** state, MHD_RequestTerminationCode reason);
    static void onConnection(void* cls, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code);
};

namespace {

std::string utcNow() {
    char when[32];
    const std::time_t t = std::time(nullptr);
    // gmtime_r fills this local value instead of a shared buffer, which matters because several
    // workers can format a time at once.
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return when;
}

}  // namespace

bool isLoopback(const std::string& address) {
    sockaddr_storage addr{};
    socklen_t length = 0;
    if (!parseAddress(address, addr, length)) return false;
    if (addr.ss_family == AF_INET) {
        return (ntohl(reinterpret_cast<sockaddr_in*>(&addr)->sin_addr.s_addr) >> 24) == 127;
    }
    return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr);
}

void RequestLog::write(const std::string& line) {
    if (out_ == nullptr) return;
    // Read before the lock, so a thread that had to wait may hold a time older than lastFlush_.
    // The difference is then negative and the flush is left to a later call.
    const std::int64_t now = nowMicros();
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), out_);
    // Buffered for speed, but never more than a second behind.
    if (now - lastFlush_ > 1'000'000) {
        std::fflush(out_);
        lastFlush_ = now;
    }
}

void RequestLog::refused(int status) {
    write(utcNow() + " - <refused> - " + std::to_string(status) + " 0.000ms\n");
}

void RequestLog::flush() {
    if (out_ == nullptr) return;
    std::lock_guard lock(mutex_);
    std::fflush(out_);
}

// log_ reads options_, not the moved-from parameter. That works because options_ is declared
// before log_ and so is initialized first.
HttpServer::HttpServer(ServeOptions options)
    : options_(std::move(options)), log_(options_.log), generation_(nextGeneration.fetch_add(1)) {}

HttpServer::~HttpServer() { stop(); }

std::string HttpServer::url() const {
    const bool v6 = options_.bind.find(':') != std::string::npos;
    return std::string(options_.tlsCert.empty() ? "http" : "https") + "://" + (v6 ? "[" : "") + options_.bind +
           (v6 ? "]" : "") + ":" + std::to_string(port_);
}

void HttpServer::start() {
    sockaddr_storage addr{};
    socklen_t length = 0;
    if (!parseAddress(options_.bind, addr, length)) throw std::runtime_error("--bind needs a numeric IP address");
    // Plain HTTP is accepted on loopback alone; elsewhere both the certificate and the key must be
    // present.
    if (!isLoopback(options_.bind) && (options_.tlsCert.empty() || options_.tlsKey.empty())) {
        throw std::runtime_error("binding beyond loopback needs --tls-cert and --tls-key");
    }
    if (options_.port < 0 || options_.port > 65535) throw std::runtime_error("--port must be 0 to 65535");
    if (addr.ss_family == AF_INET) {
        reinterpret_cast<sockaddr_in*>(&addr)->sin_port = htons(std::uint16_t(options_.port));
    } else {
        reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port = htons(std::uint16_t(options_.port));
    }
    // Every worker opens its own connection; one here first creates the schema and proves the database.
    {
        std::unique_ptr<Connection> first = server::connect(options_.db);
        first->createSchema();
    }

    // hardware_concurrency() may return 0 when the count is unknown, hence the minimum of one
    // thread.
    unsigned threads = options_.threads > 0 ? unsigned(options_.threads) : std::max(1u, std::thread::hardware_concurrency());
    rlimit files{};
    // Waiting events requests hold their connections: --max-connections may ask for more than 4096.
    unsigned connectionLimit = std::max(4096u, options_.maxConnections > 0 ? unsigned(options_.maxConnections) + 96 : 0u);
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        // Leaves 64 descriptors for everything other than client connections: a limit of 1024
        // gives 960. With 64 or fewer in all, 16 is used.
        connectionLimit = unsigned(std::min<rlim_t>(connectionLimit, files.rlim_cur > 64 ? files.rlim_cur - 64 : 16));
    }
    // Our cap sits below the library's, so a new connection is still taken and an old one makes room.
    GuardLimits limits;
    // A connectionLimit of 960 leaves room for 864. Asking for 5000 raises connectionLimit to
    // 5096, so all 5000 fit if the descriptor limit allows it.
    const int room = std::max(8, int(connectionLimit) - 96);
    limits.maxConnections = options_.maxConnections > 0 ? std::min(options_.maxConnections, room) : std::min(room, 4000);
    limits.headTimeout = limits.bodyTimeout = std::chrono::milliseconds(options_.requestTimeoutMs);
    // Must exist before the daemon starts, because onConnection() and onCompleted() use guard_
    // without a null test.
    guard_ = std::make_unique<ConnectionGuard>(limits, !options_.tlsCert.empty(), errors_,
                                               [this](int status) { log_.refused(status); });
    // Rounded up to whole seconds, so 1500 ms gives 2. The minimum is 1 because the library takes
    // 0 as no timeout at all.
    const unsigned idleSeconds = unsigned(std::max(1, (options_.requestTimeoutMs + 999) / 1000));
    std::vector<MHD_OptionItem> items{
        {MHD_OPTION_EXTERNAL_LOGGER, intptr_t(&ErrorLog::fromLibrary), &errors_},  // first, or it misses some
        {MHD_OPTION_SOCK_ADDR, 0, &addr},
        {MHD_OPTION_THREAD_POOL_SIZE, threads, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, connectionLimit, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, 256, nullptr},
        // Room for a 2 KiB target and ordinary headers; the pool is cleared between requests, so no bigger.
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, 12 * 1024, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds, nullptr},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024, nullptr},
        {MHD_OPTION_URI_LOG_CALLBACK, intptr_t(&Callbacks::onUri), this},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&Callbacks::onCompleted), this},
        {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&Callbacks::onConnection), this},
    };
    // MHD_ALLOW_SUSPEND_RESUME is needed for requests that are held open and answered later; the
    // library cannot suspend a connection without it.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG | MHD_ALLOW_SUSPEND_RESUME;
    if (addr.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
    if (!options_.tlsCert.empty()) {
        flags |= MHD_USE_TLS;
        // The library gets pointers into options_, a member, so the PEM text outlives the daemon.
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(options_.tlsCert.c_str())});
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(options_.tlsKey.c_str())});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});

    std::string url = options_.publicUrl;
    handler_ = std::make_unique<Handler>(std::move(url), options_.tokenLifetimeSeconds);
    friends::HubOptions hub;
    hub.db = options_.db;
    hub.node = options_.node;
    tables_ = std::make_unique<friends::TablesHttp>(hub);
    tables_->start();  // the stored tables are back before the first request
    daemon_ = MHD_start_daemon(flags, std::uint16_t(options_.port), nullptr, nullptr,
                               &Callbacks::onRequest, this,
                               MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
    // The object is already constructed when this throws, so its destructor still runs stop() and
    // ends the tables started above.
    if (daemon_ == nullptr) throw std::runtime_error("cannot listen on " + options_.bind + ":" + std::to_string(options_.port));
    // With port 0 the system picks a free one, so the real number has to be read back from the
    // daemon.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info != nullptr ? info->port : options_.port;
    if (options_.publicUrl.empty()) handler_ = std::make_unique<Handler>(this->url(), options_.tokenLifetimeSeconds);
    tables_->hub().announce(options_.publicUrl.empty() ? this->url() : options_.publicUrl);
    flusher_ = std::thread([this] {
        // wait_for() tests stopping_ before it sleeps, so a stop set early is not missed. It
        // returns false after a second without a stop, which leads to a flush, and true ends the
        // loop.
        std::unique_lock lock(flusherMutex_);
        while (!flusherWake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) log_.flush();
    });
}

// May run twice, as after an explicit stop() the destructor calls it again; each step tests for
// work left or does no harm when repeated.
void HttpServer::stop() {
    // Waiting requests are answered first: the daemon cannot stop while any is suspended.
    if (tables_) tables_->stop();
    if (daemon_ != nullptr) {
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
    }
    // Comes after MHD_stop_daemon(), which ends the worker threads and reports connections as
    // closed through callbacks that use guard_.
    guard_.reset();
    if (flusher_.joinable()) {
        {
            std::lock_guard lock(flusherMutex_);
            stopping_ = true;
        }
        flusherWake_.notify_all();
        flusher_.join();
    }
    // The workers and the flusher have ended by now, so this pushes out their last lines.
    log_.flush();
    std::lock_guard lock(connectionsMutex_);
    // Worker threads hold raw pointers to these connections, so they may be destroyed only once
    // the daemon has stopped.
    connections_.clear();
}

// Opens a connection on a thread's first use and returns the same one afterwards. The generation
// is compared, not the server's address, since a later server could be placed at the same address
// and would then match a pointer that is no longer valid.
Connection& HttpServer::connection() {
    thread_local std::uint64_t owner = 0;
    thread_local Connection* current = nullptr;
    if (owner != generation_) {
        // Opened outside the lock, so a slow connect does not hold up other workers. If it throws,
        // owner is unchanged and the thread's next request tries again.
        std::unique_ptr<Connection> fresh = server::connect(options_.db);
        std::lock_guard lock(connectionsMutex_);
        current = fresh.get();
        connections_.push_back(std::move(fresh));
        owner = generation_;
    }
    return *current;
}

// Called before the headers are parsed, so the logged time includes waiting for them. The returned
// pointer reaches the later callbacks through their state argument.
void* Callbacks::onUri(void*, const char* uri, MHD_Connection*) {
    auto* ex = new HttpServer::Exchange;
    ex->target = uri != nullptr ? uri : "";
    ex->started = nowMicros();
    return ex;
}

// The library calls this once after the headers, then for upload data, and a last time with a size
// of 0. Returning MHD_NO closes the connection.
MHD_Result Callbacks::onRequest(void* cls, MHD_Connection* connection, const char*, const char* method, const char*,
                               const char* uploadData, std::size_t* uploadSize, void** state) {
    auto* self = static_cast<HttpServer*>(cls);
    auto* ex = static_cast<HttpServer::Exchange*>(*state);
    if (ex == nullptr) return MHD_NO;
    if (self->tables_ && (ex->table || friends::isTablesTarget(ex->target))) {
        if (!ex->seen) {
            ex->seen = true;
            ex->method = method;
        }
        return MHD_Result(self->tables_->onRequest(connection, ex->method, ex->target, uploadData, uploadSize, ex->table,
                                                   ex->status));
    }
    if (ex->answered) {
        *uploadSize = 0;
        // Setting the size to 0 tells the library that the bytes were consumed, so body data
        // arriving after the answer is dropped.
        return MHD_YES;
    }
    if (!ex->seen) {
        ex->seen = true;
        ex->method = method;
        // A declared body is refused at once: waiting for it would only hold the connection.
        const char* length = header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
        // "Content-Length: 0" declares no body and goes on to the second call; any other length,
        // or any Transfer-Encoding, is answered now.
        const bool declared = (*length != '\0' && std::strcmp(length, "0") != 0) ||
                              *header(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING) != '\0';
        if (declared) return self->respond(connection, *ex, true) ? MHD_YES : MHD_NO;
        // Replying on the second call keeps the connection alive for the next request.
        return MHD_YES;
    }
    const bool body = *uploadSize > 0;
    *uploadSize = 0;
    return self->respond(connection, *ex, body) ? MHD_YES : MHD_NO;
}

// Turns the request into an Incoming, runs the handler and queues its reply. False means nothing
// was queued, and onRequest() then drops the connection.
bool HttpServer::respond(MHD_Connection* connection, Exchange& ex, bool hasBody) {
    ex.answered = true;
    Incoming in;
    in.method = ex.method;
    in.target = ex.target;
    in.hasBody = hasBody;
    in.authorization = header(connection, MHD_HTTP_HEADER_AUTHORIZATION);
    in.ifNoneMatch = header(connection, MHD_HTTP_HEADER_IF_NONE_MATCH);
    in.pick = randomPick();
    Reply reply;
    std::string why;
    try {
        reply = handler_->handle(in, this->connection(), &why);
    } catch (const std::exception& e) {  // no database connection for this worker
        why = e.what();
        reply = Reply{500, "application/json; charset=utf-8", R"({"error":{"code":500,"message":"internal error"}})", {}};
    }
    // The cause goes to the server's error output; after an exception the client gets just the
    // fixed text above.
    if (!why.empty()) std::cerr << "mindi-server: store error: " << why << "\n";
    MHD_Response* response = nullptr;
    if (reply.shared) {
        // The response holds its own reference to the shared bytes until it is sent.
        auto* hold = new std::shared_ptr<const std::string>(reply.shared);
        response = MHD_create_response_from_buffer_with_free_callback_cls(
            reply.shared->size(), const_cast<char*>(reply.shared->data()),
            [](void* cls) { delete static_cast<std::shared_ptr<const std::string>*>(cls); }, hold);
        // The free callback runs only for a response that was created, so on failure the extra
        // reference is released here.
        if (response == nullptr) delete hold;
    } else {
        // Copied because reply is local and is gone before the library sends the bytes.
        response = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
    }
    if (response == nullptr) return false;
    if (!reply.contentType.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : reply.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    // The body may not have been read, so its bytes must not be taken for the start of another
    // request.
    if (hasBody) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, unsigned(reply.status), response);
    // Drops this function's reference; a queued response keeps its own until it has been sent.
    MHD_destroy_response(response);
    ex.status = reply.status;
    return queued == MHD_YES;
}

void Callbacks::onConnection(void* cls, MHD_Connection* connection, void** context,
                             MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<HttpServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        self->guard_->opened(connection, context);
    } else {
        self->guard_->closed(context);
    }
}

void Callbacks::onCompleted(void* cls, MHD_Connection* connection, void** state, MHD_RequestTerminationCode) {
    auto* self = static_cast<HttpServer*>(cls);
    // Done before the null test, so the guard hears of the end even when there is no Exchange.
    self->guard_->requestDone(connection);
    auto* ex = static_cast<HttpServer::Exchange*>(*state);
    if (ex == nullptr) return;
    *state = nullptr;
    if (ex->table) self->tables_->completed(ex->table);
    LogView view = logView(ex->method, ex->target);
    if (ex->method.empty()) view.method = "-";  // the request ended before its head was read
    const std::int64_t micros = nowMicros() - ex->started;
    const std::string when = utcNow();
    char line[256];
    const int n = std::snprintf(line, sizeof line, "%s %.*s %.*s %.*s %s %.3fms\n", when.c_str(), int(view.method.size()),
                                view.method.data(), int(view.path.size()), view.path.data(), int(view.command.size()),
                                view.command.data(), ex->status > 0 ? std::to_string(ex->status).c_str() : "-",
                                double(micros) / 1000.0);
    // snprintf returns the length the full line would have had. For 300 it stored 255 characters
    // and a null, so min(300, 255) keeps the copy inside the buffer.
    if (n > 0) self->log_.write(std::string(line, std::size_t(std::min(n, int(sizeof line) - 1))));
    delete ex;
}

}  // namespace server
