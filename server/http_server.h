// mindi-server's HTTP side: libmicrohttpd with a pool of epoll threads, each with its own database
// connection, and one request-log line per request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/connection_guard.h"
#include "server/error_log.h"
#include "server/handler.h"
#include "server/store.h"
#include "server/tables_http.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace server {

struct ServeOptions {
    std::string db;
    std::string bind = "127.0.0.1";
    int port = 0;
    std::string publicUrl;  // "" = the listening URL
    int threads = 0;        // 0 = one per core
    std::string tlsCert;    // PEM contents; both or neither
    std::string tlsKey;
    std::FILE* log = nullptr;  // request log; nullptr = none
    std::int64_t tokenLifetimeSeconds = 0;  // 0: tokens never expire
    int maxConnections = 0;    // 0 = what the descriptor limit allows, at most 4000
    int requestTimeoutMs = 10'000;  // for a whole request head, and again for a body
    std::string node;          // this node's name among several on one PostgreSQL ("" alone)
};

bool isLoopback(const std::string& address);

class RequestLog {
public:
    explicit RequestLog(std::FILE* out) : out_(out) {}
    void write(const std::string& line);
    // One line for a request refused before it reached a handler.
    void refused(int status);
    void flush();

private:
    std::FILE* out_;
    std::mutex mutex_;
    std::int64_t lastFlush_ = 0;
};

class HttpServer {
public:
    explicit HttpServer(ServeOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void start();  // throws std::runtime_error
    void stop();
    int port() const { return port_; }
    std::string url() const;  // where it listens

private:
    struct Exchange;
    friend struct Callbacks;
    bool respond(MHD_Connection* connection, Exchange& ex, bool hasBody);
    Connection& connection();

    ServeOptions options_;
    std::unique_ptr<Handler> handler_;
    std::unique_ptr<friends::TablesHttp> tables_;
    RequestLog log_;
    ErrorLog errors_;
    std::unique_ptr<ConnectionGuard> guard_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    std::uint64_t generation_;
    std::mutex connectionsMutex_;
    std::vector<std::unique_ptr<Connection>> connections_;
    // Pushes buffered log lines out once a second while the server idles.
    std::mutex flusherMutex_;
    std::condition_variable flusherWake_;
    bool stopping_ = false;
    std::thread flusher_;
};

}  // namespace server
