// mindi-server: the game's reference server for table profiles and the graph it logs in with.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>

#include "server/admin.h"
#include "server/http_server.h"
#include "server/options.h"
#include "server/store.h"
#include "server/table_store.h"

// Runs the requested one-off jobs in a fixed order, then serves if a port was given. Exits with 2
// for bad options, 1 for an error or a stop during the jobs, and 0 otherwise.
int main(int argc, char** argv) {
    auto parsed = server::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const std::string* why = std::get_if<std::string>(&parsed)) {
        std::cerr << "mindi-server: " << *why << "\n" << server::kUsage;
        return 2;
    }
    const server::Options& o = std::get<server::Options>(parsed);
    if (o.help) {
        std::cout << server::kUsage;
        return 0;
    }
    // The jobs below stop on these, rolling back; serving waits for them further down.
    server::watchStopSignals();
    // Without this, writing to a socket or pipe closed at the other end would end the process
    // instead of returning an error.
    std::signal(SIGPIPE, SIG_IGN);

    std::FILE* log = nullptr;
    try {
        {
            // Lives in an inner block, so this connection is closed before serving begins.
            std::unique_ptr<server::Connection> db = server::connect(o.db);
            db->createSchema();
            server::openTableStore(o.db)->createSchema();
            if (!o.importDir.empty()) {
                const int added = server::importSeed(*db, o.importDir);
                std::cerr << "mindi-server: imported " << added << " profiles\n";
            }
            if (o.generate > 0) {
                server::generateProfiles(*db, o.generate);
                std::cerr << "mindi-server: generated " << o.generate << " profiles\n";
            }
            if (o.accountName) {
                const server::NewAccount account = server::addAccount(*db, *o.accountName, o.accountPicture);
                // Account lines go to standard output and progress messages to standard error, so
                // a script can capture the former alone.
                std::cout << server::accountLine(account) << std::endl;
            }
            if (o.rotateToken) std::cout << server::accountLine(server::rotateToken(*db, *o.rotateToken)) << std::endl;
            if (o.revokeAccount) {
                server::revokeAccount(*db, *o.revokeAccount);
                std::cerr << "mindi-server: revoked the account of profile " << *o.revokeAccount << "\n";
            }
        }
        // Tests whether a port was given, not its value, so port 0 still starts the server.
        if (!o.port) return 0;
        if (server::stopRequested()) return 1;

        // The workers inherit this mask, so the signals reach only the wait below.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGTERM);
        sigaddset(&stopSignals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

        server::ServeOptions serve;
        serve.db = o.db;
        serve.bind = o.bind;
        serve.port = *o.port;
        serve.publicUrl = o.publicUrl;
        serve.threads = o.threads;
        // Widened before multiplying: 30000 days make 2592000000 seconds, more than a 32-bit int
        // holds.
        serve.tokenLifetimeSeconds = std::int64_t(o.tokenLifetimeDays) * 86400;
        serve.maxConnections = o.maxConnections;
        serve.requestTimeoutMs = o.requestTimeout * 1000;
        serve.node = o.node;
        if (!o.tlsCert.empty()) {
            serve.tlsCert = server::readFile(o.tlsCert, 1 << 20);
            serve.tlsKey = server::readFile(o.tlsKey, 1 << 20);
        }
        if (!o.logFile.empty()) {
            log = std::fopen(o.logFile.c_str(), "a");
            if (log == nullptr) throw std::runtime_error("cannot open the log " + o.logFile);
        } else {
            log = stderr;
        }
        serve.log = log;
        // Declared inside the try block, so it is destroyed, with its last log flush, before the
        // file is closed below.
        server::HttpServer http(std::move(serve));
        http.start();
        std::cout << "listening on " << http.url() << std::endl;
        int signal = 0;
        // Blocks this thread until SIGTERM or SIGINT arrives, while the daemon's own threads
        // answer requests. sigwait() needs both signals blocked, as done above.
        sigwait(&stopSignals, &signal);
        http.stop();
    } catch (const std::exception& e) {
        std::cerr << "mindi-server: " << e.what() << "\n";
        return 1;
    }
    // Only a file opened here is closed; stderr belongs to the process.
    if (log != nullptr && log != stderr) std::fclose(log);
    return 0;
}
