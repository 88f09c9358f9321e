/*
 * Drives AudioSource components through engine frames of 0.1 s and reads the outcome from the null
 * backend, which keeps the parameters its voices were given. A source owns its clock, while a
 * voice is only lent to it: with two voices in the fixture, a source can be playing and yet
 * unheard. Tests change a source, run a frame so that the module brings the voices up to date, and
 * then compare clock and voices. The allocation test measures by calling the module's preCull()
 * directly, without the rest of the engine's frame.
 */
#include "platform/audio/AudioSource.h"

#include "WavBuilder.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/NullBackend.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace pf = rcsim::platform;
using rcsim::test::WavBuilder;

namespace {

constexpr float kFrame = 0.1f;  ///< s per test frame

/// Calls play() on its target from update(), once.
class PlayInUpdate : public pf::Cloneable<PlayInUpdate> {
public:
    pf::Handle<pf::AudioSource> target;
    void update() override {
        if (target) target->play();
        // Without this reset, play() would restart the clip in each update and its time would
        // never get past 0.
        target.reset();
    }
};

/// An engine with audio on the null backend and two voices, so three sounds already compete.
class AudioSourceTest : public testing::Test {
protected:
    // The order of these three members matters, as each is initialised from the one above it. The
    // cast to a reference throws std::bad_cast if the module did not take the null backend, so a
    // wrong setup can't go unnoticed.
    pf::Engine engine;
    pf::Audio& audio = engine.addModule<pf::Audio>(pf::AudioOptions{.forceNullBackend = true, .maxVoices = 2});
    pf::NullBackend& backend = dynamic_cast<pf::NullBackend&>(audio.backend());

    /// A 16-bit mono clip of that many seconds at 1 kHz.
    static std::shared_ptr<pf::AudioClip> clipOf(double seconds) {
        // The sample count is seconds times the 1000 Hz rate, cut to a whole number: 0.25 s gives
        // 250 samples.
        return pf::AudioClip::fromBytes("tone", WavBuilder::pcm(1, 16, 1000, static_cast<std::size_t>(seconds * 1000)));
    }

    // The clip is set after the component has been added and outside a build scope, so these
    // sources are started by hand with play(). Use buildSource() where the first enable has to see
    // the settings.
    pf::AudioSource& createSource(const char* name, std::shared_ptr<pf::AudioClip> clip) {
        auto& source = engine.createNode(name).addComponent<pf::AudioSource>();
        source.setClip(std::move(clip));
        return source;
    }

    /// A looping source built the way content is built: its fields are set inside the build, so its awake and
    /// its first enable see them. Under parent when one is given.
    pf::AudioSource& buildSource(const char* name, bool playOnAwake, pf::Node* parent = nullptr) {
        // The scope closes when the function returns, so the source has been through its awake by
        // the time the caller gets the reference. Whatever the awake must see has to be set before
        // that; the caller's own changes come later.
        pf::Engine::BuildScope build(engine);
        pf::Node& node = engine.createNode(name);
        if (parent != nullptr) node.setParent(parent, false);
        auto& source = node.addComponent<pf::AudioSource>();
        source.setClip(clipOf(2.0));
        source.setLoop(true);
        source.setPlayOnAwake(playOnAwake);
        return source;
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.runFrame(kFrame);
    }

    /// Gains of the voices playing now, sorted.
    std::vector<float> heardGains() const {
        // Sorting makes the result independent of which voice index a sound was given, so tests
        // can compare the whole list.
        std::vector<float> gains;
        for (int v = 0; v < backend.voiceCount(); ++v)
            if (backend.voice(v).playing()) gains.push_back(backend.voice(v).params.gain);
        std::sort(gains.begin(), gains.end());
        return gains;
    }

    /// The voice playing now with that gain; null when none.
    const pf::NullBackend::Voice* voiceWithGain(float gain) const {
        // Tests give their sources different volumes and use the gain as a label. If two voices
        // share a gain, the one with the lower index is returned.
        for (int v = 0; v < backend.voiceCount(); ++v)
            if (backend.voice(v).playing() && std::abs(backend.voice(v).params.gain - gain) < 1e-5f)
                return &backend.voice(v);
        return nullptr;
    }
};

}  // namespace

TEST_F(AudioSourceTest, PicksTheNullBackendWhenForced) {
    EXPECT_TRUE(audio.isNullBackend());
    EXPECT_EQ(audio.backend().name(), "null");
    EXPECT_EQ(audio.backend().voiceCount(), 2);
}

