/*
 * Exercises text scripts that act as an input source, from parsing to the values the input module
 * shows each frame. The main test plays one script and an equivalent list of live events through
 * the same headless loop and compares the frames, so a script must be indistinguishable from a
 * real device. The other tests cover pad connection, error reporting with line numbers, line ends
 * and number forms, a missing file, and when a script counts as finished.
 */
#include "platform/input/ScriptedInput.h"

#include "EventQueue.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf = rcsim::platform;
using pf::InputEvent;
using pf::KeyCode;

namespace {

/// What one frame of a run shows through the input API.
struct FrameSeen {
    float horizontal = 0.0f;
    float vertical = 0.0f;
    float x3 = 0.0f;
    bool spaceDown = false;
    std::vector<pf::Vec2> touches;
    // The floats are compared exactly, so replayed and live frames must agree to the last bit, not
    // just closely.
    bool operator==(const FrameSeen&) const = default;
};

// Must be called after runFrame, since spaceDown is true only in the frame of the press.
FrameSeen see(const pf::Input& input) {
    FrameSeen seen{input.getAxis("Horizontal"),
                   input.getAxis("Vertical"),
                   input.getAxis("X3"),
                   input.getKeyDown(KeyCode::Space),
                   {}};
    // Keeps positions in the order the input module lists them; finger ids are not part of the
    // comparison.
    for (const pf::Touch& touch : input.touches()) seen.touches.push_back(touch.position);
    return seen;
}

/// Runs headless frames (1/60 s) of an engine whose input has the given source.
std::vector<FrameSeen> run(std::unique_ptr<pf::InputSource> source, int frames,
                           const std::vector<std::pair<int, InputEvent>>& live = {}) {
    pf::Engine engine;
    engine.setHeadless(true);
    pf::Input& input = engine.addModule<pf::Input>();
    // Taken before the move below, which empties source. It is null for a scripted source, and
    // then the live list is ignored; the input module owns the queue from here on.
    auto* queue = dynamic_cast<rcsim::test::EventQueue*>(source.get());
    input.addSource(std::move(source));
    std::vector<FrameSeen> seen;
    for (int frame = 0; frame < frames; ++frame) {
        // Events are pushed before runFrame so that they show in the frame they are meant for, as
        // script lines do.
        if (queue != nullptr)
            for (const auto& [at, event] : live)
                if (at == frame) queue->push(event);
        engine.runFrame();
        seen.push_back(see(input));
    }
    return seen;
}

// Nine events in rising frame order. The header line and the trailing remark after RightArrow test
// that # starts a comment in either place.
constexpr const char* kScript = R"(# a short flight
0 key down RightArrow
0 key down Space
3 axis X3 0.5
3 touch 0 down 100 200
6 key up RightArrow      # let go
6 touch 0 move 110.5 190
8 touch 0 up 110.5 190
8 axis X3 -1
9 key down W
)";

}  // namespace

