/*
 * Checks how a radio servo turns an input channel into travel, a linked output signal and finally
 * motion or aerodynamic multipliers on a bound part. The VTServo tests drive the travel model
 * directly; the SimServo tests add parameter loading in Start, input reading in physicsStep,
 * output through getControlData, part lookup and the per-frame Update. Fixtures set servo fields
 * before Start, because Start hands type, speed and start value to the inner travel model. The
 * pivot and surface tests skip the physics step and write the signal fields themselves, so a frame
 * can be checked alone. Cases are mostly tables of rows, each run on fresh objects so that no
 * travel carries over.
 */
#include "radio/SimServo.h"

#include "aero/PhysicsSphere.h"
#include "aero/PhysicsWing.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/math/Quat.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "radio/VTServo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

// Many expected values depend on this step: at speed 0.1 one step covers 0.02 / 0.1 = 0.2 units of
// travel, so changing it means recalculating the literal numbers in the tables.
constexpr float kStep = 0.02f;  ///< s per physics step here
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/// A controlling part whose channels are set by the test; absent channels read 0.
class FakeSource : public SimPart {
public:
    FakeSource() : SimPart("receiver", "rx") {}
    // Channels are looked up by exact float equality, which works here because the tests use the
    // same literal for writing and reading, mostly whole numbers.
    float getControlData(float channel) const override {
        const auto it = values.find(channel);
        return it == values.end() ? 0.0f : it->second;
    }
    std::map<float, float> values;
};

// Takes the lines by value so the value lists can be moved into the record. If a key is given
// twice, the later line replaces the earlier one.
ParamsRecord recordWith(std::vector<std::pair<std::string, std::vector<std::string>>> lines) {
    ParamsRecord record;
    for (auto& [key, values] : lines) record.ht[key] = std::move(values);
    return record;
}

/// A started servo of the given type and speed on channel 1 of a fake source.
struct FedServo {
    // Type, speed and start value must be in place before Start, which copies them into the inner
    // travel model. No record is set, so the values assigned here survive Start.
    FedServo(float type, float speed, float start = 0) {
        servo.servoType = type;
        servo.servoSpeed = speed;
        servo.startValue = start;
        servo.Start();
        servo.setControllingPart(&source);
        servo.inputChanel = 1;
    }
    // Runs one physics step with the given input and returns the raw travel, before link ratio and
    // trim are applied. The linked signal has to be read separately through getControlData(2).
    float step(float input) {
        source.values[1] = input;
        servo.physicsStep(kStep);
        return servo.servo.curPos;
    }
    // Declared before the servo so that it is destroyed after it; the servo is given a pointer to
    // this member.
    FakeSource source;
    SimServo servo{"servo", "elev"};
};