TEST_F(AudioSourceTest, StateMachine) {
    pf::AudioSource& source = createSource("engine", clipOf(2.0));
    // One row of the script: an action, then the state expected after one more frame.
    struct Step {
        const char* what;
        std::function<void()> action;
        bool playing;
        float time;  ///< s, after one more frame
        int voices;
        double startOffset;  ///< s, of the voice when one plays
    };
    // The rows are one continuous run on a single source, so each starts from the state the row
    // before it left. Moving or removing a row changes the times expected after it.
    const std::vector<Step> steps = {
        {"stopped at first", [] {}, false, 0.0f, 0, 0.0},
        {"play starts the clock with the next frame", [&] { source.play(); }, true, 0.1f, 1, 0.1},
        {"it runs", [] {}, true, 0.2f, 1, 0.1},
        {"pause freezes it and frees the voice", [&] { source.pause(); }, false, 0.2f, 0, 0.0},
        {"paused it stays", [] {}, false, 0.2f, 0, 0.0},
        {"unpause resumes where it was", [&] { source.unpause(); }, true, 0.3f, 1, 0.3},
        {"play again restarts from 0", [&] { source.play(); }, true, 0.1f, 1, 0.1},
        {"stop resets the time", [&] { source.stop(); }, false, 0.0f, 0, 0.0},
        {"pause when stopped does nothing", [&] { source.pause(); }, false, 0.0f, 0, 0.0},
        {"play after that plays", [&] { source.play(); }, true, 0.1f, 1, 0.1},
        {"play from paused restarts", [&] { source.pause(), source.play(); }, true, 0.1f, 1, 0.1},
        {"disabling stops", [&] { source.setEnabled(false); }, false, 0.0f, 0, 0.0},
        {"enabling does not replay", [&] { source.setEnabled(true); }, false, 0.0f, 0, 0.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.action();
        frames(1);
        EXPECT_EQ(source.isPlaying(), step.playing);
        EXPECT_NEAR(source.time(), step.time, 1e-5f);
        ASSERT_EQ(backend.playingCount(), step.voices);
        if (step.voices == 1) {
            // The offset is where in the clip the voice began, so it stays put while the clock
            // runs. A play() between frames gives 0.1, because the next frame moves the clock
            // before the voice starts; after the unpause at 0.2 a new voice starts at 0.3.
            EXPECT_NEAR(backend.voice(0).startOffset, step.startOffset, 1e-5);
        }
    }
}

TEST_F(AudioSourceTest, AClipEndsAfterItsLengthUnlessLooping) {
    pf::AudioSource& once = createSource("once", clipOf(0.45));
    pf::AudioSource& looped = createSource("looped", clipOf(0.45));
    looped.setLoop(true);
    once.play();
    looped.play();
    // Four frames reach 0.4 s, just short of the clip's 0.45 s.
    frames(4);
    EXPECT_TRUE(once.isPlaying());
    EXPECT_NEAR(once.time(), 0.4f, 1e-5f);
    EXPECT_EQ(backend.playingCount(), 2);
    // The fifth frame takes both clocks to 0.5 s, past the end. The single play stops and goes
    // back to 0, while the loop keeps the remainder: 0.5 - 0.45 = 0.05.
    frames(1);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(once.time(), 0.0f);
    ASSERT_EQ(backend.playingCount(), 1);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_NEAR(looped.time(), 0.05f, 1e-5f);  // wrapped, not restarted
    // Which of the two voices survived is not fixed, so the loop looks for the playing one.
    for (int v = 0; v < backend.voiceCount(); ++v) {
        if (backend.voice(v).playing()) {
            EXPECT_TRUE(backend.voice(v).params.loop);
        }
    }
}

TEST_F(AudioSourceTest, PlayInsideAFrameCountsFromTheNextOne) {
    pf::AudioSource& source = createSource("engine", clipOf(2.0));
    // The component sits on the source's own node and calls play() during the engine's update, not
    // between frames as the other tests do.
    source.node().addComponent<PlayInUpdate>().target = source.handle<pf::AudioSource>();
    frames(1);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);  // the frame's time had passed before play()
    // A play() between frames would give 0.1 here, as in the StateMachine test. Inside the frame
    // the clock has not moved yet, so the voice starts at the very beginning.
    EXPECT_EQ(backend.voice(0).startOffset, 0.0);
    frames(1);
    EXPECT_NEAR(source.time(), 0.1f, 1e-5f);
}

