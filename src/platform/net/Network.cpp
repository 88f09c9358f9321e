/*
 * Judges reachability from the system's interface list: interfaces() collects the entries with an
 * IP address and classify() reduces them to one answer. Nothing is sent, so a positive answer does
 * not prove that a host responds.
 */
#include "platform/net/Network.h"

#include "platform/io/Log.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rcsim::platform {

Reachability Network::reachability() {
    return classify(interfaces());
}

// Depends on its argument alone. An empty list, also the result of a failed listing, gives
// NotReachable.
Reachability Network::classify(std::span<const NetworkInterface> interfaces) {
    const bool anyUp = std::any_of(interfaces.begin(), interfaces.end(),
                                   [](const NetworkInterface& entry) { return entry.up && !entry.loopback; });
    return anyUp ? Reachability::ViaLocalArea : Reachability::NotReachable;
}

std::vector<NetworkInterface> Network::interfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        Log::warning(std::string("network: cannot list interfaces: ") + std::strerror(errno));
        return {};
    }
    std::vector<NetworkInterface> result;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An entry may have no address, so this test must precede reading sa_family.
        if (entry->ifa_addr == nullptr) continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = entry->ifa_flags;
        // The name is copied into a string because freeifaddrs() releases the original. An
        // interface with several addresses appears once for each.
        result.push_back({entry->ifa_name != nullptr ? entry->ifa_name : "", (flags & IFF_UP) && (flags & IFF_RUNNING),
                          (flags & IFF_LOOPBACK) != 0});
    }
    ::freeifaddrs(list);
    return result;
}

}  // namespace rcsim::platform
