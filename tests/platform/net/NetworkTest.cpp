/*
 * Feeds hand-written interface lists to the classification, so the outcome does not depend on the
 * machine's own network.
 */
#include "platform/net/Network.h"

#include <gtest/gtest.h>

namespace pf = rcsim::platform;

TEST(Network, ReachableOnlyThroughAnInterfaceThatIsUpAndNotLoopback) {
    struct Row {
        const char* what;
        std::vector<pf::NetworkInterface> interfaces;
        pf::Reachability expected;
    };
    // The first flag of an interface means up, the second loopback. Only {"wlan0", true, false}
    // satisfies both conditions; eth0 is no loopback but is down.
    const std::vector<Row> rows = {
        // nothing listed
        {"none", {}, pf::Reachability::NotReachable},
        // loopback alone does not reach anything
        {"loopback", {{"lo", true, true}}, pf::Reachability::NotReachable},
        // cable unplugged / interface down
        {"down", {{"lo", true, true}, {"eth0", false, false}}, pf::Reachability::NotReachable},
        // one working interface is enough
        {"wifi", {{"lo", true, true}, {"eth0", false, false}, {"wlan0", true, false}}, pf::Reachability::ViaLocalArea},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(pf::Network::classify(row.interfaces), row.expected);
    }
}
