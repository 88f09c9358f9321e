/*
 * Covers what radio parts share: their identity, reading the base keys in Start, finding the part
 * that controls them, and the wrapper around a physics step. A part learns its input name and type
 * from setters or its section, and findControllingPart then walks a list made by controlSources
 * and keeps a pointer to the part that matches both. The names must therefore be in place before
 * linking. The last tests check that a section is closed to look-ups during a step and open again
 * after it.
 */
#include "radio/SimPart.h"

#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "radio/SimMixer.h"
#include "radio/SimReceiver.h"
#include "radio/SimServo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

// Takes the lines by value, so moving the values out empties this copy and leaves the caller's
// table rows intact. A repeated key keeps its last values.
ParamsRecord recordWith(std::vector<std::pair<std::string, std::vector<std::string>>> lines) {
    ParamsRecord record;
    for (auto& [key, values] : lines) record.ht[key] = std::move(values);
    return record;
}

/// A part whose input names are set directly.
std::unique_ptr<SimPart> partFedBy(std::string inputName, std::string inputType) {
    // A servo stands for parts in general here. Its name "elev" and type "servo" come back in the
    // trace lines checked further down.
    auto part = std::make_unique<SimServo>("servo", "elev");
    part->setInputName(std::move(inputName));
    part->setInputType(std::move(inputType));
    return part;
}

TEST(SimPart, IdentityAndBaseChannels) {
    const SimPart generic;
    EXPECT_EQ(generic.name(), "generic_name");
    EXPECT_EQ(generic.type(), "generic_type");
    const SimReceiver rx("receiver", "rx1");
    EXPECT_EQ(rx.name(), "rx1");
    EXPECT_EQ(rx.type(), "receiver");
    // Before any setter or linking call the pointers are null and the input names empty, which is
    // the state a missing link is recognised by.
    EXPECT_EQ(rx.pr(), nullptr);
    EXPECT_EQ(rx.mctx(), nullptr);
    EXPECT_EQ(rx.controllingPart(), nullptr);
    EXPECT_TRUE(rx.inputName().empty());
    EXPECT_EQ(rx.getNumberOfChannels(), 0.0f);
    EXPECT_EQ(generic.getNumberOfChannels(), 0.0f);
    // The base class has no idea of a throttle: channel 3 answers 0 here, while the receiver below
    // answers -1.
    for (float channel : {1.0f, 3.0f, 56.0f, -1.0f, 2.5f}) EXPECT_EQ(generic.getControlData(channel), 0.0f) << channel;
    // A receiver without a source answers its own resting values: the throttle idles.
    for (float channel : {1.0f, 56.0f, -1.0f, 2.5f}) EXPECT_EQ(rx.getControlData(channel), 0.0f) << channel;
    EXPECT_EQ(rx.getControlData(3), -1.0f);
}

TEST(SimPart, StartReadsTheBaseKeysAndKeepsDefaultsOfAbsentOnes) {
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::vector<std::string>>> lines;
        std::string inputName, inputType;
        float debug;
    };
    const std::vector<Row> rows = {
        {"all three", {{"inputName", {"rx1"}}, {"inputType", {"receiver"}}, {"debug", {"1"}}}, "rx1", "receiver", 1},
        {"none: defaults stay", {}, "preset", "presetType", 0.5f},
        {"a number that does not parse keeps the default", {{"debug", {"yes"}}}, "preset", "presetType", 0.5f},
        {"only the first value counts", {{"inputName", {"a", "b"}}}, "a", "presetType", 0.5f},
    };
    for (const Row& row : rows) {
        ParamsRecord record = recordWith(row.lines);
        SimServo part("servo", "s1");
        // Presets differ from every value in the rows, so an absent key can be told from one that
        // was read. The debug preset 0.5 likewise differs from both 0 and 1.
        part.setInputName("preset");
        part.setInputType("presetType");
        part.setDebug(0.5f);
        // The section must be set before Start, which reads from it.
        part.setPr(&record);
        part.Start();
        EXPECT_EQ(part.inputName(), row.inputName) << row.what;
        EXPECT_EQ(part.inputType(), row.inputType) << row.what;
        EXPECT_EQ(part.debug(), row.debug) << row.what;
    }
}