TEST_F(AudioSourceTest, TheClockRunsOnUnscaledTimeTimesPitch) {
    pf::AudioSource& source = createSource("engine", clipOf(2.0));
    source.setPitch(2.0f);
    ASSERT_TRUE(engine.time().setTimeScale(0.0f));  // a frozen game still sounds
    source.play();
    // Two frames of 0.1 s at pitch 2 make 0.4 s of clip time, although the time scale is 0.
    frames(2);
    EXPECT_NEAR(source.time(), 0.4f, 1e-5f);
    EXPECT_NEAR(backend.voice(0).params.pitch, 2.0f, 1e-6f);
    // Pitch 0 holds the clock at 0.4 but is not a pause: the source still counts as playing.
    source.setPitch(0.0f);
    frames(1);
    EXPECT_NEAR(source.time(), 0.4f, 1e-5f);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndEndAlone) {
    pf::AudioSource& source = createSource("model", clipOf(2.0));
    source.setVolume(0.8f);
    // A one-shot's gain is its own scale times the source volume: 0.5 * 0.8 = 0.4. The clip itself
    // plays at 0.8, so the two can be told apart by gain.
    source.playOneShot(clipOf(0.25), 0.5f);
    frames(1);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);  // time is the clip's, which is not playing
    EXPECT_EQ(heardGains(), (std::vector<float>{0.4f}));
    ASSERT_NE(voiceWithGain(0.4f), nullptr);
    EXPECT_FALSE(voiceWithGain(0.4f)->params.loop);

    // Starting the clip leaves the running one-shot alone, so both voices are in use for the next
    // frame.
    source.play();
    frames(1);
    EXPECT_EQ(heardGains(), (std::vector<float>{0.4f, 0.8f}));
    frames(1);  // the one-shot has played 0.3 s of its 0.25 s
    EXPECT_EQ(heardGains(), (std::vector<float>{0.8f}));
    // The clip's clock counts the two frames since play(), not the three since the one-shot began.
    EXPECT_NEAR(source.time(), 0.2f, 1e-5f);

    // Stop takes the one-shots with it.
    source.playOneShot(clipOf(1.0));
    frames(1);
    // The clip and the new one-shot take a voice each, which makes the drop to 0 after stop()
    // cover both.
    EXPECT_EQ(backend.playingCount(), 2);
    source.stop();
    frames(1);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(backend.playingCount(), 0);
}

TEST_F(AudioSourceTest, MissingAndFailedClipsDoNotPlay) {
    pf::LogCapture log;
    pf::AudioSource& empty = createSource("empty", nullptr);
    empty.play();
    // Empty bytes are no WAV file, so this clip exists but has failed. That is a different case
    // from the null clip above, with its own message.
    pf::AudioSource& broken = createSource("broken", pf::AudioClip::fromBytes("bad", {}));
    broken.play();
    broken.playOneShot(broken.clip());
    frames(1);
    EXPECT_FALSE(empty.isPlaying());
    EXPECT_FALSE(broken.isPlaying());
    EXPECT_EQ(backend.playingCount(), 0);
    EXPECT_TRUE(log.contains("AudioSource on 'empty': play() without a clip"));
    // One line from play() and one from playOneShot(): both check the clip's state.
    EXPECT_EQ(log.count("which failed to load"), 2);
}