TEST(VTServo, OneStepOfTravel) {
    struct Row {
        const char* what;
        int type;
        float speed, from, target, dt, expected;
    };
    // Far from the target a step covers dt / speed: 0.02 / 0.1 = 0.2, so 0.5 heading down ends at
    // 0.3. At speed 0.4 a full step would be 0.05, but with 0.04 left the servo covers just 0.02.
    // At speed 0.1 the remaining 0.1 is shorter than a full step of 0.2, and the travel ends on
    // the target. Type 6 and speeds of zero or less skip this limit and jump, still clamped to
    // -1..1.
    const std::vector<Row> rows = {
        {"far: full speed", 1, 0.1f, 0, 1, kStep, 0.2f},
        {"far, downwards", 3, 0.1f, 0.5f, -1, kStep, 0.3f},
        {"inside one step: slows with the distance", 1, 0.4f, 0, 0.04f, kStep, 0.02f},
        {"inside one step, fast: lands on the target", 1, 0.1f, 0, 0.1f, kStep, 0.1f},
        {"at the target: stays", 1, 0.1f, 0.3f, 0.3f, kStep, 0.3f},
        {"no time: stays", 1, 0.1f, 0.3f, 1, 0, 0.3f},
        {"negative time: stays", 1, 0.1f, 0.3f, 1, -kStep, 0.3f},
        {"input beyond the limit: stops at 1", 1, 0.1f, 0.95f, 3, kStep, 1},
        {"direct: follows at once", 6, 0.1f, -1, 0.8f, kStep, 0.8f},
        {"direct: clamped", 6, 0.1f, 0, -3, kStep, -1},
        {"zero speed: follows at once", 1, 0, -1, 0.8f, kStep, 0.8f},
        {"negative speed: follows at once", 1, -0.5f, -1, 0.8f, kStep, 0.8f},
        {"non-finite input: stays", 1, 0.1f, 0.3f, kNan, kStep, 0.3f},
        {"infinite input: stays", 6, 0.1f, 0.3f, kInf, kStep, 0.3f},
    };
    for (const Row& row : rows) {
        VTServo travel;
        travel.setServoType(row.type);
        travel.setServoSpeed(row.speed);
        travel.setPosition(row.from);
        // Despite its name this call advances the servo: it stores the new position in curPos and
        // returns the same value, which the exact comparison below pins down.
        const float got = travel.getPosition(row.target, row.dt);
        EXPECT_NEAR(got, row.expected, 1e-6f) << row.what;
        EXPECT_EQ(travel.curPos, got) << row.what;
    }
}

TEST(VTServo, NeverStepsPastItsTargetAtAnySpeed) {
    // 0.1 s is the speed at which a step inside the last step's travel would jump to the far side and back.
    for (float speed : {0.001f, 0.01f, 0.02f, 0.05f, 0.1f, 0.19f, 0.2f, 0.5f, 1.0f}) {
        for (float target : {0.3f, -0.7f}) {
            VTServo travel;
            travel.setServoType(VTServo::NORMAL_3POLE);
            travel.setServoSpeed(speed);
            // Starting at the end opposite the target gives the motion a single expected
            // direction, so each step can be checked for moving backwards as well as for passing
            // the target.
            travel.setPosition(target > 0 ? -1.0f : 1.0f);
            float last = travel.curPos;
            // The slowest speed covers 0.02 per step, so the longer way of 1.7 takes about 85 full
            // steps; the rest of the 1000 leaves room for the slowing approach to settle within
            // 1e-4.
            for (int i = 0; i < 1000; ++i) {
                const float p = travel.getPosition(target, kStep);
                if (target > 0) {
                    ASSERT_GE(p, last) << "speed " << speed << " step " << i;
                    ASSERT_LE(p, target) << "speed " << speed << " step " << i;
                } else {
                    ASSERT_LE(p, last) << "speed " << speed << " step " << i;
                    ASSERT_GE(p, target) << "speed " << speed << " step " << i;
                }
                last = p;
            }
            EXPECT_NEAR(last, target, 1e-4f) << "speed " << speed;
        }
    }
}

TEST(VTServo, TypeAndReset) {
    VTServo travel;
    // These are the travel model's own defaults, type 3 and speed 0.17. A SimServo without keys
    // starts with type 1 and speed 0.1 instead, since Start overwrites them.
    EXPECT_EQ(travel.getServoType(), 3.0f);
    EXPECT_EQ(travel.servoSpeed, 0.17f);
    travel.setServoType(VTServo::DIRECT_ULTRAFAST);
    EXPECT_EQ(travel.getServoType(), 6.0f);
    // The direct type takes the position to 0.5 in this one call, and the speed is set by hand
    // below, so reset has two nonzero values to clear.
    travel.getPosition(0.5f, kStep);
    travel.curSpeed = 2;
    travel.reset();
    EXPECT_EQ(travel.curPos, 0.0f);
    EXPECT_EQ(travel.curSpeed, 0.0f);
    travel.setPosition(kNan);
    EXPECT_EQ(travel.curPos, 0.0f);
}