// Start runs with a null section here, so it must return without reading and keep the names set by
// hand.
TEST(SimPart, StartWithoutASectionChangesNothing) {
    SimServo part("servo", "s1");
    part.setInputName("rx1");
    part.Start();
    EXPECT_EQ(part.inputName(), "rx1");
}

class Linking : public ::testing::Test {
protected:
    // The name "mix" is given both to a receiver, at index 2, and to the one mixer, so a link to
    // it shows whether the type was compared as well as the name.
    Linking() {
        receivers.emplace();
        receivers->push_back(std::make_unique<SimReceiver>("receiver", "rx1"));
        receivers->push_back(std::make_unique<SimReceiver>("receiver", "rx2"));
        receivers->push_back(std::make_unique<SimReceiver>("receiver", "mix"));
        mixers.emplace();
        mixers->push_back(std::make_unique<SimMixer>("mixer", "mix"));
    }
    // Borrowed from the vector, which stays the owner. Adding more receivers moves only the smart
    // pointers, so an address obtained earlier remains valid.
    SimPart* receiver(std::size_t i) const { return (*receivers)[i].get(); }

    // Optional, because a model without such an array is a different case from one whose array is
    // empty.
    std::optional<std::vector<std::unique_ptr<SimReceiver>>> receivers;
    std::optional<std::vector<std::unique_ptr<SimMixer>>> mixers;
};

TEST_F(Linking, NameAndTypeMustBothMatchExactly) {
    struct Row {
        const char* inputName;
        const char* inputType;
        int expected;  ///< receiver index, -1 unlinked
    };
    const std::vector<Row> rows = {
        {"rx2", "receiver", 1},   // the one with that name
        {"rx2", "Receiver", -1},  // type words compare case-sensitively
        {"RX2", "receiver", -1},  // so do names
        {"rx2", "mixer", -1},     // right name, wrong kind
        {"", "", -1},             // a part without input keys stays unlinked
        {"mix", "receiver", 2},   // a receiver named like a mixer is still a receiver
    };
    for (const Row& row : rows) {
        // Each row needs a new part: a search without a match leaves an existing link in place, so
        // a reused part would carry the previous row's result.
        auto part = partFedBy(row.inputName, row.inputType);
        part->findControllingPart(controlSources(receivers));
        EXPECT_EQ(part->controllingPart(),
                  row.expected < 0 ? nullptr : receiver(static_cast<std::size_t>(row.expected)))
            << row.inputName << " " << row.inputType;
    }
}

TEST_F(Linking, TheFirstMatchInAnArrayWins) {
    // A second "rx1" cannot come from a file; here it proves that the walk stops at the first.
    receivers->push_back(std::make_unique<SimReceiver>("receiver", "rx1"));
    auto part = partFedBy("rx1", "receiver");
    part->findControllingPart(controlSources(receivers));
    // Both index 0 and index 3 match, and comparing addresses tells them apart where their names
    // could not.
    EXPECT_EQ(part->controllingPart(), receiver(0));
}

// Within one array the first match wins, but across calls the last array with a match does. The
// order in which arrays are offered therefore decides the link.
TEST_F(Linking, ALaterArrayWithAMatchReplacesTheLinkOneWithoutKeepsIt) {
    auto part = partFedBy("mix", "mixer");
    part->findControllingPart(controlSources(receivers));  // "mix" here is a receiver: no match
    EXPECT_EQ(part->controllingPart(), nullptr);
    part->findControllingPart(controlSources(mixers));
    EXPECT_EQ(part->controllingPart(), (*mixers)[0].get());
    part->findControllingPart(controlSources(receivers));  // no match again: the link stays
    EXPECT_EQ(part->controllingPart(), (*mixers)[0].get());

    part->setInputType("receiver");
    part->findControllingPart(controlSources(receivers));  // a later match replaces it
    EXPECT_EQ(part->controllingPart(), receiver(2));
}

TEST_F(Linking, NoArrayOrAnEmptyOneLeavesTheLinkAlone) {
    auto part = partFedBy("rx1", "receiver");
    part->findControllingPart(controlSources(receivers));
    // Never given a value, so it stands for a missing array; the next call passes an array that
    // exists but has no entries.
    const std::optional<std::vector<std::unique_ptr<SimServo>>> noServos;
    part->findControllingPart(controlSources(noServos));
    part->findControllingPart(ControlSources{std::vector<ControlDataInterface*>{}});
    EXPECT_EQ(part->controllingPart(), receiver(0));
}

