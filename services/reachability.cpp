// The platform's own view of the network: is any interface other than loopback up and carrying
// an address? Nothing is sent; a connected network may still lead nowhere, which the
// connection probe finds out.
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/settings.h"
#include "services/constants_new.h"
#include "services/net_text.h"

namespace {

// Game and server on one machine: the loopback interface is all the network they need.
bool everyServiceLocal() {
    const auto& s = engine::Settings::current();
    return net::isLoopbackHost(net::hostOf(s.gameServerUrl)) && net::isLoopbackHost(net::hostOf(s.probeUrl)) &&
           net::isLoopbackHost(net::hostOf(s.graphEndpoint));
}

} // namespace

std::string ServerUrl::str() const { return engine::Settings::current().gameServerUrl + kScriptPath; }

bool platformNetworkReachable() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    const bool local = everyServiceLocal();
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        if ((a->ifa_flags & IFF_LOOPBACK) && !local) continue;
        const int family = a->ifa_addr->sa_family;
        up = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return up;
}