// Start reads the record handed over by setPr, so the record has to be set first. Beyond the
// servo's own fields, the test follows speed, type and start value into the inner travel model.
// The type key is a fraction on purpose: "6.9" becomes 6 there, cut off rather than rounded to 7.
TEST(SimServo, StartReadsItsKeys) {
    ParamsRecord record = recordWith({{"controlledPartName", {"elevator"}},
                                      {"controlledPartType", {"liftsurface"}},
                                      {"inputChanel", {"2"}},
                                      {"breakPartName", {"tail"}},
                                      {"controlledAxisName", {"x"}},
                                      {"controlledPartMovement", {"move"}},
                                      {"servoLinkRatio", {"0.5"}},
                                      {"servoLinkTrim", {"-0.1"}},
                                      {"servoSpeed", {"0.3"}},
                                      {"servoType", {"6.9"}},
                                      {"startValue", {"0.25"}}});
    SimServo servo("servo", "elev");
    servo.setPr(&record);
    servo.Start();
    EXPECT_EQ(servo.controlledPartName, "elevator");
    EXPECT_EQ(servo.controlledPartType, "liftsurface");
    EXPECT_EQ(servo.inputChanel, 2.0f);
    EXPECT_EQ(servo.breakPartName, "tail");
    EXPECT_EQ(servo.controlledAxisName, "x");
    EXPECT_EQ(servo.controlledPartMovement, "move");
    EXPECT_EQ(servo.servoLinkRatio, 0.5f);
    EXPECT_EQ(servo.servoLinkTrim, -0.1f);
    EXPECT_EQ(servo.servoSpeed, 0.3f);
    EXPECT_EQ(servo.servo.servoSpeed, 0.3f);
    EXPECT_EQ(servo.servo.servoType, 6);
    EXPECT_EQ(servo.servo.curPos, 0.25f);
    // The start value also seeds the signal, so a servo that has not yet received any input holds
    // its start position instead of moving to 0.
    EXPECT_EQ(servo.signal, 0.25f);
}

TEST(SimServo, StartWithoutKeysKeepsTheDefaultsAndClampsTheStartValue) {
    struct Row {
        const char* start;
        float expected;
    };
    // The start value is clamped to -1..1 in the field itself, not just in the travel: 3 becomes 1
    // and -2 becomes -1, while 0.5 passes unchanged.
    for (const Row& row : {Row{"3", 1}, Row{"-2", -1}, Row{"0.5", 0.5f}}) {
        ParamsRecord record = recordWith({{"startValue", {row.start}}});
        SimServo servo("servo", "s");
        servo.setPr(&record);
        servo.Start();
        EXPECT_EQ(servo.startValue, row.expected) << row.start;
        EXPECT_EQ(servo.servo.curPos, row.expected) << row.start;
        EXPECT_EQ(servo.signal, row.expected) << row.start;
        EXPECT_EQ(servo.servoLinkRatio, -0.7f);
        EXPECT_EQ(servo.servoLinkTrim, 0.7f);
        EXPECT_EQ(servo.servoSpeed, 0.1f);
        EXPECT_EQ(servo.servo.servoType, 1);
        EXPECT_EQ(servo.controlledAxisName, "z");
        EXPECT_EQ(servo.controlledPartMovement, "rotate");
        EXPECT_EQ(servo.breakPartName, "none");
    }
}

// The link computes travel * ratio + trim, by default travel * -0.7 + 0.7. Input -1 gives 0.7 +
// 0.7 = 1.4 and 0.5 gives -0.35 + 0.7 = 0.35. Using the direct type makes the travel equal the
// input after one step, so the table tests the link alone.
TEST(SimServo, DefaultLinkTurnsTravelIntoSignal) {
    struct Row {
        float input, signal;
    };
    for (const Row& row : {Row{-1, 1.4f}, Row{0, 0.7f}, Row{1, 0}, Row{0.5f, 0.35f}}) {
        FedServo fed(SimServo::TYPE_DIRECT, 0.1f);
        fed.step(row.input);
        EXPECT_NEAR(fed.servo.getControlData(2), row.signal, 1e-6f) << row.input;
        EXPECT_NEAR(fed.servo.servoSignalNoClip, row.signal, 1e-6f) << row.input;
    }
}