TEST_F(Linking, TraceLinesWithDebugOne) {
    auto part = partFedBy("rx2", "receiver");
    {
        // The inner scope ends this capture before the second one starts, so the two searches are
        // recorded apart.
        pf::LogCapture log;
        part->findControllingPart(controlSources(receivers));
        EXPECT_TRUE(log.lines().empty());  // debug 0: silent
    }
    part->setDebug(1);
    pf::LogCapture log;
    part->findControllingPart(controlSources(receivers));
    const std::vector<std::string> lines = log.lines();
    // One line opens the search, one reports the miss on rx1 and one the match on rx2. The
    // receiver "mix" adds none, because the walk has stopped. ASSERT is needed, since the
    // following checks index into the lines.
    ASSERT_EQ(lines.size(), 3u);
    // The texts are compared letter for letter as parts of a line, so the log wording and these
    // strings have to change together.
    EXPECT_NE(lines[0].find("SimPart: findControllingPart:  name=elev inputName,Type=rx2 receiver"), std::string::npos);
    EXPECT_NE(lines[1].find("conrtrolling Part looked for for elev in rx1 receiver"), std::string::npos);
    EXPECT_NE(lines[2].find("SimPart: findControllingPart: FOUND! name=elev servo cpart name,type=rx2 receiver"),
              std::string::npos);
}

TEST(ControlSources, KeepTheModelsOrderAndTellNoneFromEmpty) {
    std::optional<std::vector<std::unique_ptr<SimReceiver>>> none;
    // The missing array stays distinguishable from the empty one, which yields a list of size 0.
    EXPECT_FALSE(controlSources(none).has_value());
    none.emplace();
    ASSERT_TRUE(controlSources(none).has_value());
    EXPECT_TRUE(controlSources(none)->empty());
    none->push_back(std::make_unique<SimReceiver>("receiver", "a"));
    none->push_back(std::make_unique<SimReceiver>("receiver", "b"));
    // Taken after both parts were added: the list holds its own pointers and would not grow with
    // the array.
    const ControlSources sources = controlSources(none);
    ASSERT_EQ(sources->size(), 2u);
    EXPECT_EQ((*sources)[0]->name(), "a");
    EXPECT_EQ((*sources)[1]->name(), "b");
}

/// Records its steps; looks its section up inside the step when told to.
class SteppingPart : public SimPart {
public:
    SteppingPart() : SimPart("motor", "m1") {}
    // Called through physicsStep, which is the entry point under test. The looked-up value is
    // thrown away, as only the act of looking matters, and pr() must have been set when
    // lookUpInStep is true.
    void FixedUpdate(float dt) override {
        steps.push_back(dt);
        if (lookUpInStep) (void)pr()->getParamNum(0.0f, "maxRPM");
    }
    std::vector<float> steps;
    bool lookUpInStep = false;
};

TEST(SimPart, PhysicsStepRunsTheStepWithItsLength) {
    ParamsRecord record = recordWith({{"maxRPM", {"9000"}}});
    SteppingPart part;
    part.setPr(&record);
    // Two different lengths prove that each step passes its own length on, in order.
    part.physicsStep(0.01f);
    part.physicsStep(0.02f);
    EXPECT_EQ(part.steps, (std::vector<float>{0.01f, 0.02f}));
    EXPECT_EQ(record.getParamNum(0.0f, "maxRPM"), 9000.0f);  // open again after the step
    SteppingPart noSection;
    // The guard works on the section, so a part without one must still step and must not touch the
    // null pointer.
    noSection.physicsStep(0.01f);  // no section: nothing to guard
    EXPECT_EQ(noSection.steps.size(), 1u);
}

#if defined(RCSIM_ASSERTS)
// Built only where RCSIM_ASSERTS is defined, as the look-up would not stop the program otherwise.
// The step runs in a child process, and its error output must contain the asserted expression, so
// renaming stepDepth_ breaks the match.
TEST(SimPartDeathTest, ALookUpInsideAPhysicsStepAsserts) {
    ParamsRecord record = recordWith({{"maxRPM", {"9000"}}});
    SteppingPart part;
    part.setPr(&record);
    part.lookUpInStep = true;
    EXPECT_DEATH(part.physicsStep(0.01f), "stepDepth_ == 0");
}
#endif

}  // namespace
}  // namespace rcsim
