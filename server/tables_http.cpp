/*
 * Answers /tables requests for libmicrohttpd, which calls onRequest several times for one request:
 * with the headers, with each piece of body, and when the body is complete. The slot carries the
 * state from call to call; the full request then goes through parseRoute and dispatch to the hub.
 * An events request without news is suspended instead of answered: wake stores the answer and
 * resumes the connection, and the next onRequest call queues it. Between start and stop a ticker
 * thread drives the hub's deadlines.
 */
#include "server/tables_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <microhttpd.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>

#include "server/request.h"

namespace server::friends {

void HttpRequest::suspend() {
    suspended = true;
    MHD_suspend_connection(connection);
}

void HttpRequest::wake(Answer a) {
    {
        // The scope ends the lock before the resume, because the mutex is part of the object that
        // may be freed right after it.
        std::lock_guard lock(mutex);
        answer = std::move(a);
    }
    // Last: once resumed, another thread may finish the request and free this.
    MHD_resume_connection(connection);
}

namespace {

Answer error(int status, std::string message) {
    return {status, errorBody(Rejection{status, std::move(message)}), ""};
}

// The numeric address without its port; an unknown address or another socket family gives an empty
// string.
std::string clientAddress(MHD_Connection* c) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) return "";
    char text[INET6_ADDRSTRLEN] = "";
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    } else if (a->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
    }
    return text;
}

// A missing header or another scheme gives "", the same as bringing no token, while a malformed
// token gives "-". Scheme and digits are matched by exact case, so 32 characters with an "A" among
// them give "-".
std::string bearer(MHD_Connection* c) {
    const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION);
    if (v == nullptr) return "";
    std::string_view s(v);
    constexpr std::string_view prefix = "Bearer ";
    if (s.substr(0, prefix.size()) != prefix) return "";
    s.remove_prefix(prefix.size());
    // A token is 32 lower-case hex digits; anything else sits at no table.
    if (s.size() != 32) return "-";
    for (char ch : s)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return "-";
    return std::string(s);
}

// False when no reply could be queued; onRequest then returns MHD_NO, on which libmicrohttpd
// closes the connection.
bool queue(MHD_Connection* connection, const Answer& a, bool close) {
    // Copied because the Answer belongs to the caller and may be gone before the reply has been
    // sent.
    MHD_Response* response = MHD_create_response_from_buffer(a.body.size(), const_cast<char*>(a.body.data()),
                                                              MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return false;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/json; charset=utf-8");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    if (!a.location.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_LOCATION, a.location.c_str());
    if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, unsigned(a.status), response);
    // Gives up only this function's reference; a queued response keeps its own until it is sent.
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

struct Route {
    std::string code;   // "" for POST /tables
    std::string action; // "", "seats", "start", "moves", "events", "leave"
    // Set on every valid events route, which dispatch relies on when it dereferences it; empty on
    // the others.
    std::optional<std::int64_t> after;
    bool valid = false;
};

// Expects a target that isTablesTarget accepts: a path other than "/tables" then starts with
// "/tables/", so that prefix is cut unchecked. For example, "/tables/K7M2QX/events?after=12" gives
// code K7M2QX, action events and after 12.
Route parseRoute(std::string_view target) {
    Route r;
    const std::size_t q = target.find('?');
    std::string_view path = target.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    if (path == "/tables") {
        r.valid = query.empty();
        return r;
    }
    path.remove_prefix(std::strlen("/tables/"));
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return r;
    r.code = std::string(path.substr(0, slash));
    r.action = std::string(path.substr(slash + 1));
    if (r.action == "events") {
        constexpr std::string_view key = "after=";
        if (query.empty()) {
            r.after = 0;
        } else if (query.substr(0, key.size()) == key) {
            const std::string_view digits = query.substr(key.size());
            std::int64_t v = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            // The whole value must be one number: "12x" stops early, "-1" is negative and a value
            // past 64 bits sets ec, so each leaves the route invalid.
            if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || v < 0) return r;
            r.after = v;
        } else {
            return r;
        }
        r.valid = true;
        return r;
    }
    // An empty action, as in "/tables/K7M2QX/", is not in this list, so in dispatch an empty
    // action can only mean create.
    r.valid = query.empty() && (r.action == "seats" || r.action == "start" || r.action == "moves" || r.action == "leave");
    return r;
}

}  // namespace

bool isTablesTarget(std::string_view target) {
    constexpr std::string_view prefix = "/tables";
    if (target.substr(0, prefix.size()) != prefix) return false;
    // The next character is checked so that a longer word such as "/tablesets" does not match.
    return target.size() == prefix.size() || target[prefix.size()] == '/' || target[prefix.size()] == '?';
}