TEST(SimServo, NormalServoTravelsAtItsSpeed) {
    FedServo fed(1, 0.1f);
    EXPECT_NEAR(fed.step(1), 0.2f, 1e-6f);
    EXPECT_NEAR(fed.step(1), 0.4f, 1e-6f);
    EXPECT_NEAR(fed.servo.getControlData(2), 0.4f * -0.7f + 0.7f, 1e-6f);
    // Reversing takes effect on the very next step: from 0.4 the travel drops by a full 0.2, with
    // no run-on from the earlier direction.
    EXPECT_NEAR(fed.step(-1), 0.2f, 1e-6f);
}

TEST(SimServo, RetractGoesToOneOrZeroAtItsTwoSpeeds) {
    struct Row {
        float channel, start, expected;
    };
    // The channel acts as a switch: 0.2 and below means out, 0.21 already means in. Out from 0
    // reaches 0.02 / 0.1 = 0.2 and from 0.5 reaches 0.7, while in from 1 reaches 1 - 0.02 / 3,
    // about 0.9933, because the return uses the much slower second speed.
    const std::vector<Row> rows = {
        {0.2f, 0, kStep / 0.1f},       // out: toward 1 at servoSpeed
        {0.21f, 1, 1 - kStep / 3.0f},  // in: toward 0 at servoSpeed1
        {-1, 0.5f, 0.5f + kStep / 0.1f},
    };
    for (const Row& row : rows) {
        FedServo fed(SimServo::TYPE_RETRACT, 0.1f, row.start);
        EXPECT_NEAR(fed.step(row.channel), row.expected, 1e-6f) << row.channel;
        // For this type the signal follows the actual travel, whereas for the direct type it holds
        // the last accepted input.
        EXPECT_EQ(fed.servo.signal, fed.servo.servo.curPos) << row.channel;
    }
}

// With no source bound a retract servo behaves as if its channel were on the out side and travels
// toward 1, unlike a direct servo, which holds its start value.
TEST(SimServo, RetractWithoutSourceGoesOut) {
    SimServo servo("servo", "gear");
    servo.servoType = SimServo::TYPE_RETRACT;
    servo.Start();
    servo.physicsStep(kStep);
    EXPECT_NEAR(servo.servo.curPos, kStep / 0.1f, 1e-6f);
}

// Reading channel 1 has a side effect, so the order of reads matters. It first copies the signal
// to servoSignalNoClip, then clamps the signal itself and returns it. Here 1.4 is kept aside and
// the signal becomes 1, which channel 2 then reports too; a second channel 1 read copies that 1
// over the 1.4.
TEST(SimServo, ChannelOneClampsTheSignalInPlace) {
    FedServo fed(SimServo::TYPE_DIRECT, 0.1f, 0.5f);
    fed.step(-1);  // signal 1.4
    EXPECT_NEAR(fed.servo.getControlData(2), 1.4f, 1e-6f);
    EXPECT_EQ(fed.servo.getControlData(1), 1.0f);
    EXPECT_EQ(fed.servo.getControlData(2), 1.0f);
    EXPECT_NEAR(fed.servo.servoSignalNoClip, 1.4f, 1e-6f);
    EXPECT_EQ(fed.servo.getControlData(1), 1.0f);
    EXPECT_EQ(fed.servo.servoSignalNoClip, 1.0f);  // the copy before the second read
    // Channels other than 1 and 2 answer with the start value. The 0.5 cannot come from elsewhere,
    // as the travel is at -1 and the signal at 1 by now.
    for (float other : {0.0f, 3.0f, 101.0f, -1.0f}) EXPECT_EQ(fed.servo.getControlData(other), 0.5f) << other;
    EXPECT_EQ(fed.servo.getNumberOfChannels(), 0.0f);
}

