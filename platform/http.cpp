/*
 * Fetches web addresses without blocking, over two paths: a socket of its own for plain-http
 * requests that want only the first bytes, and libcurl, opened at run time, for the rest. get()
 * checks a request and files it in requests_; poll() steps both paths, settles the outcomes, then
 * takes finished requests off the list and runs their callbacks. A probe redirected to https moves
 * from the first path to the second and keeps its Request. The state has no locks, so calls on one
 * Http belong on one thread.
 */
#include "platform/http.h"

// Called through pointers from a library opened on first use: no type-checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/log.h"
#include "platform/plain_get.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// libcurl with its TLS, LDAP, Kerberos and SSH libraries is some eight MiB and thirty libraries
// mapped into the process, and offline play only ever probes the network over plain http: the
// library is opened on the first request that needs it.
struct CurlApi {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_free) free;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
};

// Null means that no library opened or that a symbol was absent, so a caller that gets a table can
// call any entry without checking it.
const CurlApi* loadCurl() {
    void* lib = nullptr;
    for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"})
        if ((lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) {
        Log::write("Http: the transfer library (libcurl) is missing; only plain-http probes work");
        return nullptr;
    }
    static CurlApi api;
    bool all = true;
    // Casts each symbol to the type of the slot it fills. One missing symbol turns `all` false for
    // good, so a half-filled table is not returned.
    auto bind = [&](auto& slot, const char* symbol) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(lib, symbol));
        all = all && slot;
    };
    bind(api.global_init, "curl_global_init");
    bind(api.easy_strerror, "curl_easy_strerror");
    bind(api.url, "curl_url");
    bind(api.url_set, "curl_url_set");
    bind(api.url_get, "curl_url_get");
    bind(api.url_cleanup, "curl_url_cleanup");
    bind(api.free, "curl_free");
    bind(api.slist_append, "curl_slist_append");
    bind(api.slist_free_all, "curl_slist_free_all");
    bind(api.multi_init, "curl_multi_init");
    bind(api.multi_setopt, "curl_multi_setopt");
    bind(api.multi_cleanup, "curl_multi_cleanup");
    bind(api.multi_add_handle, "curl_multi_add_handle");
    bind(api.multi_remove_handle, "curl_multi_remove_handle");
    bind(api.multi_perform, "curl_multi_perform");
    bind(api.multi_info_read, "curl_multi_info_read");
    bind(api.easy_init, "curl_easy_init");
    bind(api.easy_setopt, "curl_easy_setopt");
    bind(api.easy_getinfo, "curl_easy_getinfo");
    bind(api.easy_cleanup, "curl_easy_cleanup");
    if (!all) {
        Log::write("Http: the transfer library (libcurl) is too old; only plain-http probes work");
        return nullptr;
    }
    // Once per process; never cleaned up, other libraries may share the TLS state.
    const CURLcode rc = api.global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK) Log::write(std::string("Http: curl start-up failed: ") + api.easy_strerror(rc));
    return &api;
}

// The static keeps the first answer, a failure included: a missing library is neither searched for
// nor logged again. finish() and ~Request() use the pointer unchecked, because a handle or header
// list exists only after ensureQueue() has seen it non-null.
const CurlApi* curl() {
    static const CurlApi* api = loadCurl();
    return api;
}

// Unknown means there is no well-formed scheme before a "://". It is not yet a refusal in get(),
// which leaves such an address to isWebAddress().
enum class Scheme { Http, Https, Other, Unknown };

// The scheme of an address as written, without the full parser when the answer is plain.
Scheme schemeOf(const std::string& url) {
    const size_t sep = url.find("://");
    if (sep == std::string::npos || sep == 0) return Scheme::Unknown;
    std::string scheme = url.substr(0, sep);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return Scheme::Unknown;
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return Scheme::Unknown;
    return scheme == "http" ? Scheme::Http : scheme == "https" ? Scheme::Https : Scheme::Other;
}

// Lets curl's own parser judge the address. No flags are passed, so an address without a scheme is
// refused rather than given a guessed one.
bool isWebAddress(const CurlApi& c, const std::string& url) {
    if (url.find('\0') != std::string::npos) return false;
    CURLU* parsed = c.url();
    if (!parsed) return false;
    bool ok = false;
    if (c.url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        if (c.url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme) {
            const std::string s = scheme;
            ok = s == "http" || s == "https";
        }
        c.free(scheme);
    }
    c.url_cleanup(parsed);
    return ok;
}

