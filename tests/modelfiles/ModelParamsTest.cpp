/*
 * Feeds parameter lines to ModelParams and checks how they are sorted into sections, keys and
 * values and how the getters read them back. Records are found by section type and name, and each
 * holds its values under a key. Several tests go through parsed(), which loads one set of lines
 * into a new object. Others load twice to layer one set over another, bind records to scene nodes,
 * or read a fixture file and text resources.
 */
#include "modelfiles/ModelParams.h"

#include "modelfiles/PartData.h"

#include "support/TempDir.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcsim {
namespace {

ModelParams parsed(const std::vector<std::string>& lines) {
    ModelParams params;
    // Zero is the success result. EXPECT is used because ASSERT contains a plain return, which
    // does not compile in a function that returns a value.
    EXPECT_EQ(params.loadParams(lines), 0.0f);
    return params;
}

TEST(ModelParams, TokenAndSectionRules) {
    const ModelParams params = parsed({
        "$Template1",  // outside any section: ignored
        "#begin params",
        "  mass 1.5  // kilograms",  // trailing comment cut, blanks trimmed
        "// mass 9",                 // comment line
        "tabbed\t7",                 // one token (tab is no separator): dropped
        "twoBlanks  3",              // runs of blanks are one separator
        "lonely",                    // fewer than two tokens: dropped
        "#end",                      // "#end" alone does not close
        "still 1", "#end params",
        "after 1",                    // outside again
        "#begin liftsurface.Wing.L",  // the name keeps its second dot
        "area 0.3",
        "#begin liftsurface.Wing.L",  // opened again: keys accumulate
        "span 1.2",
        "area 0.4",  // same key: the later line wins
    });
    // A "#begin params" line has no dot, so its record is filed with "params" as both type and
    // name.
    const ParamsRecord* main = params.getComponentPR("params", "params");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getParamNum("mass", 0), 1.5f);
    // One value shows that the comment was cut before the line was split; otherwise the slashes
    // and the word after them would count as two more.
    EXPECT_EQ(main->values("mass")->size(), 1u);
    EXPECT_EQ(main->values("tabbed\t7"), nullptr);
    EXPECT_EQ(main->getParamNum("twoBlanks", 0), 3.0f);
    EXPECT_EQ(main->values("lonely"), nullptr);
    EXPECT_EQ(main->getParamNum("still", 0), 1.0f);
    EXPECT_EQ(main->values("after"), nullptr);

    const ParamsRecord* wing = params.getComponentPR("liftsurface", "Wing.L");
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(wing->getParamNum("area", 0), 0.4f);
    EXPECT_EQ(wing->getParamNum("span", 0), 1.2f);
    // Types come in order of first appearance, and reopening a section does not list it again.
    EXPECT_EQ(params.getComponentTypes(), (std::vector<std::string>{"params", "liftsurface"}));
    EXPECT_EQ(params.getComponentNames("liftsurface"), (std::vector<std::string>{"Wing.L"}));
    // An unknown type gives no list at all, which callers can tell apart from an empty one.
    EXPECT_EQ(params.getComponentNames("servo"), std::nullopt);
}

TEST(ModelParams, BadSectionIsReportedOnceAndSkippedToTheNextBegin) {
    pf::LogCapture log;
    const ModelParams params = parsed({
        "#begin liftsurface",  // no dot
        "area 1",
        "span 2",
        "#begin .x",  // starts with a dot
        "area 3",
        "#begin servo.s1",
        "rate 4",
    });
    // The message quotes the line after the faulty begin, not the begin line itself. The "span 2"
    // line adds no report of its own, so two bad sections make two messages in total.
    EXPECT_EQ(log.count("bad begin statement:area 1"), 1);
    EXPECT_EQ(log.count("bad begin statement:area 3"), 1);
    EXPECT_EQ(log.count("bad begin statement:"), 2);
    EXPECT_EQ(params.getComponentTypes(), (std::vector<std::string>{"servo"}));
    EXPECT_EQ(params.getParamNum("servo", "s1", "rate"), 4.0f);
}