TEST(SimServo, WithoutInputOrWithBadInputHoldsItsSignal) {
    SimServo lone("servo", "lone");
    lone.startValue = 0.4f;
    lone.servoType = SimServo::TYPE_DIRECT;
    lone.Start();
    // No controlling part was set, so the step keeps the start value as input and still runs the
    // link: 0.4 * -0.7 + 0.7 = 0.42.
    lone.physicsStep(kStep);
    EXPECT_EQ(lone.signal, 0.4f);
    EXPECT_NEAR(lone.getControlData(2), 0.4f * -0.7f + 0.7f, 1e-6f);

    FedServo fed(SimServo::TYPE_DIRECT, 0.1f);
    fed.step(0.6f);
    // A non-finite input is dropped and the last good one, 0.6, stays in force. Letting it through
    // would put NaN or infinity into the link and from there into whatever reads the servo.
    for (float bad : {kNan, kInf, -kInf}) {
        fed.step(bad);
        EXPECT_EQ(fed.servo.signal, 0.6f) << bad;
        EXPECT_NEAR(fed.servo.getControlData(2), 0.6f * -0.7f + 0.7f, 1e-6f) << bad;
    }
}

// Input channels from 100 to 159 are taken from the model's sChan array at index channel - 100, so
// 100 reads sChan[0] and 159 reads sChan[59], rather than from the controlling part.
TEST(SimServo, ReadsTheModelsTransformationChannels) {
    pf::Engine engine;
    pf::Node& root = engine.createNode("Model");
    ModelControl& model = root.addComponent<ModelControl>();
    model.sChan[0] = 0.3f;
    model.sChan[59] = -0.8f;
    struct Row {
        float channel, expected;
    };
    // 160 is past the last transformation channel: the servo holds its start value.
    for (const Row& row : {Row{100, 0.3f}, Row{159, -0.8f}, Row{160, 0.1f}, Row{1000, 0.1f}}) {
        FakeSource source;
        // The source offers 0.9 on the same channel number, a value that no row expects, so
        // reading the wrong place would show up in the position.
        source.values[row.channel] = 0.9f;
        SimServo servo("servo", "door");
        servo.servoType = SimServo::TYPE_DIRECT;
        servo.startValue = 0.1f;
        servo.Start();
        servo.inputChanel = row.channel;
        servo.setMctx(&model);
        servo.setControllingPart(&source);  // not read for these channels
        servo.physicsStep(kStep);
        EXPECT_EQ(servo.servo.curPos, row.expected) << row.channel;
    }
}

/// Physical parts to bind, each on its own node.
struct Parts {
    // Node and part share the name, but the type is a free string, independent of the C++ class;
    // the lookup test relies on this to make a wing with the wrong type. The references stay valid
    // as long as the engine member lives.
    PhysicsWing& wing(const std::string& name, const std::string& type) {
        PhysicsWing& part = engine.createNode(name).addComponent<PhysicsWing>();
        part.setName(name);
        part.setType(type);
        return part;
    }
    PhysicsSphere& sphere(const std::string& name) {
        PhysicsSphere& part = engine.createNode(name).addComponent<PhysicsSphere>();
        part.setName(name);
        part.setType("dragsphere");
        return part;
    }
    pf::Engine engine;
};

