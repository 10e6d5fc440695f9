#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpResult {
    // The whole response arrived with a 2xx status.
    bool ok = false;
    // HTTP status of the (last, after redirects) response; 0 when none arrived.
    long status = 0;
    // What arrived, also for error statuses and cut-off transfers.
    std::string body;
    size_t bytesReceived = 0;
    // The reply went over the request's body limit (the body holds what came before).
    bool tooLarge = false;
    // Empty when ok. Never contains the address, which may carry tokens.
    std::string error;
};

// What one request asks beyond its address.
struct HttpRequestOptions {
    // Extra header lines ("Authorization", "Bearer ..."): sent, never logged. A name or value
    // with a line break fails the request.
    std::vector<std::pair<std::string, std::string>> headers;
    // A longer reply fails: a larger Content-Length before anything is read, more bytes
    // while reading. 0 means Http::kMaxBodyBytes.
    size_t maxBodyBytes = 0;
    // When positive, the reply is done once this many body bytes have arrived (or it ends
    // sooner): for requests that need an answer, not a body. The rest is never read.
    size_t enoughBytes = 0;
};

// Asynchronous GET. Transfers advance and complete inside poll(), which the engine calls once
// per frame on the main thread, so callbacks run there and never inside get().
class Http {
public:
    using Callback = std::function<void(const HttpResult&)>;

    static constexpr double kDefaultTimeoutSeconds = 10.0;
    // Larger replies fail rather than fill memory (unless a request sets its own limit).
    static constexpr size_t kMaxBodyBytes = size_t{32} * 1024 * 1024;
    // The connection probe: any first bytes of a reply show the network leads somewhere.
    static constexpr size_t kProbeBytes = 512;
    static HttpRequestOptions probeOptions() { return {{}, 0, kProbeBytes}; }

    static Http& instance();

    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Only http and https addresses are fetched; anything else fails in the next poll. An https
    // request is never redirected to plain http, and a plain one only to this machine.
    // With an owner, the callback is dropped (and the transfer abandoned) once the owner has
    // expired. `done` may be empty: the request is sent and the reply ignored.
    void get(const std::string& url, Callback done, std::weak_ptr<const void> owner = {});
    void get(const std::string& url, const HttpRequestOptions& options, Callback done,
             std::weak_ptr<const void> owner = {});
    void poll();
    // Requests whose callback has not yet run or been dropped.
    size_t inFlight() const { return requests_.size(); }
    // Every request in flight is a probe waiting for its name to be resolved: there is nothing to
    // poll until the resolver says so (PlainGet::setLookupDone).
    bool onlyWaitingOnLookups() const;
    // Abandons every request; none of their callbacks runs, not even one already due in this poll.
    void cancelAll();

    // Applies to requests started afterwards; a request still running when it runs out ends
    // failed. Values that are not positive are ignored.
    void setTimeoutSeconds(double seconds);
    double timeoutSeconds() const { return timeoutSeconds_; }

private:
    struct Request;

    void finish(Request& request);
    void abandon(Request& request);
    bool ensureQueue();
    // Null when the transfer is under way, else why it could not start.
    const char* startTransfer(Request& request, const std::string& url);
    bool advancePlain(Request& request);
    bool followRedirect(Request& request);

    void* multi_ = nullptr;
    bool queueFailed_ = false;
    std::vector<std::unique_ptr<Request>> requests_;
    double timeoutSeconds_ = kDefaultTimeoutSeconds;
    uint64_t generation_ = 0;
    bool polling_ = false;
};

} // namespace engine