TEST(ModelParams, NumberedKeysCountPerSectionWithoutGaps) {
    const ModelParams params = parsed({
        "#begin params",
        "breakPart a",
        "breakPart b",
        "#begin propeller.front",
        "breakPart p",
        "#begin params",
        "breakPart c",
        "breakPart7 explicit",  // written with its number: stored as written
        "material m0 body",
        "stdshader 0.1 0.2 1 1 1 1 body",
    });
    // Reopening the section continues its count: a and b took 0 and 1, so c takes 2, while the
    // propeller's line started at 0 in its own section.
    const ParamsRecord* main = params.getComponentPR("params", "params");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getParamVal("breakPart0", 0), "a");
    EXPECT_EQ(main->getParamVal("breakPart1", 0), "b");
    EXPECT_EQ(main->getParamVal("breakPart2", 0), "c");  // no gap left by the propeller's line
    EXPECT_EQ(main->getParamVal("breakPart7", 0), "explicit");
    EXPECT_EQ(main->getParamVal("material0", 0), "m0");
    // The line has seven values after its key, so index 6 is the last one, the word body.
    EXPECT_EQ(main->getParamVal("stdshader0", 6), "body");
    EXPECT_EQ(params.getParamVal("propeller", "front", "breakPart0"), "p");

    // The consumers read from 0 up to the first missing number: all three lines are found.
    int found = 0;
    while (main->values("breakPart" + std::to_string(found)) != nullptr) ++found;
    // Reading stops at the missing breakPart3, so the explicitly numbered breakPart7 beyond the
    // gap is not reached.
    EXPECT_EQ(found, 3);
}

TEST(ModelParams, LaterLayerReplacesTheFirstNumberedLines) {
    ModelParams params;
    ASSERT_EQ(params.loadParams(std::vector<std::string>{"#begin params", "breakPart t0", "breakPart t1",
                                                         "breakPart t2", "breakPart t3", "breakPart t4"}),
              0.0f);
    // Numbering starts from 0 again with each load. The two new lines therefore take breakPart0
    // and breakPart1 and replace t0 and t1, while t2 to t4 stay in place.
    ASSERT_EQ(params.loadParams(std::vector<std::string>{"#begin params", "breakPart own0", "breakPart own1"}), 0.0f);
    const ParamsRecord* main = params.getComponentPR("params", "params");
    EXPECT_EQ(main->getParamVal("breakPart0", 0), "own0");
    EXPECT_EQ(main->getParamVal("breakPart1", 0), "own1");
    EXPECT_EQ(main->getParamVal("breakPart2", 0), "t2");
    EXPECT_EQ(main->getParamVal("breakPart4", 0), "t4");
}

TEST(ModelParams, SectionGettersClampTheIndex) {
    const ModelParams params = parsed({"#begin params", "v 1 2 3 4 5 6", "n 1 x"});
    EXPECT_EQ(params.getParamNum("params", "params", "v", 9), 6.0f);  // beyond the last: the last
    // The value exists but is the text x, so the numeric getter reports an error instead of a
    // number.
    EXPECT_EQ(params.getParamNum("params", "params", "n", 1), ModelParams::P_ERR);
    // Only the upper end is clamped; a negative index is an error.
    EXPECT_EQ(params.getParamNum("params", "params", "v", -1), ModelParams::P_ERR);
    EXPECT_EQ(params.getParamNum("servo", "x", "v"), ModelParams::P_ERR);
    EXPECT_EQ(params.getParamVal("params", "params", "v", 9), "6");
    EXPECT_EQ(params.getParamVal("params", "params", "absent"), std::nullopt);
    // Three values must fit from the starting index. With six values the last start that leaves
    // room is index 3, whose value is 4, and that is the x expected here.
    const pf::Vec3 triple = params.getParamVect("params", "params", "v", 4);
    EXPECT_EQ(triple.x, 4.0f);
    EXPECT_EQ(params.getParamVect("servo", "x", "v").x, ModelParams::P_ERR);  // absent section: vErr
    EXPECT_EQ(params.getComponentHT("params", "params")->size(), 2u);
    EXPECT_EQ(params.getComponentHT("params", "nope"), nullptr);
}