TEST(SimServo, FindsTheControlledPartByNameAndType) {
    Parts parts;
    // Has the right name but another type string, and stands ahead of the real match in the list,
    // so a lookup by name alone would bind it.
    PhysicsWing& wrongType = parts.wing("flap", "dragsphere");
    PhysicsWing& flap = parts.wing("flap", "liftsurface");
    PhysicsWing& second = parts.wing("flap", "liftsurface");
    PhysicsWing& other = parts.wing("aileron", "liftsurface");
    SimServo servo("servo", "s");
    servo.controlledPartName = "flap";
    servo.controlledPartType = "liftsurface";

    // An absent source list leaves the servo unbound rather than failing.
    servo.findControlledPart(std::nullopt);
    EXPECT_EQ(servo.controlledPart.get(), nullptr);
    // The list holds a wrong name, a null entry, a wrong type and two full matches. The lookup has
    // to step over the first three and stop at the first match, not the last.
    servo.findControlledPart(ControlSources{{&other, nullptr, &wrongType, &flap, &second}});
    EXPECT_EQ(servo.controlledPart.get(), &flap);
    servo.findControlledPart(ControlSources{{&other}});
    EXPECT_EQ(servo.controlledPart.get(), &flap);  // no match keeps the binding

    PhysicsSphere& sphere = parts.sphere("flap");
    servo.controlledPartType = "dragsphere";
    servo.findControlledPart(ControlSources{{&sphere}});
    EXPECT_EQ(servo.controlledPart.get(), &sphere);  // a later list's match replaces it
}

/// A servo driving a surface with pivot nodes in the three trees, its signal set directly.
struct Driven {
    Driven() {
        // The body node gets a nonzero pose while the other two nodes stay at their default. This
        // shows where the untouched axes come from when a frame writes all three nodes.
        body.setLocalPosition({0.1f, 0.2f, 0.3f});
        body.setLocalRotation(pf::Quat::euler(10, 20, 0));
        record.bObj = body.handle();
        record.fObj = flight.handle();
        record.cObj = collider.handle();
        // The surface keeps using this record by address, so a test can clear or redirect node
        // handles after construction and the next Update sees the change.
        surface.setPr(&record);
        servo.controlledPart = pf::Handle<PhysicsPart>(&surface);
    }
    // Sets the linked signal directly, bypassing travel and link, then runs one frame. Moving and
    // turning use servoSignal, while the lift and drag movements use servoSignalNoClip, which this
    // helper leaves alone.
    void frame(float signal) {
        servo.servoSignal = signal;
        servo.Update(kStep);
    }
    // Has to stay ahead of the node references, because their initializers call it and members are
    // initialized in order of declaration.
    pf::Engine engine;
    pf::Node& body = engine.createNode("rudder_rot");
    pf::Node& flight = engine.createNode("rudder_rot");
    pf::Node& collider = engine.createNode("rudder_rot");
    PhysicsWing& surface = engine.createNode("rudder").addComponent<PhysicsWing>();
    ParamsRecord record;
    SimServo servo{"servo", "rud"};
};

TEST(SimServo, FrameMovesThePivotNodesAlongTheAxis) {
    struct Row {
        const char* axis;
        pf::Vec3 expected;
    };
    // The signal replaces the coordinate on the chosen axis instead of being added: x goes from
    // 0.1 to 0.5, not 0.6. The other two coordinates come from the body node and are written to
    // all three nodes, so the flight and collider nodes, which started at zero, end up with the
    // same position as the body.
    const std::vector<Row> rows = {
        {"x", {0.5f, 0.2f, 0.3f}},
        {"y", {0.1f, 0.5f, 0.3f}},
        {"z", {0.1f, 0.2f, 0.5f}},
    };
    for (const Row& row : rows) {
        Driven driven;
        driven.servo.controlledPartMovement = "move";
        driven.servo.controlledAxisName = row.axis;
        driven.frame(0.5f);
        for (const pf::Node* node : {&driven.body, &driven.flight, &driven.collider}) {
            EXPECT_NEAR(node->localPosition().x, row.expected.x, 1e-6f) << row.axis;
            EXPECT_NEAR(node->localPosition().y, row.expected.y, 1e-6f) << row.axis;
            EXPECT_NEAR(node->localPosition().z, row.expected.z, 1e-6f) << row.axis;
        }
    }
}