TablesHttp::TablesHttp(HubOptions options) : hub_(std::move(options)) {}

TablesHttp::~TablesHttp() { stop(); }

void TablesHttp::start() {
    // Runs before the thread exists, so if it throws, no ticker has been started.
    hub_.start();
    ticker_ = std::thread([this] {
        std::unique_lock lock(tickerMutex_);
        while (!tickerWake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; })) {
            // Unlocked during the tick so that stop can set stopping_ without waiting for the
            // hub's work.
            lock.unlock();
            hub_.tick();
            lock.lock();
        }
    });
}

void TablesHttp::stop() {
    {
        std::lock_guard lock(tickerMutex_);
        // The destructor calls stop again after an explicit call; the second one ends here.
        if (stopping_) return;
        stopping_ = true;
    }
    tickerWake_.notify_all();
    if (ticker_.joinable()) ticker_.join();
    // Comes after the join, so no tick from the ticker overlaps or follows the shutdown.
    hub_.shutdown();
}

Answer TablesHttp::dispatch(MHD_Connection* connection, std::string_view method, std::string_view target,
                            HttpRequest& request, bool& suspended) {
    const Route route = parseRoute(target);
    if (!route.valid) return error(404, "no such path");
    const bool get = route.action == "events";
    if (method != (get ? "GET" : "POST")) return error(405, std::string("use ") + (get ? "GET" : "POST"));
    Caller caller{clientAddress(connection), bearer(connection)};
    if (route.action.empty()) return hub_.create(caller, request.body);
    if (route.action == "seats") return hub_.join(caller, route.code, request.body);
    if (route.action == "start") return hub_.startTable(caller, route.code);
    if (route.action == "moves") return hub_.move(caller, route.code, request.body);
    if (route.action == "leave") return hub_.leave(caller, route.code);
    // The hub suspends the request under the table's lock, before anyone may wake it.
    std::optional<Answer> now = hub_.events(caller, route.code, *route.after, &request);
    if (now) return *now;
    // This is the caller's local, not the request's field: the request may already be woken and
    // freed, so nothing touches it from here on.
    suspended = true;
    return {};
}

int TablesHttp::onRequest(MHD_Connection* connection, std::string_view method, std::string_view target,
                          const char* uploadData, std::size_t* uploadSize, std::unique_ptr<HttpRequest>& slot,
                          int& status) {
    if (!slot) {
        slot = std::make_unique<HttpRequest>();
        slot->connection = connection;
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        std::uint64_t declared = 0;
        if (length != nullptr) {
            const std::string_view s(length);
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), declared);
            // A length that does not parse or overflows counts as too large. Without the header
            // declared stays 0, and the limit is applied as the body arrives.
            if (ec != std::errc() || end != s.data() + s.size()) declared = kMaxBody + 1;
        }
        if (declared > kMaxBody) {
            const Answer a = error(413, "the request body is larger than 4 KiB");
            status = a.status;
            // Makes later calls drop any body and keeps the request from reaching dispatch.
            slot->started = true;
            return queue(connection, a, true) ? MHD_YES : MHD_NO;
        }
        return MHD_YES;
    }
    HttpRequest& r = *slot;
    if (*uploadSize > 0) {
        if (!r.started) {
            // Checked before appending: with 4000 bytes held, a piece of 96 fits and one of 97
            // sets tooBig. The refusal is then sent once the upload has ended.
            if (r.body.size() + *uploadSize > kMaxBody) {
                r.tooBig = true;
            } else {
                r.body.append(uploadData, *uploadSize);
            }
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    if (r.started) {
        // Woken: the hub left the answer.
        std::optional<Answer> a;
        {
            std::lock_guard lock(r.mutex);
            a = std::move(r.answer);
            r.answer.reset();
        }
        if (!a) return MHD_YES;
        status = a->status;
        return queue(connection, *a, false) ? MHD_YES : MHD_NO;
    }
    // Set before dispatch, since a suspended request may be woken at once and its next call must
    // take the branch above.
    r.started = true;
    if (r.tooBig) {
        const Answer a = error(413, "the request body is larger than 4 KiB");
        status = a.status;
        return queue(connection, a, true) ? MHD_YES : MHD_NO;
    }
    bool suspended = false;
    Answer a = dispatch(connection, method, target, r, suspended);
    if (suspended) return MHD_YES;
    status = a.status;
    return queue(connection, a, false) ? MHD_YES : MHD_NO;
}

void TablesHttp::completed(std::unique_ptr<HttpRequest>& slot) {
    if (!slot) return;
    // Cancelled before it is freed, because the hub may still hold this pointer as a waiter.
    hub_.cancel(slot.get());
    slot.reset();
}

}  // namespace server::friends
