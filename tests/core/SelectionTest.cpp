/*
 * Tests how a model and a field are chosen to suit each other. showItem decides whether one list
 * entry is acceptable, getNext and getPrev step through a list by the same kinds, and
 * getProperLandscape and getProperModel move the context's current index when the present pair
 * does not fit. Most tests are tables over small hand-made lists. Context::boolTest1 and the two
 * PurchaseMenu start values are class-wide, so SelectionTest restores them after each test.
 */
#include "core/Context.h"
#include "core/ContextFixture.h"
#include "core/GameItem.h"
#include "model/ModelControl.h"
#include "menus/PurchaseMenu.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rcsim::Context;
using rcsim::GameItem;
using rcsim::GameItemList;
using rcsim::ModelControl;
using rcsim::PurchaseMenu;

namespace {

// The value of a flag that the item's parameters do not give. It is distinct from 0, which says
// that the field is unsuitable.
constexpr float kMissing = GameItem::P_ERR;
constexpr int heli = ModelControl::M_HELI;
constexpr int plane = ModelControl::M_PLANE;
constexpr int boat = ModelControl::M_BOAT;
constexpr int car = ModelControl::M_CAR;

struct Flags {
    float boat, heli, plane, car;
};

// Only the four suitability flags and showState affect the choice here. A shown value of 0 hides
// the field.
std::shared_ptr<GameItem> field(Flags flags, float shown = 1) {
    auto item = std::make_shared<GameItem>();
    item->landBoatFlag = flags.boat;
    item->landHeliFlag = flags.heli;
    item->landPlaneFlag = flags.plane;
    item->landCarFlag = flags.car;
    item->showState = shown;
    item->type = 2;
    return item;
}

std::shared_ptr<GameItem> model(int kind, float shown = 1) {
    auto item = std::make_shared<GameItem>();
    item->mType = kind;
    item->showState = shown;
    return item;
}

GameItemList models(const std::vector<int>& kinds) {
    GameItemList items;
    for (int kind : kinds) items.push_back(model(kind));
    return items;
}

/// Resets the class-wide selection state the tests change.
class SelectionTest : public ::testing::Test {
protected:
    // GoogleTest creates and destroys a fixture object for each test, so this also runs after a
    // failed assertion and no relaxed mode leaks into the next test.
    ~SelectionTest() override {
        Context::boolTest1 = false;
        PurchaseMenu::modelTypeStart = 0;
        PurchaseMenu::landTypeStart = 0;
    }
    rcsim::test::ContextFixture fixture;
};

// The third argument, 1, selects the field list, and the fourth the wanted sort: 1 general, 2
// helicopter only, 3 water, 4 cars, 5 any. A boat or car flag takes a field out of the general and
// helicopter lists, whatever its other flags say.
TEST_F(SelectionTest, FieldKindsFollowTheSuitabilityFlags) {
    struct Row {
        Flags flags;
        bool general, heliField, boatField, carField, anyKind;
    };
    const std::vector<Row> rows = {
        {{0, 1, 1, 0}, true, false, false, false, true},  // planes and helicopters
        {{0, 1, 0, 0}, false, true, false, false, true},  // helicopters only
        {{1, 0, 0, 0}, false, false, true, false, true},  // water
        {{0, 0, 0, 1}, false, false, false, true, true},  // cars
        {{1, 1, 1, 1}, false, false, true, true, true},   // every flag: only the boat and car lists
        {{kMissing, kMissing, kMissing, kMissing}, true, false, false, false, true},  // no flags: general
        {{0, 0, 0, 0}, true, false, false, false, true},
    };
    for (const Row& row : rows) {
        const GameItemList items{field(row.flags)};
        SCOPED_TRACE(testing::Message() << "flags boat " << row.flags.boat << " heli " << row.flags.heli << " plane "
                                        << row.flags.plane << " car " << row.flags.car);
        EXPECT_EQ(Context::showItem(items, 0, 1, 1), row.general);
        EXPECT_EQ(Context::showItem(items, 0, 1, 2), row.heliField);
        EXPECT_EQ(Context::showItem(items, 0, 1, 3), row.boatField);
        EXPECT_EQ(Context::showItem(items, 0, 1, 4), row.carField);
        EXPECT_EQ(Context::showItem(items, 0, 1, 5), row.anyKind);
    }
}

// List type 0 compares the model's kind with the wanted one, while type 7 makes no comparison.
// Being shown and having an index inside the list are required in both modes.
TEST_F(SelectionTest, OnlyShownItemsPassAndTheRelaxedModeLetsEveryShownItemThrough) {
    const GameItemList items{model(heli), model(plane, 0), field({1, 0, 0, 0})};
    EXPECT_TRUE(Context::showItem(items, 0, 0, heli));
    EXPECT_FALSE(Context::showItem(items, 0, 0, plane));
    EXPECT_FALSE(Context::showItem(items, 1, 0, plane)) << "hidden";
    EXPECT_TRUE(Context::showItem(items, 2, 7, 0)) << "another list type takes every shown item";
    EXPECT_FALSE(Context::showItem(items, 3, 7, 0)) << "past the end";
    EXPECT_FALSE(Context::showItem(items, -1, 7, 0));
    // From here on the kind no longer matters: a helicopter passes as a plane and a water field as
    // a general one.
    Context::boolTest1 = true;
    EXPECT_TRUE(Context::showItem(items, 0, 0, plane));
    EXPECT_TRUE(Context::showItem(items, 2, 1, 1));
    EXPECT_FALSE(Context::showItem(items, 1, 0, plane)) << "hidden stays hidden";
}

// From plane 1, getNext passes boat 2 and stops at 3, while getPrev passes 0, wraps to 4 and also
// stops at 3. A full round ends at the starting item, so the only boat is its own neighbour in
// both directions.
TEST_F(SelectionTest, SteppingWrapsAndKeepsTheCurrentItemWhenNothingMatches) {
    //                             0      1      2     3      4
    const GameItemList items = models({heli, plane, boat, plane, heli});
    struct Row {
        int cur;
        int kind;
        int next, prev;
    };
    const std::vector<Row> rows = {
        {1, plane, 3, 3},  {3, plane, 1, 1},
        {0, heli, 4, 4},   {-1, heli, 0, 4},  // -1: the first accepted index forwards, the last one backwards
        {0, plane, 1, 3},                     // getPrev from 0 starts at the last index
        {2, boat, 2, 2},                      // the only one of its kind
        {2, car, 2, 2},                       // nothing matches: the current item stays
        {-1, car, -1, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Context::getNext(items, row.cur, 0, row.kind), row.next) << "next from " << row.cur;
        EXPECT_EQ(Context::getPrev(items, row.cur, 0, row.kind), row.prev) << "prev from " << row.cur;
    }
    const GameItemList empty;
    // For an empty list the index comes back unchanged even though 3 is out of range, so callers
    // can't take the result as a valid index.
    EXPECT_EQ(Context::getNext(empty, 3, 0, plane), 3);
    EXPECT_EQ(Context::getPrev(empty, 3, 0, plane), 3);
}

// landTypeStart is set along with the field and uses the same numbering as the field sorts: 1
// general, 2 helicopter only, 3 water, 4 cars, 5 any. It follows the field finally chosen, so a
// helicopter gives 2 on field 0 but 1 on field 1.
TEST_F(SelectionTest, TheFieldFollowsTheModel) {
    // Fields:               0 heli only        1 general          2 water            3 cars
    const GameItemList fields{field({0, 1, 0, 0}), field({0, 1, 1, 0}), field({1, 0, 0, 0}), field({0, 0, 0, 1})};
    struct Row {
        int kind;
        int curLandscape;
        int expected;
        int landTypeStart;
    };
    const std::vector<Row> rows = {
        {heli, 0, 0, 2},   // a helicopter keeps its helicopter field
        {heli, 1, 1, 1},   // or a general field
        {heli, 2, 1, 1},   // not water: the first general field
        {plane, 0, 1, 1},  // planes need a general field
        {plane, 1, 1, 1}, {boat, 1, 2, 3}, {car, 2, 3, 4}, {ModelControl::M_TRANS, 3, 3, 5},  // convertible: any field
    };
    for (const Row& row : rows) {
        // The list and both indices are set again for each row, because the call overwrites
        // curLandscape.
        fixture->landItems = fields;
        fixture->modelItems = {model(row.kind)};
        fixture->curModel = 0;
        fixture->curLandscape = row.curLandscape;
        fixture->getProperLandscape();
        EXPECT_EQ(fixture->curLandscape, row.expected) << "kind " << row.kind << " from " << row.curLandscape;
        EXPECT_EQ(PurchaseMenu::landTypeStart, row.landTypeStart) << "kind " << row.kind;
    }
}

// The reverse direction: the field stays and the model changes. The flags are tried in an order,
// so a field with all four set goes to the car at index 3, although the current helicopter is
// allowed there too.
TEST_F(SelectionTest, TheModelFollowsTheField) {
    //                                  0     1      2     3
    const GameItemList kinds = models({heli, plane, boat, car});
    struct Row {
        Flags flags;
        int curModel;
        int expected;
    };
    // A field that takes planes prefers them when it has to replace a model: boat 2 gives way to
    // plane 1, not to helicopter 0. A field without known flags counts as general in showItem, yet
    // here it moves plane 1 to helicopter 0.
    const std::vector<Row> rows = {
        {{1, 1, 1, 1}, 0, 3},                              // car flag first
        {{1, 0, 0, 0}, 1, 2},                              // boats
        {{0, 1, 0, 0}, 1, 0},                              // helicopters only
        {{0, 1, 1, 0}, 0, 0},                              // planes' field keeps a helicopter
        {{0, 1, 1, 0}, 2, 1},                              // and replaces a boat with the first plane
        {{kMissing, kMissing, kMissing, kMissing}, 1, 0},  // boat flag unknown: helicopters
        {{0, 0, 0, 1}, 3, 3},                              // the current car stays
    };
    for (const Row& row : rows) {
        fixture->modelItems = kinds;
        fixture->landItems = {field(row.flags)};
        fixture->curLandscape = 0;
        fixture->curModel = row.curModel;
        fixture->getProperModel();
        EXPECT_EQ(fixture->curModel, row.expected) << "from model " << row.curModel;
    }
}

// Two equal entries are used with index 1 current, so a search that fell back to the first entry
// would show up as 0.
TEST_F(SelectionTest, WithoutASuitableItemTheCurrentOnesStay) {
    fixture->modelItems = models({heli, heli});
    fixture->landItems = {field({1, 0, 0, 0}), field({1, 0, 0, 0})};
    fixture->curModel = 1;
    fixture->curLandscape = 1;
    fixture->getProperLandscape();  // no field for a helicopter
    EXPECT_EQ(fixture->curLandscape, 1);
    fixture->getProperModel();  // no boat
    EXPECT_EQ(fixture->curModel, 1);
}

// A boat on a general field would normally be moved to the water field at index 1. With boolTest1
// set the unsuitable field 0 is kept.
TEST_F(SelectionTest, TheRelaxedModeLeavesTheChoicesAlone) {
    fixture->modelItems = models({boat});
    fixture->landItems = {field({0, 1, 1, 0}), field({1, 0, 0, 0})};
    fixture->curLandscape = 0;
    Context::boolTest1 = true;
    fixture->getProperLandscape();
    EXPECT_EQ(fixture->curLandscape, 0);
}

TEST_F(SelectionTest, ItemsOutsideTheListsAreNone) {
    fixture->modelItems = models({heli, plane});
    EXPECT_EQ(fixture->getModelGameItem(1), fixture->modelItems[1]);
    EXPECT_EQ(fixture->getModelGameItem(2), nullptr);
    EXPECT_EQ(fixture->getModelGameItem(-1), nullptr);
    // The field list was never filled, so even index 0 lies outside it and the answer is null.
    EXPECT_EQ(fixture->getLandGameItem(0), nullptr) << "no field list";
    // Only two models exist, so index 7 has no item. The call must return without touching the
    // index or reading past the list.
    fixture->curModel = 7;
    fixture->getProperLandscape();  // a stale index is no failure
    EXPECT_EQ(fixture->curModel, 7);
}

// Names run from the root down, joined by hyphens, and end in a number. That number counts the
// calls on this context, not the uses of one name: the second call gives 2 although "Field" was
// not asked for before. The order of the two checks therefore matters.
TEST_F(SelectionTest, FullNamesJoinTheAncestorsAndCountUp) {
    pf::Node& root = fixture.engine().createNode("Field");
    pf::Node& group = fixture.engine().createNode("Trees", &root);
    pf::Node& leaf = fixture.engine().createNode("Oak", &group);
    EXPECT_EQ(fixture->getFullName(leaf), "Field-Trees-Oak1");
    EXPECT_EQ(fixture->getFullName(root), "Field2");
}

}  // namespace