TEST(SimServo, FrameTurnsThePivotNodesByDegreesPerUnit) {
    struct Row {
        const char* axis;
        pf::Vec3 expected;  ///< Euler angles in degrees, 0..360
    };
    // signal 0.5 at 45 degrees per unit: 22.5 degrees; the body's own angles (10, 20, 0) stay on the others.
    const std::vector<Row> rows = {
        {"x", {22.5f, 20, 0}},
        {"y", {10, 22.5f, 0}},
        {"z", {10, 20, 360 - 22.5f}},
    };
    for (const Row& row : rows) {
        Driven driven;
        driven.servo.controlledAxisName = row.axis;
        driven.frame(0.5f);
        for (const pf::Node* node : {&driven.body, &driven.flight, &driven.collider}) {
            const pf::Vec3 angles = node->localRotation().eulerAngles();
            // The tolerance is wider than for positions because the angles pass through a
            // quaternion and back.
            EXPECT_NEAR(angles.x, row.expected.x, 1e-3f) << row.axis;
            EXPECT_NEAR(angles.y, row.expected.y, 1e-3f) << row.axis;
            EXPECT_NEAR(angles.z, row.expected.z, 1e-3f) << row.axis;
        }
    }
}

TEST(SimServo, FrameLeavesTheNodesForOtherWordsOrWithoutAPart) {
    struct Row {
        const char* movement;
        const char* axis;
        bool bound;
    };
    // Movement and axis words are matched with their case, so "Rotate" and "Z" select nothing, and
    // neither do unknown words such as "spin" or "w". The last row has valid words but no bound
    // part.
    const std::vector<Row> rows = {
        {"Rotate", "z", true}, {"rotate", "Z", true}, {"move", "w", true}, {"spin", "z", true}, {"rotate", "z", false},
    };
    for (const Row& row : rows) {
        Driven driven;
        driven.servo.controlledPartMovement = row.movement;
        driven.servo.controlledAxisName = row.axis;
        if (!row.bound) driven.servo.controlledPart = {};
        driven.frame(0.5f);
        EXPECT_NEAR(driven.body.localPosition().x, 0.1f, 1e-6f) << row.movement << row.axis;
        // A frame that took effect would have copied the body's 0.1 to this node, so 0 shows that
        // nothing was written to it.
        EXPECT_NEAR(driven.flight.localPosition().x, 0.0f, 1e-6f) << row.movement << row.axis;
        EXPECT_NEAR(driven.collider.localRotation().eulerAngles().z, 0.0f, 1e-6f) << row.movement << row.axis;
    }
}

TEST(SimServo, FrameWithMissingNodesMovesThoseThatExist) {
    Driven driven;
    // Clears just the handles in the record; the nodes themselves still exist, which is why the
    // collider can be checked below for having stayed in place.
    driven.record.bObj = {};
    driven.record.cObj = {};
    driven.servo.controlledPartMovement = "move";
    driven.servo.controlledAxisName = "y";
    driven.frame(0.5f);
    EXPECT_NEAR(driven.flight.localPosition().y, 0.5f, 1e-6f);
    EXPECT_NEAR(driven.flight.localPosition().x, 0.0f, 1e-6f);  // base zero without a body node
    EXPECT_NEAR(driven.collider.localPosition().y, 0.0f, 1e-6f);
}

/// A lift or drag servo driving the surface on the first child of its flight-model pivot node.
struct SurfaceDriven {
    SurfaceDriven() {
        record.fObj = flight.handle();
        surface.setPr(&record);
        servo.controlledPart = pf::Handle<PhysicsPart>(&surface);
    }
    pf::Engine engine;
    pf::Node& flight = engine.createNode("flap_rot");
    // Created as the first child of the pivot, because the lift and drag movements look for the
    // surface there, starting from the record's fObj handle.
    PhysicsWing& surface = engine.createNode("flap", &flight).addComponent<PhysicsWing>();
    ParamsRecord record;
    SimServo servo{"servo", "flaps"};
};

