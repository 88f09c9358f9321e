/*
 * Checks how a GameItem turns its text lines into a parameter table and how values, flags and
 * autopilot settings are drawn from it. Most tests fill paramLines and call loadParams through
 * itemWith, then ask the getters, which fall back to a default when a key or value is unusable.
 * The autopilot tests that store settings need a ContextFixture, because the item reads and writes
 * them through the preferences of the current context, under a key made from its product id.
 */
#include "core/GameItem.h"

#include "core/ContextFixture.h"
#include "platform/io/Preferences.h"

#include <gtest/gtest.h>

#include <map>

using rcsim::GameItem;
using rcsim::TextLines;

namespace {

constexpr float P_ERR = GameItem::P_ERR;
constexpr int kAbsentType = -99999;  // whole-number part of P_ERR

// Loads the table at once; tests that are about loading on first use fill paramLines themselves
// instead.
GameItem itemWith(TextLines lines) {
    GameItem item;
    item.paramLines = std::move(lines);
    item.loadParams();
    return item;
}

// Copies the table into an ordered map so that it can be compared with a literal one whatever
// order paramsHT keeps its keys in.
std::map<std::string, std::vector<std::string>> sorted(const GameItem& item) {
    return {item.paramsHT.begin(), item.paramsHT.end()};
}

// Each line is a key followed by values parted by spaces: "  span   1  2 " gives the key "span"
// with "1" and "2". Position matters, since an empty line ends the reading for good while a line
// that cannot be used is merely passed over.
TEST(GameItem, FlatReaderRules) {
    using Table = std::map<std::string, std::vector<std::string>>;
    struct Row {
        TextLines lines;
        Table expected;
        const char* why;
    };
    const std::vector<Row> rows = {
        {{"mass 2", "", "wing 3"}, {{"mass", {"2"}}}, "reading stops at the first empty line"},
        {{"mass 2", "   ", "wing 3"}, {{"mass", {"2"}}}, "a blank line is empty once trimmed"},
        {{"mass 2", "mass 3"}, {{"mass", {"2"}}}, "the first line of a key wins"},
        {{"mass 2 // heavy"}, {{"mass", {"2"}}}, "a trailing remark is cut"},
        {{"// mass 2", "wing 3"}, {{"wing", {"3"}}}, "a remark line is skipped"},
        {{"mass", "wing 3"}, {{"wing", {"3"}}}, "a line of one word is skipped"},
        {{"mass\t2", "wing 3"}, {{"wing", {"3"}}}, "a tab does not separate"},
        {{"  span   1  2 "}, {{"span", {"1", "2"}}}, "runs of spaces split once"},
        {{"Mass 1", "mass 2"}, {{"Mass", {"1"}}, {"mass", {"2"}}}, "keys are case-sensitive"},
        {{"", "mass 2"}, {}, "an empty first line gives an empty table"},
    };
    for (const Row& row : rows) EXPECT_EQ(sorted(itemWith(row.lines)), row.expected) << row.why;
}

// An index past the end gives the last value: "three" has indices 0 to 2, so index 5 reads 3. The
// short forms use index 0 and the default P_ERR. A number that overflows, such as 1e999, counts as
// unusable just like a word.
TEST(GameItem, NumericGettersClampTheIndexAndFallBackToTheDefault) {
    GameItem item = itemWith({"three 1 2 3", "word abc", "huge 1e999", "signed +2.5", "nan nan"});
    EXPECT_EQ(item.getParamNum(0, "three", 5), 3);
    EXPECT_EQ(item.getParamNum("three", 1), 2);
    EXPECT_EQ(item.getParamNum("signed"), 2.5f);
    EXPECT_EQ(item.getParamNum("absent"), P_ERR);
    EXPECT_EQ(item.getParamNum(7, "word", 0), 7);  // not a number
    EXPECT_EQ(item.getParamNum(7, "huge", 0), 7);  // not finite
    EXPECT_EQ(item.getParamNum(7, "nan", 0), 7);   // not finite
}

TEST(GameItem, NumericGetterBuildsTheTableOnFirstUse) {
    GameItem item;
    item.paramLines = TextLines{"mass 2"};
    EXPECT_EQ(item.getParamNum("mass"), 2);
    EXPECT_TRUE(item.paramsLoaded);
}

// Values are taken three at a time and an index too large means the last complete triple, so of
// seven values the seventh is ignored. One bad number spoils its triple, and the fallback is
// returned whole, not mixed with the good parts.
TEST(GameItem, VectorGetterReadsWholeTriples) {
    GameItem item = itemWith({"six 1 2 3 4 5 6", "two 1 2", "bad 1 x 3", "seven 1 2 3 4 5 6 7"});
    const pf::Vec3 fallback(9, 9, 9);
    EXPECT_EQ(item.getParamVect(fallback, "six", 7), pf::Vec3(4, 5, 6));
    EXPECT_EQ(item.getParamVect(fallback, "seven", 7), pf::Vec3(4, 5, 6));  // the last whole triple
    EXPECT_EQ(item.getParamVect(fallback, "six", 0), pf::Vec3(1, 2, 3));
    EXPECT_EQ(item.getParamVect(fallback, "two", 0), fallback);
    EXPECT_EQ(item.getParamVect(fallback, "bad", 0), fallback);
    EXPECT_EQ(item.getParamVect(fallback, "absent", 0), fallback);
}

// Differs from the numeric getter: before loadParams it answers with the fallback, even though the
// line is already there. Once loaded, its index is clamped too, so 9 reads the second of two
// words.
TEST(GameItem, TextGetterNeverBuildsTheTable) {
    GameItem item;
    item.paramLines = TextLines{"name Cub Cruiser"};
    EXPECT_EQ(item.getParamVal("fallback", "name", 0), "fallback");
    EXPECT_FALSE(item.getParamVal("name"));
    item.loadParams();
    EXPECT_EQ(item.getParamVal("name"), "Cub");
    EXPECT_EQ(item.getParamVal("fallback", "name", 9), "Cruiser");
}

// The flags have a special case: four zeros are turned into four ones, but only if all four are
// present. With landCarFlag missing, the other three stay 0 and the missing one is P_ERR.
TEST(GameItem, SuitabilityFlagsAndKindsComeFromTheParameters) {
    struct Row {
        TextLines lines;
        float car, boat, plane, heli;
        int mType;
        const char* why;
    };
    const std::vector<Row> rows = {
        {{"landCarFlag 0", "landBoatFlag 0", "landPlaneFlag 0", "landHeliFlag 0"},
         1,
         1,
         1,
         1,
         kAbsentType,
         "all four 0 means every kind"},
        {{"landBoatFlag 0", "landPlaneFlag 0", "landHeliFlag 0"},
         P_ERR,
         0,
         0,
         0,
         kAbsentType,
         "an absent flag is P_ERR, not 0"},
        {{"modelType 1", "conentType 5"}, P_ERR, P_ERR, P_ERR, P_ERR, 2, "a model's kind follows modelType"},
        {{"modelType 4", "conentType 5"}, P_ERR, P_ERR, P_ERR, P_ERR, 5, "a drone keeps the content type"},
        {{"conentType 6.7"}, P_ERR, P_ERR, P_ERR, P_ERR, 6, "whole-number part of the content type"},
    };
    for (const Row& row : rows) {
        const GameItem item = itemWith(row.lines);
        EXPECT_EQ(item.landCarFlag, row.car) << row.why;
        EXPECT_EQ(item.landBoatFlag, row.boat) << row.why;
        EXPECT_EQ(item.landPlaneFlag, row.plane) << row.why;
        EXPECT_EQ(item.landHeliFlag, row.heli) << row.why;
        EXPECT_EQ(item.mType, row.mType) << row.why;
    }
}

// A second loadParams refreshes the table alone, so after such a change mType and the modelType
// parameter can disagree. Code that needs new kinds has to start from a new item.
TEST(GameItem, FlagsAreTakenOncePerItem) {
    GameItem item = itemWith({"modelType 1"});
    item.paramLines = TextLines{"modelType 0"};
    item.loadParams();
    EXPECT_EQ(item.getParamNum("modelType"), 0);  // the table is rebuilt...
    EXPECT_EQ(item.mType, 2);                     // ...the kinds are not
}

// With two items of the same id the earlier one in the list is returned. A null list is accepted
// and treated like one without a match.
TEST(GameItem, ItemByIdIsTheFirstMatchOrNull) {
    auto first = std::make_shared<GameItem>();
    first->productIdentifier = "p1";
    auto second = std::make_shared<GameItem>();
    second->productIdentifier = "p1";
    const rcsim::GameItemList items{first, second};
    EXPECT_EQ(GameItem::getItemById(&items, "p1"), first);
    EXPECT_EQ(GameItem::getItemById(&items, "p2"), nullptr);
    EXPECT_EQ(GameItem::getItemById(nullptr, "p1"), nullptr);
}

// With nothing stored yet, initAutoPilotValues picks values by model kind and writes them straight
// away as ten numbers in one text.
TEST(GameItem, FirstUseAutopilotSettingsAreStoredPerKind) {
    rcsim::test::ContextFixture fixture;
    struct Row {
        const char* id;
        TextLines params;
        std::string stored;
    };
    const std::vector<Row> rows = {
        {"plane", {"modelType 1"}, "0 0 1 0 0 0 50 100 0 0"},  // plane, level 1
        {"heli", {"modelType 0"}, "0 0 1 100 100 1 0 0 0 0"},  // helicopter, level 1
        {"boat", {"modelType 2"}, "0 0 0 0 0 0 0 0 0 0"},      // other kinds keep their values
    };
    for (const Row& row : rows) {
        GameItem item = itemWith(row.params);
        item.productIdentifier = row.id;
        item.initAutoPilotValues();
        // The default "-" can never equal a stored text, so a setting that was not written shows
        // up as a failure.
        EXPECT_EQ(fixture->preferences().getString(std::string("AutoPilot") + row.id, "-"), row.stored) << row.id;
    }
}

// Ten different numbers make a swapped pair visible in the round trip. They also differ from the
// first-use values of a plane, so overwriting them would be noticed.
TEST(GameItem, StoredAutopilotSettingsAreLoadedOnceAndNotRewritten) {
    rcsim::test::ContextFixture fixture;
    fixture->preferences().setString("AutoPilotplane", "1 0.5 2 3 4 5 6 7 8 9");
    GameItem item = itemWith({"modelType 1"});
    item.productIdentifier = "plane";
    item.initAutoPilotValues();
    EXPECT_EQ(item.autoPilotText(), "1 0.5 2 3 4 5 6 7 8 9");
    // Changed in memory only: a second load would replace it, which shows that the repeated call
    // leaves the item alone.
    item.apLevel = 3;
    item.initAutoPilotValues();  // once per run: nothing reloaded
    EXPECT_EQ(item.apLevel, 3);
    EXPECT_EQ(fixture->preferences().getString("AutoPilotplane", ""), "1 0.5 2 3 4 5 6 7 8 9");
}

// A text with too few numbers is rejected as a whole, so no setting is half replaced. With ten
// pieces the text is accepted, and a bad piece costs only its own value.
TEST(GameItem, StoredAutopilotTextMustHoldTenNumbers) {
    GameItem item;
    item.apLevel = 2;
    item.loadAutoPilotValues("1 2 3");
    EXPECT_EQ(item.apLevel, 2);
    item.loadAutoPilotValues("1 x 3 4 5 6 7 8 9 10");
    EXPECT_EQ(item.autoPilotText(), "1 0 3 4 5 6 7 8 9 10");  // a piece that does not parse gives 0
}

TEST(GameItem, SavedAutopilotSettingsSurviveAReload) {
    rcsim::test::ContextFixture fixture;
    GameItem item;
    item.productIdentifier = "p7";
    item.autoPilotOn = 1;
    item.planeHoverCoef = 0.25f;
    item.saveAutoPilotValues();
    // A second Preferences object reads the file afresh, which shows that saving reached the disk
    // and not just the fixture's copy in memory. In the text autoPilotOn comes first and
    // planeHoverCoef ninth.
    const pf::Preferences reloaded(fixture.dataDir() / "preferences.json");
    EXPECT_EQ(reloaded.getString("AutoPilotp7", ""), "1 0 0 0 0 0 0 0 0.25 0");
}

}  // namespace