TEST_F(AudioSourceTest, LowerPriorityYieldsWhenVoicesRunOut) {
    const auto clip = clipOf(2.0);
    pf::AudioSource& a = createSource("a", clip);  // default priority 128
    pf::AudioSource& b = createSource("b", clip);
    pf::AudioSource& c = createSource("c", clip);  // same priority as a, registered later
    // The volumes serve as labels here: the gains found on the voices tell which sources are
    // heard.
    a.setVolume(0.3f);
    b.setVolume(0.5f);
    // Lower numbers win. With b at 0, a and c tie at 128 for the second voice, and a gets it as
    // the one registered first.
    b.setPriority(0);
    c.setVolume(0.7f);
    for (pf::AudioSource* source : {&a, &b, &c}) source->play();
    frames(2);
    EXPECT_EQ(heardGains(), (std::vector<float>{0.3f, 0.5f}));
    EXPECT_TRUE(c.isPlaying());  // unheard, but its clock runs
    EXPECT_NEAR(c.time(), 0.2f, 1e-5f);

    // A more important c takes a's voice.
    c.setPriority(64);
    frames(1);
    // At 64, c now beats a's 128, while b keeps its voice with 0.
    EXPECT_EQ(heardGains(), (std::vector<float>{0.5f, 0.7f}));
    ASSERT_NE(voiceWithGain(0.7f), nullptr);
    // Three frames have run since play(), so c enters at 0.3 s, not at the start of the clip.
    EXPECT_NEAR(voiceWithGain(0.7f)->startOffset, 0.3, 1e-5);  // joins at its own time

    // A freed voice goes back to a, at a's time.
    b.stop();
    frames(1);
    EXPECT_EQ(heardGains(), (std::vector<float>{0.3f, 0.7f}));
    // Four frames have run, and a's clock kept going through the one in which it had no voice.
    EXPECT_NEAR(voiceWithGain(0.3f)->startOffset, 0.4, 1e-5);
}

TEST_F(AudioSourceTest, PositionsFollowTheNodes) {
    pf::Node& ears = engine.createNode("ears");
    ears.addComponent<pf::AudioListener>();
    pf::AudioSource& source = createSource("engine", clipOf(5.0));
    source.setSpatialBlend(1.0f);
    // With these limits the gain falls in a line from 1 m to 11 m: 1 - (d - 1) / 10. At 6 m that
    // is 0.5, and at 2.5 m, where the listener has walked up, 0.85.
    source.setMinDistance(1.0f);
    source.setMaxDistance(11.0f);
    // The rows move the nodes by metres in one frame. Without this, such jumps would count as
    // speed and shift the pitch.
    source.setDopplerLevel(0.0f);
    source.node().setPosition({6, 0, 0});
    source.setLoop(true);
    source.play();

    // Positions are in world space, while the expected direction is relative to the listener. That
    // is why turning the listener by 180 degrees moves the sound from right (+x) to left (-x)
    // though nothing else moved.
    struct Row {
        const char* what;
        pf::Vec3 sourceAt, listenerAt;
        pf::Quat listenerRotation;
        float gain;
        pf::Vec3 direction;
    };
    const std::vector<Row> rows = {
        {"half way out, on the right", {6, 0, 0}, {}, {}, 0.5f, {1, 0, 0}},
        {"moved to the edge", {11, 0, 0}, {}, {}, 0.0f, {1, 0, 0}},
        {"listener walked up to it", {11, 0, 0}, {8.5f, 0, 0}, {}, 0.85f, {1, 0, 0}},
        {"listener turned round",
         {11, 0, 0},
         {8.5f, 0, 0},
         pf::Quat::angleAxis(180, pf::Vec3::up()),
         0.85f,
         {-1, 0, 0}},
        {"inside min distance", {11, 0, 0.5f}, {11, 0, 0}, {}, 1.0f, {0, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        source.node().setPosition(row.sourceAt);
        ears.setPosition(row.listenerAt);
        ears.setRotation(row.listenerRotation);
        frames(1);
        // This also holds for the row at the edge: a source at gain 0 keeps its voice instead of
        // ending.
        ASSERT_EQ(backend.playingCount(), 1);
        EXPECT_NEAR(backend.voice(0).params.gain, row.gain, 1e-5f);
        EXPECT_NEAR(backend.voice(0).params.direction.x, row.direction.x, 1e-5f);
        EXPECT_NEAR(backend.voice(0).params.direction.z, row.direction.z, 1e-5f);
    }
}

TEST_F(AudioSourceTest, MotionBetweenFramesGivesDoppler) {
    engine.createNode("ears").addComponent<pf::AudioListener>();
    pf::AudioSource& source = createSource("plane", clipOf(5.0));
    source.setSpatialBlend(1.0f);
    source.setMaxDistance(1000.0f);
    // The listener stays at the origin, so a falling z is a straight approach.
    source.node().setPosition({0, 0, 100});
    source.play();
    frames(1);  // the first frame has no velocity yet
    EXPECT_NEAR(backend.voice(0).params.pitch, 1.0f, 1e-6f);
    // Approaching at c/10 (one frame of 0.1 s covers c/100 m).
    for (int i = 1; i <= 2; ++i) {
        // Each step is c/100 in 0.1 s, a speed of c/10, so the pitch factor is 1 / (1 - 0.1) = 1 /
        // 0.9. The position is worked out from 100 each time, which keeps both steps equal.
        source.node().setPosition({0, 0, 100 - i * pf::kSpeedOfSound / 100});
        frames(1);
        EXPECT_NEAR(backend.voice(0).params.pitch, 1.0f / 0.9f, 1e-4f);
    }
    // The clock follows the shifted pitch.
    EXPECT_NEAR(source.time(), 0.1f + 2 * 0.1f / 0.9f, 1e-4f);
}

TEST_F(AudioSourceTest, MuteVolumeAndMasterVolume) {
    pf::AudioSource& source = createSource("engine", clipOf(5.0));
    source.setVolume(0.6f);
    source.play();
    audio.setMasterVolume(0.5f);
    frames(1);
    // The master volume is not multiplied into the voice, or this would be 0.3. The backend holds
    // it apart as its own gain.
    EXPECT_NEAR(backend.voice(0).params.gain, 0.6f, 1e-6f);
    EXPECT_EQ(backend.masterGain(), 0.5f);
    source.setMute(true);
    frames(1);
    EXPECT_EQ(backend.voice(0).params.gain, 0.0f);  // silent but still going
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.2f, 1e-5f);

    struct Row {
        float set, stored;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The order counts: the infinite value is refused, so its row expects the 0.25 stored by the
    // row before it.
    const std::vector<Row> rows = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}, {inf, 0.25f}};  // inf: kept
    for (const Row& row : rows) {
        audio.setMasterVolume(row.set);
        EXPECT_EQ(audio.masterVolume(), row.stored);
    }
}