TEST(SimServo, LiftAndDragMovementsSetTheSurfacesMultipliers) {
    struct Row {
        const char* movement;
        float signal;
        float lift, drag;  ///< the surface's multipliers after one frame
    };
    // Each movement word picks which multipliers are written; the others keep their initial 1.
    // Values above 1 pass through, so 1.5 stays 1.5, while -0.4 is raised to 0.
    const std::vector<Row> rows = {
        {"liftanddrag", 1.5f, 1.5f, 1.5f},  // the unclamped signal
        {"lift", 1.5f, 1.5f, 1},
        {"drag", 0.4f, 1, 0.4f},
        {"lift", -0.4f, 0, 1},  // never below 0
        {"Lift", 0.4f, 1, 1},   // words are compared exactly
        {"rotate", 0.4f, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.movement) + " " + std::to_string(row.signal));
        SurfaceDriven driven;
        driven.servo.controlledPartMovement = row.movement;
        // Both fields get the same value, as they would after a physics step without a channel 1
        // read.
        driven.servo.servoSignal = driven.servo.servoSignalNoClip = row.signal;
        driven.servo.Update(kStep);
        EXPECT_FLOAT_EQ(driven.surface.variableLiftCoef, row.lift);
        EXPECT_FLOAT_EQ(driven.surface.variableDragCoef, row.drag);
    }
}

TEST(SimServo, TheMultipliersTakeTheSignalCopiedBeforeAChannelOneRead) {
    SurfaceDriven driven;
    driven.servo.controlledPartMovement = "liftanddrag";
    // Only the clamped field is set here; servoSignalNoClip receives its 1.5 from the channel 1
    // read that follows. A frame using servoSignal would give 1 instead.
    driven.servo.servoSignal = 1.5f;
    EXPECT_FLOAT_EQ(driven.servo.getControlData(1), 1);  // clamps in place, keeps 1.5 aside
    driven.servo.Update(kStep);
    EXPECT_FLOAT_EQ(driven.surface.variableLiftCoef, 1.5f);
    EXPECT_FLOAT_EQ(driven.surface.variableDragCoef, 1.5f);
}

TEST(SimServo, LiftServoWithoutASurfaceOnTheFirstChildDoesNothing) {
    SurfaceDriven driven;
    // Another pivot whose first child carries no surface; the surface is its second child.
    pf::Node& pivot = driven.engine.createNode("flap_rot");
    driven.engine.createNode("hinge", &pivot);
    // Moves the surface under the new pivot after "hinge", making it the second child. The search
    // looks at the first child alone, so the surface keeps its multiplier of 1.
    ASSERT_TRUE(driven.surface.node().setParent(&pivot));
    driven.record.fObj = pivot.handle();
    driven.servo.controlledPartMovement = "lift";
    driven.servo.servoSignal = driven.servo.servoSignalNoClip = 0.3f;
    driven.servo.Update(kStep);
    EXPECT_FLOAT_EQ(driven.surface.variableLiftCoef, 1);

    // Second case: the flight node handle is empty, so there is no child to look for, and the
    // frame has to pass without touching the surface.
    SurfaceDriven noFlightNode;
    noFlightNode.record.fObj = {};
    noFlightNode.servo.controlledPartMovement = "lift";
    noFlightNode.servo.servoSignalNoClip = 0.3f;
    noFlightNode.servo.Update(kStep);
    EXPECT_FLOAT_EQ(noFlightNode.surface.variableLiftCoef, 1);
}

TEST(SimServo, DragServoSaysWhatItSetsWithDebugOne) {
    // Created before any frame runs so that it sees the messages of both updates.
    pf::LogCapture log;
    SurfaceDriven driven;
    driven.servo.controlledPartMovement = "drag";
    driven.servo.servoSignalNoClip = 0.25f;
    driven.servo.Update(kStep);
    // Checked before debug is switched on, since the captured text of the second update would
    // otherwise hide a message from the first.
    EXPECT_FALSE(log.contains("set drag to"));
    driven.servo.setDebug(1);
    driven.servo.Update(kStep);
    // The name in the message is the servo's own, "flaps", not that of the surface node, "flap".
    EXPECT_TRUE(log.contains("set drag to flaps value=0.25"));
}

}  // namespace
}  // namespace rcsim