TEST(ModelParams, EmptyInputIsSuccess) {
    ModelParams params;
    EXPECT_EQ(params.loadParams({}), 0.0f);
    // Empty input creates no section, not even the main "params" one.
    EXPECT_TRUE(params.getComponentTypes().empty());
}

TEST(ModelParams, BindsRecordsToRotationNodes) {
    pf::Engine engine;
    // The two nodes share a name but go into separate tables, so the test can tell which table
    // each binding came from.
    pf::Node& bodyRot = engine.createNode("aileron_rot");
    pf::Node& flightRot = engine.createNode("aileron_rot");
    ModelParams params = parsed({"#begin liftsurface.aileron", "area 1", "#begin servo.s", "rate 1"});
    params.bHT.add(bodyRot);
    params.fHT.add(flightRot);
    // Both tables have to be filled before this call, which looks up the section name with "_rot"
    // appended: aileron finds aileron_rot.
    params.loadGONodes();
    const ParamsRecord* wing = params.getComponentPR("liftsurface", "aileron");
    EXPECT_EQ(wing->bObj.get(), &bodyRot);
    EXPECT_EQ(wing->fObj.get(), &flightRot);
    // Nothing was registered that could fill this one, so it stays null. The servo below stays
    // unbound as well, since no node is called s_rot.
    EXPECT_EQ(wing->cObj.get(), nullptr);
    EXPECT_EQ(params.getComponentPR("servo", "s")->bObj.get(), nullptr);
}

TEST(ModelParams, ReadsTheTrainerFixture) {
    const auto lines =
        pf::FileIO::readLines(test::sourceRoot().string() + "/tests/fixtures/modelfiles/trainer/params.txt");
    // Must stop the test on failure, because the optional is dereferenced just below.
    ASSERT_TRUE(lines.has_value());
    ModelParams params;
    ASSERT_EQ(params.loadParams(*lines), 0.0f);
    EXPECT_EQ(params.getParamNum("params", "params", "modeltype"), 1.0f);
    EXPECT_EQ(params.getComponentTypes(), (std::vector<std::string>{"params", "liftsurface", "servo"}));
    const ParamsRecord* main = params.getComponentPR("params", "params");
    PartData tail;
    tail.loadData("breakPart1", *main);
    EXPECT_EQ(tail.partName, "tail");
    EXPECT_EQ(tail.partNum, 2.0f);
    EXPECT_EQ(main->getParamVal("material0", 2), "*");
    const pf::Vec3 pos = params.getComponentPR("liftsurface", "aileron")->getParamVect(ParamsRecord::vErr, "pos", 1);
    EXPECT_EQ(pos.x, 1.0f);
}

TEST(ModelParams, ReadsShippedTextResources) {
    // Declared before the engine, so it is destroyed after it and the folder outlasts the module
    // that reads from it.
    test::TempDir dir;
    dir.write("models/models.txt", "models/Trainer\n\nmodels/Heli\n");
    dir.write("empty.txt", "");
    pf::Engine engine;
    auto& resources = engine.addModule<pf::Resources>(dir.path());
    // Resources are named relative to the root folder and without the .txt ending. A blank line is
    // kept as an empty string, while the final line break adds no extra entry.
    EXPECT_EQ(ModelParams::readResourceText(resources, "models/models"),
              (std::vector<std::string>{"models/Trainer", "", "models/Heli"}));
    // An empty resource gives the same answer as a missing one, so callers cannot tell the two
    // apart.
    EXPECT_EQ(ModelParams::readResourceText(resources, "empty"), std::nullopt);
    EXPECT_EQ(ModelParams::readResourceText(resources, "missing"), std::nullopt);
}

}  // namespace
}  // namespace rcsim