TEST_F(AudioSourceTest, SettersClampAndRefuseNonFiniteValues) {
    pf::LogCapture log;
    // No clip is needed, as the setters work on the source's own fields.
    pf::AudioSource& source = createSource("engine", nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    source.setVolume(2.0f);
    source.setPitch(7.0f);
    source.setSpatialBlend(2.0f);
    source.setDopplerLevel(9.0f);
    source.setPriority(1000);
    source.setMinDistance(-4.0f);
    EXPECT_EQ(source.volume(), 1.0f);
    EXPECT_EQ(source.pitch(), pf::AudioSource::kMaxPitch);
    EXPECT_EQ(source.spatialBlend(), 1.0f);
    EXPECT_EQ(source.dopplerLevel(), pf::AudioSource::kMaxDopplerLevel);
    EXPECT_EQ(source.priority(), pf::AudioSource::kMaxPriority);
    EXPECT_EQ(source.minDistance(), 0.0f);
    source.setPitch(nan);
    source.setMaxDistance(nan);
    EXPECT_EQ(source.pitch(), pf::AudioSource::kMaxPitch);
    // Not set before in this test, so 500 is the default that survives the refused NaN.
    EXPECT_EQ(source.maxDistance(), 500.0f);
    // Two lines for the two NaN calls. The out-of-range values above are clamped without a
    // "refused" line, or the count would be higher.
    EXPECT_EQ(log.count("refused"), 2);
}

TEST_F(AudioSourceTest, BuffersAreSharedAndReleasedWithTheirClips) {
    auto clip = clipOf(1.0);
    // Each source gets its own shared pointer to the clip, and the test keeps a third one.
    pf::AudioSource& first = createSource("first", clip);
    pf::AudioSource& second = createSource("second", clip);
    first.play();
    second.play();
    frames(1);
    // The buffer belongs to the clip, not to the source: two voices play but only one buffer is
    // uploaded.
    EXPECT_EQ(backend.bufferCount(), 1u);
    EXPECT_EQ(backend.voice(0).buffer, backend.voice(1).buffer);

    // Destroying a playing source frees its voice; the clip is still held.
    engine.destroyImmediate(first.node());
    frames(1);
    EXPECT_EQ(backend.playingCount(), 1);
    EXPECT_EQ(backend.bufferCount(), 1u);

    // Once nobody holds the clip, its buffer goes (after its voice stopped).
    second.setClip(nullptr);
    // The first source is gone and the second has let go, so this drops the last holder. The
    // buffer itself is released by the frame that follows.
    clip.reset();
    frames(1);
    EXPECT_EQ(backend.playingCount(), 0);
    EXPECT_EQ(backend.bufferCount(), 0u);
}

TEST_F(AudioSourceTest, ACopyTakesTheSettingsButNotThePlayback) {
    pf::AudioSource& source = createSource("model", clipOf(2.0));
    source.setLoop(true);
    source.setVolume(0.3f);
    source.setSpatialBlend(1.0f);
    source.setPriority(7);
    source.play();
    // Takes the source to 0.2 s, so that a copied clock or playing state would show in the checks
    // on the copy.
    frames(2);
    pf::Node& copyNode = engine.instantiate(source.node());
    auto& copy = *copyNode.getComponent<pf::AudioSource>();
    // Both point to the same clip object; the audio data is not duplicated.
    EXPECT_EQ(copy.clip(), source.clip());
    EXPECT_TRUE(copy.loop());
    EXPECT_EQ(copy.volume(), 0.3f);
    EXPECT_EQ(copy.spatialBlend(), 1.0f);
    EXPECT_EQ(copy.priority(), 7);
    EXPECT_FALSE(copy.isPlaying());
    EXPECT_EQ(copy.time(), 0.0f);
    // Both play on their own voices.
    copy.play();
    frames(1);
    EXPECT_EQ(backend.playingCount(), 2);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsTheClipEachTimeTheSourceStartsRunning) {
    struct Row {
        const char* what;
        bool playOnAwake;
    };
    const Row rows[] = {{"without the flag it waits for play()", false}, {"with the flag it starts by itself", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The text of the row doubles as the node's name.
        pf::AudioSource& source = buildSource(row.what, row.playOnAwake);
        // Checked before a frame has run: the start comes from the awake and enable at the end of
        // the build, not from the module's next pass.
        EXPECT_EQ(source.isPlaying(), row.playOnAwake) << "after its awake";
        frames(3);
        EXPECT_EQ(source.isPlaying(), row.playOnAwake);
        EXPECT_NEAR(source.time(), row.playOnAwake ? 0.3f : 0.0f, 1e-5f) << "its clock runs from the next frame";
        EXPECT_EQ(backend.playingCount(), row.playOnAwake ? 1 : 0);

        source.setEnabled(false);
        frames(1);
        EXPECT_FALSE(source.isPlaying()) << "disabling stops it";
        EXPECT_EQ(backend.playingCount(), 0);
        source.setEnabled(true);
        // One frame after the restart the clock reads 0.1, where a resume would have gone on from
        // 0.3. Without the flag the source stays stopped, as in the StateMachine test.
        frames(1);
        EXPECT_EQ(source.isPlaying(), row.playOnAwake) << "re-enabled";
        EXPECT_NEAR(source.time(), row.playOnAwake ? 0.1f : 0.0f, 1e-5f) << "from the start again";

        source.node().setActive(false);
        frames(1);
        EXPECT_FALSE(source.isPlaying());
        source.node().setActive(true);
        // Switching the node off and on acts like disabling and enabling the component: the clip
        // starts over and two frames give 0.2.
        frames(2);
        EXPECT_EQ(source.isPlaying(), row.playOnAwake) << "its node active again";
        EXPECT_NEAR(source.time(), row.playOnAwake ? 0.2f : 0.0f, 1e-5f);
        EXPECT_EQ(backend.playingCount(), row.playOnAwake ? 1 : 0);
        // The source must go before the next row, whose voice counts cover the whole engine.
        engine.destroyImmediate(source.node());
        frames(1);
    }
}

TEST_F(AudioSourceTest, PlayOnAwakeWaitsForAnInactiveNodeAndNeedsAClip) {
    pf::LogCapture log;
    pf::AudioSource* hidden = nullptr;
    {
        pf::Engine::BuildScope build(engine);
        pf::Node& node = engine.createNode("hidden");
        // The node is switched off inside the build, so the component wakes on an inactive node
        // and its first enable has to wait.
        node.setActive(false);
        hidden = &node.addComponent<pf::AudioSource>();
        hidden->setClip(clipOf(2.0));
        hidden->setPlayOnAwake(true);
    }
    pf::AudioSource& empty = buildSource("empty", true);
    // The build gave this source a clip and the flag. Taking the clip away and switching it off
    // and on sends it through the automatic start with nothing to play.
    empty.setClip(nullptr);
    empty.setEnabled(false);
    empty.setEnabled(true);
    frames(1);
    EXPECT_FALSE(hidden->isPlaying()) << "awake on an inactive node, but not running";
    EXPECT_FALSE(empty.isPlaying());
    // An explicit play() without a clip logs a message, as MissingAndFailedClipsDoNotPlay checks;
    // the automatic start must stay quiet.
    EXPECT_EQ(log.count("without a clip"), 0) << "a source without a clip has nothing to start";
    // Activating the node brings the delayed enable, and with it the start.
    hidden->node().setActive(true);
    frames(1);
    EXPECT_TRUE(hidden->isPlaying());
    EXPECT_EQ(backend.playingCount(), 1);
}

TEST_F(AudioSourceTest, ACopyOfABuiltObjectPlaysOnAwakeOnItsOwnVoice) {
    pf::Node& model = engine.createNode("Model");
    pf::AudioSource& original = buildSource("engine", true, &model);
    original.setVolume(0.5f);
    // Puts the first source at 0.3 s, so that its clock can be told from the copy's.
    frames(3);
    ASSERT_TRUE(original.isPlaying());

    pf::Node& copyRoot = engine.instantiate(model);
    // The source sits on a child of the copied node, so the search has to go below the root.
    auto* copy = copyRoot.getComponentInChildren<pf::AudioSource>();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &original);
    EXPECT_TRUE(copy->playOnAwake());
    // True before a frame has run, unlike the copy in ACopyTakesTheSettingsButNotThePlayback,
    // whose source was not built to play on awake.
    EXPECT_TRUE(copy->isPlaying()) << "the copy starts by itself";
    frames(1);
    EXPECT_NEAR(copy->time(), 0.1f, 1e-5f) << "from its own start";
    EXPECT_NEAR(original.time(), 0.4f, 1e-5f);
    // Both gains are 0.5 because the copy took the volume set after the build. Two entries also
    // mean two separate voices.
    EXPECT_EQ(heardGains(), (std::vector<float>{0.5f, 0.5f}));
}

// The module runs every source once a frame; playing, competing and moving sources allocate nothing then.
TEST_F(AudioSourceTest, AFrameOfPlayingSourcesAllocatesNothing) {
    engine.createNode("ears").addComponent<pf::AudioListener>();
    std::vector<pf::AudioSource*> sources;
    for (const char* name : {"heli", "boat", "car"}) {  // three sounds for two voices
        pf::AudioSource& source = buildSource(name, true);
        source.setSpatialBlend(1.0f);
        source.setMaxDistance(100.0f);
        sources.push_back(&source);
    }
    // A fourth sound for the two voices. At 30 s it is far longer than the frames run here, so it
    // does not end during the measurement.
    sources[0]->playOneShot(clipOf(30.0));
    frames(2);
    ASSERT_EQ(backend.playingCount(), 2);
    const auto frame = [&](int n) {
        // Moving the nodes and changing the pitch gives the module new distances, speeds and
        // pitches to work out in each pass. These setters run while counting is on, so they must
        // not allocate either.
        for (std::size_t i = 0; i < sources.size(); ++i) {
            sources[i]->node().setPosition({static_cast<float>(i), 0, 0.1f * static_cast<float>(n)});
            sources[i]->setPitch(0.5f + 0.02f * static_cast<float>(n));
        }
        // On even n the third source has the top priority and on odd n the lowest, so it keeps
        // winning and losing a voice.
        sources[2]->setPriority(n % 2 == 0 ? 0 : pf::AudioSource::kMaxPriority);  // voices change hands
        // Called directly so that the count covers the audio module and the setters above, not the
        // rest of an engine frame.
        audio.preCull();
    };
    // Every clip has been heard once (its first hearing uploads it to the backend).
    frame(0);
    frame(1);
    rcsim::test::allocationCount = 0;
    rcsim::test::countingAllocations = true;
    for (int n = 2; n < 50; ++n) frame(n);
    // Counting stops before the check, as the test framework may allocate memory of its own.
    rcsim::test::countingAllocations = false;
    EXPECT_EQ(rcsim::test::allocationCount.load(), 0);
    EXPECT_TRUE(sources[2]->isPlaying());

    // A counter that never moved would also give the 0 expected above. One deliberate allocation
    // shows that it does count.
    rcsim::test::countingAllocations = true;
    auto probe = std::make_unique<int>(1);
    rcsim::test::countingAllocations = false;
    EXPECT_GE(rcsim::test::allocationCount.load(), 1) << "the counter counts";
}