// A proxy from the environment is the full client's business.
bool proxyConfigured() {
    for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

constexpr int kMaxRedirects = 10;

// Where a redirect may lead: https anywhere, plain http only to this machine, where nothing
// on the way can read or change it; and not endlessly. Counts the hop.
const char* refusedRedirect(int& redirects, const std::string& next) {
    // Counted before the test: with a limit of 10, the tenth hop passes and the eleventh is
    // refused.
    if (++redirects > kMaxRedirects) return "too many redirects";
    const Scheme scheme = schemeOf(next);
    if (scheme == Scheme::Https) return nullptr;
    if (scheme != Scheme::Http) return "redirected to an unsupported address";
    const auto target = PlainGet::parse(next);
    if (!target || !isLoopbackHost(target->host)) return "redirected to plain http beyond this machine";
    return nullptr;
}

// Tells a default weak_ptr from one whose object is already gone; both report expired(). The
// two-way owner_before() compares control blocks, and an expired pointer still has one. So a
// request made without an owner keeps its callback, and one whose owner died beforehand loses it.
bool hasOwner(const std::weak_ptr<const void>& owner) {
    const std::weak_ptr<const void> none;
    return owner.owner_before(none) || none.owner_before(owner);
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

} // namespace

// One request, from get() to its callback. It runs on `plain` or on `easy`, not both; with neither
// it is finished or changing over. It is held by unique_ptr, so its address stays put while the
// vector grows: curl keeps pointers to it and to errorText.
struct Http::Request {
    CURL* easy = nullptr;
    // A probe over plain http, on its own socket; `url` is where it now asks.
    std::unique_ptr<PlainGet> plain;
    std::string url;
    int redirects = 0;
    std::vector<std::pair<std::string, std::string>> headerLines;
    Callback done;
    std::weak_ptr<const void> owner;
    bool owned = false;
    double timeoutSeconds = kDefaultTimeoutSeconds;
    // Fixed once in get(): redirects use up the same time and do not extend it.
    Clock::time_point deadline;
    bool finished = false;
    bool tooLarge = false;
    // Set when write() cuts a transfer off on purpose, so that poll() can tell curl's write error
    // from a real failure.
    bool enough = false;
    size_t maxBodyBytes = kMaxBodyBytes;
    size_t enoughBytes = 0;
    curl_slist* headers = nullptr;
    HttpResult result;
    char errorText[CURL_ERROR_SIZE] = {};

    // Covers a request whose start failed in get() after its header list was built; finish() frees
    // and nulls the list otherwise.
    ~Request() {
        if (headers) curl()->slist_free_all(headers);
    }
    bool ownerGone() const { return owned && owner.expired(); }

    // curl's body callback. Returning fewer bytes than it was given makes curl end the transfer
    // with a write error, which is how both limits stop it.
    static size_t write(char* data, size_t size, size_t count, void* self) {
        auto* request = static_cast<Request*>(self);
        const size_t n = size * count;
        std::string& body = request->result.body;
        if (request->enoughBytes > 0) {
            // With enoughBytes 512 and two chunks of 300, the first is kept whole and the second
            // gives 212, then the transfer ends. The subtraction cannot wrap, since reaching the
            // count has already ended the transfer.
            body.append(data, std::min(n, request->enoughBytes - body.size()));
            if (body.size() < request->enoughBytes) return n;
            request->enough = true;
            return 0;  // ends the transfer: the rest is never read
        }
        // A body of exactly maxBodyBytes passes. The chunk that would cross the limit is dropped
        // whole.
        if (body.size() + n > request->maxBodyBytes) {
            request->tooLarge = true;
            return 0;
        }
        body.append(data, n);
        return n;
    }
};

Http& Http::instance() {
    static Http http;
    return http;
}

Http::Http() {
    Log::captured(); // the log outlives the process-wide client, which may log as it goes
}

// The easy handles have to leave the multi handle before it is cleaned up, so cancelAll() comes
// first.
Http::~Http() {
    cancelAll();
    if (multi_) curl()->multi_cleanup(multi_);
}

// Makes the multi handle on the first request that needs curl. A failure is remembered: later
// requests fail at once, without another attempt or log line.
bool Http::ensureQueue() {
    if (multi_) return true;
    if (queueFailed_) return false;
    const CurlApi* c = curl();
    multi_ = c ? c->multi_init() : nullptr;
    if (!multi_) {
        queueFailed_ = true;
        Log::warn("Http: cannot create the transfer queue; only plain-http probes work");
        return false;
    }
    // Requests may come every frame: reuse connections and queue the excess.
    c->multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    c->multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, 16L);
    return true;
}

