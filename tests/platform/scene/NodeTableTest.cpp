/*
 * Checks how a name-to-node table is filled and what it answers once a node is gone. One test
 * builds the table in a single pass over a small tree that holds a duplicate name and an inactive
 * branch; the other adds entries by hand, destroys a node and looks it up again. The engine
 * creates the nodes, so it is declared before the tables that refer to them.
 */
#include "platform/scene/NodeTable.h"

#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <string>

namespace pf = rcsim::platform;

TEST(NodeTable, OnePassEntersTheWholeTreeAndTheFirstOfEachNameWins) {
    // Model ─┬─ Wing ── Aileron
    //        ├─ Tail (inactive) ── Aileron   (a second "Aileron": depth-first, the wing's comes first)
    //        └─ Gear
    pf::Engine engine;
    pf::Node& model = engine.createNode("Model");
    pf::Node& wing = engine.createNode("Wing", &model);
    pf::Node& wingAileron = engine.createNode("Aileron", &wing);
    pf::Node& tail = engine.createNode("Tail", &model);
    engine.createNode("Aileron", &tail);
    pf::Node& gear = engine.createNode("Gear", &model);
    tail.setActive(false);
    // Another model with the same names must not be found.
    pf::Node& other = engine.createNode("Other");
    engine.createNode("Gear", &other);

    const pf::NodeTable table = pf::NodeTable::of(model);
    struct Row {
        const char* name;
        pf::Node* expected;
    };
    const std::vector<Row> rows = {
        {"Model", &model},                           // the root is entered too
        {"Aileron", &wingAileron}, {"Tail", &tail},  // inactive nodes too
        {"Gear", &gear},                             // this tree's, not the other model's
        {"Wing", &wing},           {"Rudder", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(table.find(row.name), row.expected);
        EXPECT_EQ(table.contains(row.name), row.expected != nullptr);
    }
    // Six nodes hang under this root, yet the two named "Aileron" share one entry, which leaves
    // five.
    EXPECT_EQ(table.size(), 5u);
}

TEST(NodeTable, AddKeepsTheFirstEntryAndDestroyedNodesReadNull) {
    pf::Engine engine;
    pf::Node& first = engine.createNode("flap_rot");
    pf::Node& second = engine.createNode("flap_rot");
    pf::NodeTable table;
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(table.add(first));
    EXPECT_FALSE(table.add(second));
    EXPECT_TRUE(table.add("alias", second));
    EXPECT_EQ(table.find("flap_rot"), &first);
    EXPECT_EQ(table.find("alias"), &second);

    // Destroying a node doesn't remove its name: contains() still answers true, while find() gives
    // null and the handle tests false. A caller that needs a live node must therefore check the
    // result of find().
    engine.destroyImmediate(first);
    EXPECT_TRUE(table.contains("flap_rot"));
    EXPECT_EQ(table.find("flap_rot"), nullptr);
    EXPECT_FALSE(table.handle("flap_rot"));
    table.clear();
    EXPECT_EQ(table.size(), 0u);
}
