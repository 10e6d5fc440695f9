#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/log.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

void ensureCurlGlobal() {
    // Once per process; never cleaned up, other libraries may share the TLS state.
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK) Log::write(std::string("Http: curl start-up failed: ") + curl_easy_strerror(rc));
}

bool isWebAddress(const std::string& url) {
    if (url.find('\0') != std::string::npos) return false;
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    bool ok = false;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme) {
            const std::string s = scheme;
            ok = s == "http" || s == "https";
        }
        curl_free(scheme);
    }
    curl_url_cleanup(parsed);
    return ok;
}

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

struct Http::Request {
    CURL* easy = nullptr;
    Callback done;
    std::weak_ptr<const void> owner;
    bool owned = false;
    double timeoutSeconds = kDefaultTimeoutSeconds;
    Clock::time_point deadline;
    bool finished = false;
    bool tooLarge = false;
    bool enough = false;
    size_t maxBodyBytes = kMaxBodyBytes;
    size_t enoughBytes = 0;
    curl_slist* headers = nullptr;
    HttpResult result;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Request() { curl_slist_free_all(headers); }
    bool ownerGone() const { return owned && owner.expired(); }

    static size_t write(char* data, size_t size, size_t count, void* self) {
        auto* request = static_cast<Request*>(self);
        const size_t n = size * count;
        std::string& body = request->result.body;
        if (request->enoughBytes > 0) {
            body.append(data, std::min(n, request->enoughBytes - body.size()));
            if (body.size() < request->enoughBytes) return n;
            request->enough = true;
            return 0;  // ends the transfer: the rest is never read
        }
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
    ensureCurlGlobal();
    multi_ = curl_multi_init();
    if (multi_) {
        // Probes go out every frame in the lobby: reuse connections and queue the excess.
        curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
        curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, 16L);
    } else {
        Log::write("Http: cannot create the transfer queue; every request will fail");
    }
}

Http::~Http() {
    cancelAll();
    if (multi_) curl_multi_cleanup(multi_);
}

void Http::setTimeoutSeconds(double seconds) {
    if (seconds > 0.0 && std::isfinite(seconds)) timeoutSeconds_ = seconds;
}

void Http::get(const std::string& url, Callback done, std::weak_ptr<const void> owner) {
    get(url, HttpRequestOptions{}, std::move(done), std::move(owner));
}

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

    auto failNow = [&](const char* why) {
        request->result.error = why;
        request->finished = true;
        requests_.push_back(std::move(request));
    };
    if (!isWebAddress(url)) return failNow("unsupported address (only http and https are fetched)");
    for (const auto& [name, value] : options.headers) {
        const auto breaks = [](const std::string& t) { return t.find_first_of("\r\n", 0) != std::string::npos || t.find('\0') != std::string::npos; };
        if (name.empty() || breaks(name) || breaks(value) || name.find(':') != std::string::npos)
            return failNow("malformed request header");
    }
    if (!multi_) return failNow("no transfer queue");

    CURL* easy = curl_easy_init();
    if (!easy) return failNow("cannot create a transfer");
    Request* r = request.get();
    r->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, r);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, r);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorText);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request must not be led to plain http, where its headers would travel in clear.
    const bool secure = url.size() > 6 && (url.compare(0, 6, "https:") == 0 || url.compare(0, 6, "HTTPS:") == 0);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(timeoutSeconds_ * 1000.0)));
    // A declared length past the limit fails before any of the body is read.
    if (r->enoughBytes == 0)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->maxBodyBytes));
    for (const auto& [name, value] : options.headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* grown = curl_slist_append(r->headers, line.c_str());
        if (!grown) {
            curl_easy_cleanup(easy);
            r->easy = nullptr;
            return failNow("cannot build the request headers");
        }
        r->headers = grown;
    }
    if (r->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, r->headers);
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        r->easy = nullptr;
        return failNow("cannot queue the transfer");
    }
    requests_.push_back(std::move(request));
}

void Http::finish(Request& request) {
    CURL* easy = request.easy;
    if (easy) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        request.easy = nullptr;
    }
    curl_slist_free_all(request.headers);
    request.headers = nullptr;
    request.result.bytesReceived = request.result.body.size();
    request.finished = true;
}

void Http::abandon(Request& request) {
    request.done = nullptr;
    finish(request);
}

void Http::poll() {
    if (polling_) return;
    polling_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{polling_};

    if (multi_ && !requests_.empty()) {
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Request* request = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
            if (!request) continue;
            const CURLcode rc = msg->data.result;
            HttpResult& result = request->result;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &result.status);
            if (rc == CURLE_OK || request->enough) {
                result.ok = result.status >= 200 && result.status < 300;
                if (!result.ok) result.error = "HTTP " + std::to_string(result.status);
            } else if (rc == CURLE_OPERATION_TIMEDOUT) {
                result.error = "timed out after " + secondsText(request->timeoutSeconds) + " s";
            } else if (request->tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
                result.tooLarge = true;
                result.error = "reply larger than " + std::to_string(request->maxBodyBytes) + " bytes";
            } else {
                result.error = request->errorText[0] ? request->errorText : curl_easy_strerror(rc);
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
            curl_easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &request->result.status);
            request->result.error = "timed out after " + secondsText(request->timeoutSeconds) + " s";
            finish(*request);
        }
    }

    std::vector<std::unique_ptr<Request>> due;
    auto firstDue = std::stable_partition(requests_.begin(), requests_.end(),
                                          [](const auto& r) { return !r->finished; });
    std::move(firstDue, requests_.end(), std::back_inserter(due));
    requests_.erase(firstDue, requests_.end());

    // Callbacks may start requests, drop owners or cancel everything: check before each.
    const uint64_t generation = generation_;
    for (auto& request : due) {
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