TEST(ScriptedInput, ReplayGivesTheSameAxisValuesAsLiveEventsFrameByFrame) {
    rcsim::test::TempDir dir;
    const std::filesystem::path file = dir.write("flight.txt", kScript);
    std::unique_ptr<pf::ScriptedInput> script = pf::ScriptedInput::load(file);
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->errors().empty());
    EXPECT_EQ(script->eventCount(), 9u);
    // Twelve frames, 0 to 11, leave W three frames to act after its press at frame 9.
    const std::vector<FrameSeen> replayed = run(std::move(script), 12);

    // The same events fed live, as a backend would, at the same frames.
    const std::int64_t finger = 555;
    const std::int64_t pad = 1;
    // Ten entries stand for nine script lines, because a live pad has to be connected explicitly
    // while the script's pad connects with its first axis line. Axis index 2 is the script's X3,
    // as the names count from one.
    const std::vector<std::pair<int, InputEvent>> live = {
        {0, InputEvent::keyDown(KeyCode::RightArrow)},     {0, InputEvent::keyDown(KeyCode::Space)},
        {3, InputEvent::padConnected(pad, "pad")},         {3, InputEvent::joystickAxis(pad, 2, 0.5f)},
        {3, InputEvent::touchDown(finger, {100, 200})},    {6, InputEvent::keyUp(KeyCode::RightArrow)},
        {6, InputEvent::touchMove(finger, {110.5f, 190})}, {8, InputEvent::touchUp(finger, {110.5f, 190})},
        {8, InputEvent::joystickAxis(pad, 2, -1.0f)},      {9, InputEvent::keyDown(KeyCode::W)},
    };
    const std::vector<FrameSeen> fed = run(std::make_unique<rcsim::test::EventQueue>(), 12, live);
    // Stops the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(replayed.size(), fed.size());
    for (std::size_t i = 0; i < fed.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(replayed[i], fed[i]);
    }

    // And the values the axis settings predict: 3 units/s up, 3 back, frames of 1/60 s.
    EXPECT_NEAR(replayed[0].horizontal, 0.05f, 1e-5f);
    EXPECT_TRUE(replayed[0].spaceDown);
    EXPECT_FALSE(replayed[1].spaceDown);
    // Held over frames 0 to 5, that is six steps of 3/60 = 0.05, which gives 0.3.
    EXPECT_NEAR(replayed[5].horizontal, 0.3f, 1e-5f);
    // The key goes up at frame 6 and the fall starts in that same frame: 0.3 - 0.05 = 0.25.
    EXPECT_NEAR(replayed[6].horizontal, 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(replayed[2].x3, 0.0f);
    EXPECT_FLOAT_EQ(replayed[3].x3, 0.5f);
    EXPECT_FLOAT_EQ(replayed[8].x3, -1.0f);
    // Nothing happens to the finger at frame 7, so it rests where the move of frame 6 left it.
    EXPECT_EQ(replayed[7].touches, (std::vector<pf::Vec2>{{110.5f, 190}}));
    EXPECT_EQ(replayed[8].touches.size(), 1u);  // ended this frame
    EXPECT_TRUE(replayed[9].touches.empty());
    // W is down in frames 9, 10 and 11, so three steps of 0.05 make 0.15.
    EXPECT_NEAR(replayed[11].vertical, 0.15f, 1e-5f);
}

TEST(ScriptedInput, ScriptedPadConnectsWithItsFirstAxisLine) {
    pf::Engine engine;
    pf::Input& input = engine.addModule<pf::Input>();
    input.addSource(std::make_unique<pf::ScriptedInput>(pf::ScriptedInput::parse("2 axis LeftX -0.5\n", "pad")));
    engine.runFrame(0.1f);
    engine.runFrame(0.1f);
    // Frames 0 and 1 have run, and the axis line is due at frame 2, so no pad may be listed yet.
    EXPECT_TRUE(input.joystickNames().empty());
    engine.runFrame(0.1f);
    EXPECT_EQ(input.joystickNames(), (std::vector<std::string>{std::string(pf::ScriptedInput::kPadName)}));
    EXPECT_FLOAT_EQ(input.padAxis(pf::PadAxis::LeftX), -0.5f);
}