void Http::setTimeoutSeconds(double seconds) {
    if (seconds > 0.0 && std::isfinite(seconds)) timeoutSeconds_ = seconds;
}

void Http::get(const std::string& url, Callback done, std::weak_ptr<const void> owner) {
    get(url, HttpRequestOptions{}, std::move(done), std::move(owner));
}

// Ends in one of three ways: failed on the spot, on the plain socket, or handed to curl. Each puts
// the request in requests_, so even a refusal is reported by a later poll().
void Http::get(const std::string& url, const HttpRequestOptions& options, Callback done,
               std::weak_ptr<const void> owner) {
    auto request = std::make_unique<Request>();
    request->maxBodyBytes = options.maxBodyBytes > 0 ? options.maxBodyBytes : kMaxBodyBytes;
    request->enoughBytes = options.enoughBytes;
    request->done = std::move(done);
    request->owned = hasOwner(owner);
    request->owner = std::move(owner);
    request->timeoutSeconds = timeoutSeconds_;
    request->deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(timeoutSeconds_));
    request->url = url;
    request->headerLines = options.headers;

    // Takes the request over, so nothing may use it afterwards and the callers return at once.
    auto failNow = [&](const char* why) {
        request->result.error = why;
        request->finished = true;
        requests_.push_back(std::move(request));
    };
    const Scheme scheme = url.find('\0') != std::string::npos ? Scheme::Other : schemeOf(url);
    if (scheme == Scheme::Other) return failNow("unsupported address (only http and https are fetched)");
    for (const auto& [name, value] : options.headers) {
        // A line break inside a name or value would start another header line, and a null would
        // cut the line short when passed as a C string. A colon in a name would move the split
        // between name and value.
        const auto breaks = [](const std::string& t) { return t.find_first_of("\r\n", 0) != std::string::npos || t.find('\0') != std::string::npos; };
        if (name.empty() || breaks(name) || breaks(value) || name.find(':') != std::string::npos)
            return failNow("malformed request header");
    }
    // A request that needs only the first bytes of a plain-http reply goes on its own socket.
    if (scheme == Scheme::Http && request->enoughBytes > 0 && !proxyConfigured()) {
        if (auto target = PlainGet::parse(url)) {
            request->plain = std::make_unique<PlainGet>(std::move(*target), request->headerLines, request->enoughBytes);
            requests_.push_back(std::move(request));
            return;
        }
    }
    if (const char* why = startTransfer(*request, url)) return failNow(why);
    requests_.push_back(std::move(request));
}

