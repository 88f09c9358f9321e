#pragma once
// How the network can be reached. On the desktop there is no carrier: any
// non-loopback interface that is up and running with an IPv4 or IPv6 address
// means the local area network.

#include <span>
#include <string>
#include <vector>

namespace rcsim::platform {

enum class Reachability { NotReachable, ViaLocalArea, ViaCarrier };

/// One address of an interface as the system lists it.
struct NetworkInterface {
    std::string name;
    bool up = false;  ///< administratively up and running
    bool loopback = false;
};

class Network {
public:
    static Reachability reachability();
    static Reachability classify(std::span<const NetworkInterface> interfaces);

private:
    /// The interfaces with an IP address; empty with a log line when they cannot be listed.
    static std::vector<NetworkInterface> interfaces();
};

}  // namespace rcsim::platform