// Feeds one broken line per row and expects each to yield exactly one error and one log line,
// without disturbing the good lines around it.
TEST(ScriptedInput, MalformedLinesAreReportedWithTheirNumberAndSkipped) {
    struct Row {
        const char* line;
        const char* message;  // part of the reported message
    };
    const std::vector<Row> rows = {
        {"x key down Space", "expected a frame number"},
        {"-1 key down Space", "expected a frame number"},
        {"+-5 key down Space", "expected a frame number"},  // two signs
        {"5", "no event"},
        {"5 jump", "unknown event"},
        {"5 key down", "4 fields"},
        {"5 key down Spacebar", "unknown key"},
        {"5 key down None", "unknown key"},
        {"5 key press Space", "expected down or up"},
        {"5 axis X21 0.5", "unknown axis"},
        {"5 axis X0 0.5", "unknown axis"},
        {"5 axis Xx 0.5", "unknown axis"},
        {"5 axis X3 1.5", "not in -1..1"},
        {"5 axis X3 nan", "not in -1..1"},
        {"5 axis X3 0,5", "not in -1..1"},  // a comma is no decimal point, whatever the locale
        {"5 axis X3 0.5 extra", "4 fields"},
        {"5 touch 100 down 1 2", "not in 0..99"},
        {"5 touch 0 down 1", "6 fields"},
        {"5 touch 0 down 1 y", "not two numbers"},
        {"5 touch 0 tap 1 2", "expected down, move or up"},
        {"3 key down A", "comes before"},  // after the frame-5 lines around it
    };
    // Each bad line sits between two good ones at frame 5, so line numbers are 2, 4, 6, ...
    std::string text = "5 key down Space\n";
    // A good line follows each bad one. With the opening line, 21 rows make 43 lines, of which 22
    // are good.
    for (const Row& row : rows) text += std::string(row.line) + "\n5 key up Space\n";

    pf::LogCapture log;
    const pf::ScriptedInput script = pf::ScriptedInput::parse(text, "bad.txt");
    EXPECT_EQ(script.eventCount(), rows.size() + 1);
    // Must hold before the loop, which reads errors()[i] for each row.
    ASSERT_EQ(script.errors().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].line);
        const int line = static_cast<int>(2 * i + 2);
        EXPECT_EQ(script.errors()[i].line, line);
        EXPECT_NE(script.errors()[i].message.find(rows[i].message), std::string::npos) << script.errors()[i].message;
        EXPECT_TRUE(log.contains("bad.txt:" + std::to_string(line) + ": "));
    }
}

TEST(ScriptedInput, CommentsBlankLinesTabsAndCrLfAreFine) {
    // Blank lines, leading spaces, tabs, repeated spaces and a space before the line end must all
    // be ignored, and 1e2 must read as a number. Only the two event lines count.
    const pf::ScriptedInput script =
        pf::ScriptedInput::parse("# header\r\n\r\n  0\tkey  down A \r\n1 touch 2 down 0.5 1e2 # finger two\n", "ok");
    EXPECT_TRUE(script.errors().empty());
    EXPECT_EQ(script.eventCount(), 2u);
}

// Only the last of the four lines is bad; if a lone CR did not end a line, the text would be a
// single line and neither the event count nor line number 4 could come out.
TEST(ScriptedInput, ALoneCrEndsALineAndAPlusSignReads) {
    pf::LogCapture log;
    const pf::ScriptedInput script =
        pf::ScriptedInput::parse("0 key down A\r+1 key up A\r1 axis X3 +0.5\r1 axis X3 x", "cr.txt");
    EXPECT_EQ(script.eventCount(), 3u);
    ASSERT_EQ(script.errors().size(), 1u);
    EXPECT_EQ(script.errors()[0].line, 4);  // counted by CR line ends
    EXPECT_TRUE(log.contains("cr.txt:4: "));
}

TEST(ScriptedInput, MissingFileGivesNoScript) {
    rcsim::test::TempDir dir;
    pf::LogCapture log;
    EXPECT_EQ(pf::ScriptedInput::load(dir / "absent.txt"), nullptr);
    EXPECT_TRUE(log.contains("absent.txt"));
}

TEST(ScriptedInput, FinishesAfterItsLastFrame) {
    pf::Engine engine;
    pf::Input& input = engine.addModule<pf::Input>();
    auto owned = std::make_unique<pf::ScriptedInput>(pf::ScriptedInput::parse("1 key down A\n1 key up A\n", "s"));
    // Refers to the object itself, which stays in place when ownership moves to the input module,
    // so it can be queried while the engine runs.
    const pf::ScriptedInput& script = *owned;
    input.addSource(std::move(owned));
    engine.runFrame(0.1f);
    // Frame 0 has no events, but those of frame 1 are still to come.
    EXPECT_FALSE(script.finished());
    EXPECT_FALSE(input.getKeyDown(KeyCode::A));
    engine.runFrame(0.1f);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(input.getKeyDown(KeyCode::A));
    // A press and release within one frame must both be seen; neither may cancel the other.
    EXPECT_TRUE(input.getKeyUp(KeyCode::A));
}