// On failure the handle is already cleaned up or was never made, and `easy` is null, so a caller
// only has to record the reason. Redirects come through here too and get the same checks.
const char* Http::startTransfer(Request& request, const std::string& url) {
    if (!ensureQueue()) return "no transfer queue";
    const CurlApi& c = *curl();
    if (!isWebAddress(c, url)) return "unsupported address (only http and https are fetched)";
    CURL* easy = c.easy_init();
    if (!easy) return "cannot create a transfer";
    Request* r = &request;
    r->easy = easy;
    c.easy_setopt(easy, CURLOPT_URL, url.c_str());
    c.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    c.easy_setopt(easy, CURLOPT_PRIVATE, r);
    c.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::write);
    c.easy_setopt(easy, CURLOPT_WRITEDATA, r);
    c.easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorText);
    c.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    c.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request is never led to plain http, where its headers would travel in clear, so
    // curl follows it on https alone. A plain one may be led to plain http only on this machine,
    // which curl cannot tell: its redirects are followed here (see poll).
    const bool secure = schemeOf(url) == Scheme::Https;
    c.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, secure ? 1L : 0L);
    // What is left of the shared allowance: after 3 hops followed here, curl may make 7.
    c.easy_setopt(easy, CURLOPT_MAXREDIRS, long(kMaxRedirects - r->redirects));
    c.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Time left until the original deadline, rounded up to whole milliseconds. The floor gives 1
    // ms even when the deadline has passed, because curl reads 0 as no timeout. With 10 s allowed
    // and 4 s used, curl gets about 6000.
    const double left = std::max(0.001, std::chrono::duration<double>(r->deadline - Clock::now()).count());
    c.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(left * 1000.0)));
    // A declared length past the limit fails before any of the body is read.
    if (r->enoughBytes == 0)
        c.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->maxBodyBytes));
    for (const auto& [name, value] : r->headerLines) {
        // "Name;" is curl's way of sending a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        // A failed append returns null and leaves the old list alone, so the result goes into
        // `grown` first; assigning it directly would lose the list.
        curl_slist* grown = c.slist_append(r->headers, line.c_str());
        if (!grown) {
            c.easy_cleanup(easy);
            r->easy = nullptr;
            return "cannot build the request headers";
        }
        r->headers = grown;
    }
    if (r->headers) c.easy_setopt(easy, CURLOPT_HTTPHEADER, r->headers);
    if (c.multi_add_handle(multi_, easy) != CURLM_OK) {
        c.easy_cleanup(easy);
        r->easy = nullptr;
        return "cannot queue the transfer";
    }
    return nullptr;
}

bool Http::onlyWaitingOnLookups() const {
    if (requests_.empty()) return false;
    // A request that failed in get() has no `plain`, so the answer is false and the poll() that
    // reports it is not held back.
    for (const auto& r : requests_)
        if (!r->plain || !r->plain->waitingOnLookup()) return false;
    return true;
}

// A plain probe's step: true once it has a result.
bool Http::advancePlain(Request& request) {
    PlainGet& plain = *request.plain;
    HttpResult& result = request.result;
    switch (plain.step()) {
    case PlainGet::Step::Running: return false;
    case PlainGet::Step::Done:
        result.status = plain.status();
        result.body = std::move(plain.body());
        if (!plain.error().empty()) {
            result.error = plain.error();
        } else {
            result.ok = result.status >= 200 && result.status < 300;
            if (!result.ok) result.error = "HTTP " + std::to_string(result.status);
        }
        return true;
    case PlainGet::Step::Redirect: break;
    }
    result.status = plain.status();
    const std::string next = PlainGet::resolveLocation(request.url, plain.location());
    request.plain.reset();
    if (const char* why = refusedRedirect(request.redirects, next)) {
        result.error = why;
        return true;
    }
    // Plain http here means this machine, since refusedRedirect() let no other through.
    if (schemeOf(next) == Scheme::Http) {
        if (auto target = PlainGet::parse(next)) {
            request.url = next;
            request.plain = std::make_unique<PlainGet>(std::move(*target), request.headerLines, request.enoughBytes);
            return false;
        }
    }
    // Led to https: the full client takes it from there.
    request.url = next;
    if (const char* why = startTransfer(request, next)) {
        result.error = why;
        return true;
    }
    return false;
}

