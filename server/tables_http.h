// The friends' tables on libmicrohttpd: routes, bodies up to 4 KiB, bearer tokens, and events
// requests suspended (not parked on a thread) until their table has news or their wait is up.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "server/tables.h"

struct MHD_Connection;

namespace server::friends {

// One /tables request between libmicrohttpd's calls: its body as it comes, and the answer a
// suspended events request is woken with.
struct HttpRequest final : Waiter {
    MHD_Connection* connection = nullptr;
    std::string body;
    bool tooBig = false;
    bool started = false;
    bool suspended = false;
    std::mutex mutex;
    std::optional<Answer> answer;

    void suspend() override;
    void wake(Answer a) override;
};

// True for the targets the tables answer: /tables and what lies under it.
bool isTablesTarget(std::string_view target);

class TablesHttp {
public:
    explicit TablesHttp(HubOptions options);
    ~TablesHttp();
    TablesHttp(const TablesHttp&) = delete;
    TablesHttp& operator=(const TablesHttp&) = delete;

    void start();  // resumes the stored tables and starts the ticker
    // Wakes every waiting request and stops the ticker; call before the daemon stops.
    void stop();

    // libmicrohttpd's access handler for one /tables request; `slot` keeps its state between calls
    // and `status` gets the reply's status for the request log.
    int onRequest(MHD_Connection* connection, std::string_view method, std::string_view target,
                  const char* uploadData, std::size_t* uploadSize, std::unique_ptr<HttpRequest>& slot, int& status);
    // The request ended (answered or the client went away).
    void completed(std::unique_ptr<HttpRequest>& slot);

    Hub& hub() { return hub_; }

private:
    Answer dispatch(MHD_Connection* connection, std::string_view method, std::string_view target, HttpRequest& request,
                    bool& suspended);

    Hub hub_;
    std::mutex tickerMutex_;
    std::condition_variable tickerWake_;
    bool stopping_ = false;
    std::thread ticker_;
};

}  // namespace server::friends
