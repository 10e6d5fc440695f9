#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One plain-http GET that needs only the first bytes of its reply (the connection probe), done
// on a non-blocking socket so that the full transfer library is never loaded for it. The name
// is resolved on a worker thread; everything else advances in step(), on the caller's thread.
class PlainGet {
public:
    struct Target {
        std::string host;        // a name or an IPv4 address
        std::string port = "80";
        std::string hostHeader;  // host, with ":port" when one was given
        std::string pathQuery = "/";
    };
    // Only the simple forms: "http://host[:port][/path][?query]". Anything else (user info,
    // bracketed addresses, unusual characters) is left to the full client.
    static std::optional<Target> parse(const std::string& url);
    // Where a Location header leads from `base`: an absolute address, or empty when it names
    // nothing.
    static std::string resolveLocation(const std::string& base, const std::string& location);

    PlainGet(Target target, const std::vector<std::pair<std::string, std::string>>& headers, size_t enoughBytes);
    ~PlainGet();
    PlainGet(const PlainGet&) = delete;
    PlainGet& operator=(const PlainGet&) = delete;

    enum class Step { Running, Done, Redirect };
    // Advances as far as it can without waiting.
    Step step();
    // Waiting for the worker to resolve the name: nothing for step() to do until it has, which
    // it says through the lookup-done call.
    bool waitingOnLookup() const;
    // Called on the worker's thread when a name has been resolved (or found unresolvable), so
    // that a caller sleeping until then can wake; null for none.
    static void setLookupDone(void (*wake)());
    // A name the name service said does not exist fails at once for a few seconds after; this
    // forgets every such answer (tests).
    static void forgetMissingNames();

    // After Done: the reply's status (0 when none came), what arrived of its body (at most the
    // enough-bytes), and an error text when it failed before a whole reply or enough bytes.
    long status() const { return status_; }
    std::string& body() { return body_; }
    const std::string& error() const { return error_; }
    // After Redirect: the Location header as sent.
    const std::string& location() const { return location_; }

private:
    enum class State { Resolving, Connecting, Sending, Head, Body, Finished };
    struct Resolution;

    Step fail(std::string why);
    Step finishOk();
    bool startConnect();
    Step readHead();
    Step readBody();

    Target target_;
    std::string request_;
    size_t sent_ = 0;
    size_t enoughBytes_;
    State state_ = State::Resolving;
    std::shared_ptr<Resolution> resolution_;
    size_t nextAddress_ = 0;
    int fd_ = -1;
    std::string buf_;
    long status_ = 0;
    bool chunked_ = false;
    long long remaining_ = -1;  // body bytes still due by Content-Length (chunk bytes when chunked); -1: unknown
    bool inChunk_ = false;
    bool crlfDue_ = false;
    bool closed_ = false;
    std::string body_;
    std::string error_;
    std::string location_;
};

// localhost, ::1 or 127.x.y.z: an address on this machine.
bool isLoopbackHost(std::string_view host);

} // namespace engine