// A plain transfer's redirect, if it has one: true while the request goes on at the new address.
bool Http::followRedirect(Request& request) {
    const CurlApi& c = *curl();
    // curl fills this when a redirect arrived that it did not follow itself. A 304 without a
    // location leaves it null and is reported by its status.
    char* location = nullptr;
    if (request.easy == nullptr ||
        c.easy_getinfo(request.easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || location == nullptr) {
        return false;
    }
    const std::string next = location;
    HttpResult& result = request.result;
    if (const char* why = refusedRedirect(request.redirects, next)) {
        result.error = why;
        return false;
    }
    c.multi_remove_handle(multi_, request.easy);
    c.easy_cleanup(request.easy);
    request.easy = nullptr;
    // startTransfer() appends to `headers`, so keeping the old list would send each line twice.
    if (request.headers) c.slist_free_all(request.headers);
    request.headers = nullptr;
    result.body.clear();
    request.enough = request.tooLarge = false;
    request.url = next;
    if (const char* why = startTransfer(request, next)) {
        result.error = why;
        // True is still returned below: the request is finished with its error, and poll() has
        // nothing left to settle.
        finish(request);
    }
    return true;
}

// Releases what the request holds and marks it. poll() removes it from requests_ later, so loops
// over that list can call this. A handle must leave the multi before its cleanup. Pointers are
// nulled, so a second call releases nothing twice.
void Http::finish(Request& request) {
    CURL* easy = request.easy;
    if (easy) {
        curl()->multi_remove_handle(multi_, easy);
        curl()->easy_cleanup(easy);
        request.easy = nullptr;
    }
    if (request.headers) curl()->slist_free_all(request.headers);
    request.headers = nullptr;
    request.plain.reset();
    request.result.bytesReceived = request.result.body.size();
    request.finished = true;
}

// With `done` cleared first, the request passes through poll()'s delivery without a call.
void Http::abandon(Request& request) {
    request.done = nullptr;
    finish(request);
}

void Http::poll() {
    if (polling_) return;
    polling_ = true;
    // Clears the flag on every way out, including a callback that throws.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{polling_};

    // Before curl's turn, so a probe led to https here is already queued for multi_perform()
    // below.
    for (auto& request : requests_)
        if (request->plain && !request->finished && advancePlain(*request)) finish(*request);

    if (multi_ && !requests_.empty()) {
        const CurlApi& c = *curl();
        int running = 0;
        c.multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = c.multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Request* request = nullptr;
            c.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
            if (!request) continue;
            // Copied now: removing the handle, in followRedirect() or finish(), invalidates `msg`.
            const CURLcode rc = msg->data.result;
            HttpResult& result = request->result;
            c.easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &result.status);
            if (rc == CURLE_OK && result.status >= 300 && result.status < 400 && followRedirect(*request)) continue;
            if (!result.error.empty()) {
                // a redirect refused above
            } else if (rc == CURLE_OK || request->enough) {
                // `enough` comes with a write error from curl, yet the answer is in: only the
                // status decides.
                result.ok = result.status >= 200 && result.status < 300;
                if (!result.ok) result.error = "HTTP " + std::to_string(result.status);
            } else if (rc == CURLE_OPERATION_TIMEDOUT) {
                result.error = "timed out after " + secondsText(request->timeoutSeconds) + " s";
            } else if (request->tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
                result.tooLarge = true;
                result.error = "reply larger than " + std::to_string(request->maxBodyBytes) + " bytes";
            } else {
                result.error = request->errorText[0] ? request->errorText : c.easy_strerror(rc);
            }
            finish(*request);
        }
    }

    // Our own deadline also covers transfers still queued behind the connection limits.
    const auto now = Clock::now();
    for (auto& request : requests_) {
        if (request->finished) continue;
        if (request->ownerGone()) {
            abandon(*request);
        } else if (now >= request->deadline) {
            if (request->easy) curl()->easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &request->result.status);
            else if (request->plain) request->result.status = request->plain->status();
            request->result.error = "timed out after " + secondsText(request->timeoutSeconds) + " s";
            finish(*request);
        }
    }

    std::vector<std::unique_ptr<Request>> due;
    // Stable, so callbacks run in the order the requests were filed. Finished ones move to `due`
    // because a callback may call get(), which adds to requests_.
    auto firstDue = std::stable_partition(requests_.begin(), requests_.end(),
                                          [](const auto& r) { return !r->finished; });
    std::move(firstDue, requests_.end(), std::back_inserter(due));
    requests_.erase(firstDue, requests_.end());

    // Callbacks may start requests, drop owners or cancel everything: check before each.
    const uint64_t generation = generation_;
    for (auto& request : due) {
        // cancelAll() cannot reach `due`; the changed generation_ is how it stops the remaining
        // callbacks.
        if (generation_ != generation) break;
        if (!request->done || request->ownerGone()) continue;
        request->done(request->result);
    }
}

void Http::cancelAll() {
    for (auto& request : requests_) abandon(*request);
    requests_.clear();
    ++generation_;
}

} // namespace engine
