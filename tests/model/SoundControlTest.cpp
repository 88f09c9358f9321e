/*
 * Drives a model's sound set without real audio output and checks which files or scene nodes it
 * uses, when it becomes ready, and the pitch, volume, looping and muting of its sources. A test
 * sets up the ModelControl, calls organizeSound with load method 1 (files) or 2 (audio nodes
 * already in the scene), updates until the set is ready, then changes inputs such as rpm,
 * modelCrash or modelTransState and updates again. Source settings are read right after an update,
 * the null backend only after an engine frame. The controller is disabled, so the tests make the
 * sound updates themselves.
 */
#include "model/SoundControl.h"

#include "model/ModelControl.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullBackend.h"
#include "platform/io/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"

#include "support/SourceTree.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rcsim {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 0.02f;  ///< s per test frame
// Stands for a rotor, propeller or water factor that delivers no usable number; the rows that use
// it expect the same sounds as for a value of 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

fs::path fixtures() {
    return test::sourceRoot() / "tests/fixtures/model";
}

std::vector<std::uint8_t> bytesOf(const fs::path& file) {
    // A file that cannot be opened gives an empty vector here, not an error.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A short, loud mono clip from the test model (decoded at once).
std::shared_ptr<pf::AudioClip> engineClip() {
    // Static, so the file is read from disk once; later calls build their clip from the bytes kept
    // here.
    static const std::vector<std::uint8_t> bytes = bytesOf(fixtures() / "testplane/wavdata/plane.wav");
    return pf::AudioClip::fromBytes("plane", bytes);
}

/// Updates until the set is ready (clips read from files load on their own threads); false when it never is.
bool waitUntilReady(SoundControl& sound) {
    // The set looks at its clips during update, so the loop has to keep calling it while the
    // loader threads work. 1000 rounds with a sleep of 2 ms each let it wait for about two seconds
    // or somewhat longer before giving up. A set that is already ready returns without an update
    // or a sleep.
    for (int i = 0; i < 1000 && !sound.ready; ++i) {
        sound.update(kFrame);
        if (!sound.ready) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return sound.ready;
}

/// A model root "Model" with its controller (kept from running its own steps) in an engine of its own with
/// audio on the null backend, for table rows that each need a fresh model.
struct FreshModel {
    FreshModel() {
        // With the controller disabled, engine.runFrame can move the audio along without the
        // controller's own steps adding to the updates that the test makes.
        mc.setEnabled(false);
        mc.model = model.handle();
    }
    /// Audio nodes "audio0" .. "audio" + (count - 1) under the model, each with a source playing the engine clip.
    void addAudioNodes(int count) {
        // The names must count up from audio0 without a gap, because load method 2 looks for
        // buffer i under the name "audio" + i.
        for (int i = 0; i < count; ++i)
            engine.createNode("audio" + std::to_string(i), &model)
                .addComponent<pf::AudioSource>()
                .setClip(engineClip());
    }
    // A cast to a reference throws std::bad_cast if the audio module runs on another backend, so a
    // wrong set-up cannot go unnoticed.
    const pf::NullBackend& backend() { return dynamic_cast<const pf::NullBackend&>(audio.backend()); }

    // The engine must be declared first: members are initialised in this order, and the audio
    // module, the node and the controller below are references to objects that it creates.
    pf::Engine engine;
    pf::Audio& audio = engine.addModule<pf::Audio>(pf::AudioOptions{.forceNullBackend = true});
    pf::Node& model = engine.createNode("Model");
    ModelControl& mc = model.addComponent<ModelControl>();
};

struct Sound {
    float pitch;
    float volume;
};

/// A model root "Model" with its controller (kept from running its own steps) in an engine with audio on
/// the null backend and physics, so the sounds can be checked against the model's rotation and what the
/// backend is told.
class ModelSounds : public ::testing::Test {
protected:
    ModelSounds() {
        root.setPosition({0, 0, 0});
        controller.setEnabled(false);  // its own steps are not under test here
        controller.model = root.handle();
    }

    /// A scene object's audio node "audio" + i with a source playing clip (none: a source without a clip).
    pf::AudioSource& addAudioNode(int i, std::shared_ptr<pf::AudioClip> clip) {
        auto& source = engine.createNode("audio" + std::to_string(i), &root).addComponent<pf::AudioSource>();
        if (clip) source.setClip(std::move(clip));
        return source;
    }

    /// Scene object with count working audio nodes, sounds organised as load method 2.
    void organizeSceneObject(int count) {
        for (int i = 0; i < count; ++i) addAudioNode(i, engineClip());
        // Load method 2 takes its sources from the scene, so the folder and the model name stay
        // empty.
        ModelControl::organizeSound(2, controller, "", "");
    }

    /// Updates until the set is ready (clips read from files load on their own threads).
    void updateUntilReady() { ASSERT_TRUE(waitUntilReady(sound())); }

    /// Ready, then one update that starts the loops (a first start plays at volume 1).
    void readyAndStarted() {
        updateUntilReady();
        sound().update(kFrame);
    }

    SoundControl& sound() { return controller.sound; }
    // Dereferences the optional sres, so it may be called only once organizeSound has made a set;
    // a model without sounds has none.
    SoundResource& buffer(int i) { return (*sound().sres)[static_cast<std::size_t>(i)]; }
    pf::AudioSource& source(int i) { return *buffer(i).asr.get(); }
    // Reads the settings on the source itself. Tests that want to know what the backend was told
    // run an engine frame first.
    Sound heard(int i) { return {source(i).pitch(), source(i).volume()}; }
    const pf::NullBackend& backend() { return dynamic_cast<const pf::NullBackend&>(audio.backend()); }

    pf::Engine engine;
    pf::Audio& audio = engine.addModule<pf::Audio>(pf::AudioOptions{.forceNullBackend = true});
    pf::PhysicsWorld& physics = engine.addModule<pf::PhysicsWorld>();
    pf::Node& root = engine.createNode("Model");
    ModelControl& controller = root.addComponent<ModelControl>();
};

void expectSound(Sound actual, Sound expected, const std::string& what) {
    // Pitch and volume come out of float arithmetic on several inputs, so they are compared with a
    // tolerance and not for equality.
    EXPECT_NEAR(actual.pitch, expected.pitch, 1e-4f) << what << ": pitch";
    EXPECT_NEAR(actual.volume, expected.volume, 1e-4f) << what << ": volume";
}

// --- sets and loading ------------------------------------------------------------------------------------

TEST_F(ModelSounds, SetFollowsTheModelTypeSubtypeAndConvertibility) {
    struct Row {
        const char* what;
        float modelType;
        float modelSubType;
        int transCapab;
        std::vector<std::string> files;  ///< base names without "/wavdata/"; empty: no sound set
        std::vector<int> playTypes;
    };
    // The 13 buffers form one group per mode: 0 to 4 helicopter, 5 and 6 plane, 7 and 8 boat, 9
    // and 10 car, 11 and 12 drone. The tests for convertible models address the buffers by these
    // indices, so the order matters.
    const std::vector<std::string> convertible = {"blade.wav", "heli.wav",   "idle.wav",  "flap.wav",  "crash1.wav",
                                                  "plane.wav", "plane1.wav", "boat.wav",  "boat1.wav", "car.wav",
                                                  "car1.wav",  "drone.wav",  "drone1.wav"};
    // 1 marks a sound that loops and 0 one that plays once. The entries line up with the file
    // names above by index.
    const std::vector<int> convertibleTypes = {1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    // The subtype can override the type: a helicopter of subtype 2 gets the plane's set. A boat
    // gets the convertible set even with a transCapab of 0, while a car gets it with 8 and has no
    // sound at all with 0.
    const std::vector<Row> rows = {
        {"helicopter", 0, 0, 0, {"blade.wav", "heli.wav", "idle.wav", "flap.wav", "crash1.wav"}, {1, 1, 1, 1, 0}},
        {"plane", 1, 0, 0, {"plane.wav", "crash1.wav"}, {1, 0}},
        {"plane of car subtype", 1, 1, 0, {"carengine.wav", "wheeltump.wav"}, {1, 1}},
        {"drone subtype sounds as a plane", 1, 2, 0, {"plane.wav", "crash1.wav"}, {1, 0}},
        {"helicopter with drone subtype sounds as a plane", 0, 2, 0, {"plane.wav", "crash1.wav"}, {1, 0}},
        {"plain boat", 2, 0, 0, convertible, convertibleTypes},
        {"convertible plane", 1, 0, 31, convertible, convertibleTypes},
        {"convertible car", 3, 0, 8, convertible, convertibleTypes},
        {"plain car", 3, 0, 0, {}, {}},
        {"plain drone", 4, 0, 0, {}, {}},
        {"plane of another subtype", 1, 5, 0, {}, {}},
        {"unknown type", 99, 0, 0, {}, {}},
    };
    // The folder stays empty. Names, play types and nodes are in place as soon as organizeSound
    // returns, whether or not the files can be read.
    test::TempDir models;
    for (const Row& row : rows) {
        // Each row needs a fresh model, because load method 1 adds a node to the model for each
        // buffer and leftovers would spoil the child count below.
        FreshModel fresh;
        pf::Node& model = fresh.model;
        ModelControl& mc = fresh.mc;
        mc.modelType = row.modelType;
        mc.modelSubType = row.modelSubType;
        mc.modelTransCapab = row.transCapab;
        pf::LogCapture log;  // the files are not there: each buffer logs its failure
        ModelControl::organizeSound(1, mc, models.path().string() + "/", "m1");

        const SoundControl& set = mc.sound;
        EXPECT_EQ(set.NUM_BUFFERS, static_cast<int>(row.files.size())) << row.what;
        EXPECT_EQ(set.playTypes, row.playTypes) << row.what;
        // A mismatch has to end the test here, since the loop below dereferences sres for each
        // file of the row.
        ASSERT_EQ(set.sres.has_value(), !row.files.empty()) << row.what;
        EXPECT_EQ(model.childCount(), row.files.size()) << row.what;
        for (std::size_t i = 0; i < row.files.size(); ++i) {
            const SoundResource& b = (*set.sres)[i];
            EXPECT_EQ(set.baseNames[i], "/wavdata/" + row.files[i]) << row.what;
            EXPECT_EQ(fs::path(b.fileName), models.path() / "m1/wavdata" / row.files[i]) << row.what;
            EXPECT_EQ(b.playType, row.playTypes[i]) << row.what;
            EXPECT_EQ(b.soundObjName, "audio" + std::to_string(i)) << row.what;
            EXPECT_EQ(model.child(i)->name(), b.soundObjName) << row.what;
            EXPECT_EQ(b.asr.get(), model.child(i)->getComponent<pf::AudioSource>()) << row.what;
        }
    }
}

TEST_F(ModelSounds, TheTestModelsFilesLoadAndSound) {
    // With and without the separator at the end of the models' folder.
    for (const std::string& folder : {fixtures().string() + "/", fixtures().string()}) {
        FreshModel fresh;
        ModelControl& mc = fresh.mc;
        mc.modelType = ModelControl::MODELTYPE_PLANE;
        ModelControl::organizeSound(1, mc, folder, "testplane");
        ASSERT_EQ(mc.sound.NUM_BUFFERS, 2);
        ASSERT_TRUE(waitUntilReady(mc.sound)) << folder;

        for (int i = 0; i < 2; ++i) {
            const SoundResource& b = (*mc.sound.sres)[static_cast<std::size_t>(i)];
            const pf::AudioSource& s = *b.asr.get();
            // 4 is the state of a buffer that has loaded; one that failed ends at -1.
            EXPECT_EQ(b.loadState, 4) << folder << " buffer " << i;
            EXPECT_TRUE(b.error.empty()) << b.error;
            ASSERT_NE(s.clip(), nullptr);
            EXPECT_TRUE(s.clip()->isReady());
            EXPECT_EQ(s.loop(), i == 0);  // the engine loops, the crash plays once
            EXPECT_EQ(s.priority(), i);
            EXPECT_FLOAT_EQ(s.dopplerLevel(), 2);
            EXPECT_FLOAT_EQ(s.spatialBlend(), 1);
        }
        EXPECT_EQ((*mc.sound.sres)[0].asr->clip()->name(), "plane");
        EXPECT_EQ((*mc.sound.sres)[1].asr->clip()->name(), "crash1");

        // Full engine speed: the engine is heard at pitch 2 and full volume (listener at the model).
        mc.rpm = 1;
        // The first update starts the loop at volume 1 and the second sets the volume from the
        // engine speed. The engine frame after them passes both values on to the backend, where
        // rpm 1 gives a pitch of 0.5 + 1.5 * 1 = 2.
        mc.sound.update(kFrame);
        mc.sound.update(kFrame);
        fresh.engine.runFrame(kFrame);
        const auto& nullBackend = fresh.backend();
        // The one voice is the engine loop; the crash sound is loaded but nothing has triggered
        // it.
        ASSERT_EQ(nullBackend.playingCount(), 1);
        EXPECT_NEAR(nullBackend.voice(0).params.pitch, 2.0f, 1e-4f);
        EXPECT_NEAR(nullBackend.voice(0).params.gain, 1.0f, 1e-4f);
        EXPECT_TRUE(nullBackend.voice(0).params.loop);
    }
}

TEST_F(ModelSounds, FilesAreReadAsPathsSoFolderNamesNeedNoEscaping) {
    // Characters that a file URL would have to escape, or would read as its fragment or query.
    for (const char* name : {"my model #1", "100% scale", "what?now", "caf\xc3\xa9 plane"}) {
        test::TempDir models;
        // Each folder gets its own copy of both WAV files, so a loaded state is reached only if
        // the name was taken literally, character by character.
        fs::create_directories(models / name / "wavdata");
        for (const char* file : {"plane.wav", "crash1.wav"})
            fs::copy_file(fixtures() / "testplane/wavdata" / file, models.path() / name / "wavdata" / file);
        FreshModel fresh;
        ModelControl& mc = fresh.mc;
        mc.modelType = ModelControl::MODELTYPE_PLANE;
        ModelControl::organizeSound(1, mc, models.path().string(), name);
        ASSERT_TRUE(waitUntilReady(mc.sound)) << name;
        EXPECT_EQ((*mc.sound.sres)[0].loadState, 4) << name << ": " << (*mc.sound.sres)[0].error;
        EXPECT_EQ((*mc.sound.sres)[1].loadState, 4) << name << ": " << (*mc.sound.sres)[1].error;
    }
}

TEST_F(ModelSounds, AnUnreadableFileSilencesOnlyItsBuffer) {
    struct Row {
        const char* what;
        const char* crashFile;  ///< content of wavdata/crash1.wav; null: no such file
    };
    // Null means that no file is written, while the empty string writes a file of zero bytes. The
    // middle row begins like a WAV file but has no usable content after that, so a check of the
    // opening letters alone would let it pass.
    const std::vector<Row> rows = {{"missing file", nullptr}, {"not a WAV file", "RIFF....WAVEnope"}, {"empty", ""}};
    for (const Row& row : rows) {
        test::TempDir models;
        fs::create_directories(models / "m1/wavdata");
        fs::copy_file(fixtures() / "testplane/wavdata/plane.wav", models / "m1/wavdata/plane.wav");
        if (row.crashFile != nullptr) models.write("m1/wavdata/crash1.wav", row.crashFile);
        FreshModel fresh;
        ModelControl& mc = fresh.mc;
        mc.modelType = ModelControl::MODELTYPE_PLANE;
        pf::LogCapture log;
        ModelControl::organizeSound(1, mc, models.path().string(), "m1");
        ASSERT_TRUE(waitUntilReady(mc.sound)) << row.what;  // a broken file does not hold the set back
        const SoundResource& engineBuffer = (*mc.sound.sres)[0];
        const SoundResource& crashBuffer = (*mc.sound.sres)[1];
        EXPECT_EQ(engineBuffer.loadState, 4) << row.what;
        EXPECT_EQ(crashBuffer.loadState, -1) << row.what;
        EXPECT_NE(crashBuffer.error.find("crash1.wav"), std::string::npos) << row.what << ": " << crashBuffer.error;
        EXPECT_TRUE(log.contains("audio1")) << row.what;

        // The engine still sounds; the crash buffer refuses to play and the crash is still taken as sounded.
        mc.rpm = 0.5f;
        mc.modelCrash = 2;
        mc.sound.update(kFrame);
        // 3 marks the crash as dealt with; left at 2, the same request would meet the broken
        // buffer again on the next update.
        EXPECT_EQ(mc.modelCrash, 3) << row.what;
        EXPECT_TRUE(engineBuffer.asr->isPlaying()) << row.what;
        EXPECT_EQ(crashBuffer.playState, 0) << row.what;
        EXPECT_FALSE(crashBuffer.asr->isPlaying()) << row.what;
    }
}

TEST_F(ModelSounds, AnEscapingModelFolderNameLoadsNothingAndStaysSilent) {
    test::TempDir models;
    fs::create_directories(models / "outside/wavdata");
    // A readable plane.wav lies exactly where "../outside" leads, so a buffer without a clip shows
    // that the name was refused and not that the file was missing.
    fs::copy_file(fixtures() / "testplane/wavdata/plane.wav", models / "outside/wavdata/plane.wav");
    fs::create_directories(models / "models");
    controller.modelType = ModelControl::MODELTYPE_PLANE;
    pf::LogCapture log;
    ModelControl::organizeSound(1, controller, (models / "models").string(), "../outside");
    updateUntilReady();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(buffer(i).loadState, -1) << i;
        // A refused buffer keeps an empty path, but it still has its audio source, so later
        // updates have something valid to work on.
        EXPECT_TRUE(buffer(i).fileName.empty()) << i;
        EXPECT_EQ(buffer(i).asr->clip(), nullptr) << i;
    }
    EXPECT_TRUE(log.contains("refused"));
    controller.rpm = 1;
    sound().update(kFrame);
    EXPECT_FALSE(source(0).isPlaying());
}

TEST_F(ModelSounds, SceneObjectBufferThatCannotSoundFailsAloneAndTheRestPlays) {
    struct Row {
        const char* what;
        bool node;                            ///< the scene object has the node "audio1"
        bool source;                          ///< ... with an audio source
        std::shared_ptr<pf::AudioClip> clip;  ///< ... playing this clip
        const char* error;                    ///< part of the buffer's error text
    };
    // Each row gets one step further towards a working buffer: first the node, then the source,
    // then the clip. The last clip is made from 12 zero bytes, which are no WAV data, so it exists
    // but has failed.
    const std::vector<Row> rows = {
        {"missing node", false, false, nullptr, "no node audio1"},
        {"node without a source", true, false, nullptr, "no audio source"},
        {"source without a clip", true, true, nullptr, "has no clip"},
        {"clip that failed", true, true, pf::AudioClip::fromBytes("broken", std::vector<std::uint8_t>(12, 0)),
         "failed to load"},
    };
    for (const Row& row : rows) {
        FreshModel fresh;
        pf::Node& model = fresh.model;
        ModelControl& mc = fresh.mc;
        mc.modelType = ModelControl::MODELTYPE_PLANE;
        fresh.engine.createNode("audio0", &model).addComponent<pf::AudioSource>().setClip(engineClip());
        if (row.node) {
            pf::Node& audio1 = fresh.engine.createNode("audio1", &model);
            if (row.source) audio1.addComponent<pf::AudioSource>().setClip(row.clip);
        }
        pf::LogCapture log;
        ModelControl::organizeSound(2, mc, "", "");
        // Ten updates without a sleep are enough, because the clips here come from memory and are
        // decoded at once; no loader thread has to finish first.
        for (int i = 0; i < 10 && !mc.sound.ready; ++i) mc.sound.update(kFrame);

        ASSERT_TRUE(mc.sound.ready) << row.what;
        const SoundResource& engineBuffer = (*mc.sound.sres)[0];
        const SoundResource& crashBuffer = (*mc.sound.sres)[1];
        EXPECT_EQ(engineBuffer.loadState, 4) << row.what;
        EXPECT_EQ(crashBuffer.loadState, -1) << row.what;
        EXPECT_NE(crashBuffer.error.find(row.error), std::string::npos) << row.what << ": " << crashBuffer.error;
        EXPECT_TRUE(log.contains("audio1")) << row.what;
        EXPECT_EQ(model.childCount(), row.node ? 2u : 1u) << row.what;  // nothing is added to a scene object

        mc.rpm = 1;
        mc.modelCrash = 2;
        // The first update handles the crash and the engine falls silent from the next one on, so
        // the volume is checked only after both.
        mc.sound.update(kFrame);
        mc.sound.update(kFrame);
        const pf::AudioSource& engineSource = *engineBuffer.asr.get();
        EXPECT_TRUE(engineSource.isPlaying()) << row.what;
        EXPECT_TRUE(engineSource.loop()) << row.what;
        EXPECT_NEAR(engineSource.volume(), 0, 1e-6f) << row.what;  // the crash has silenced the engine
        EXPECT_EQ(crashBuffer.playState, 0) << row.what;
    }
}

TEST_F(ModelSounds, SceneObjectClipStillLoadingHoldsTheSetBack) {
    controller.modelType = ModelControl::MODELTYPE_PLANE;
    addAudioNode(0, engineClip());
    // This clip is read on its own thread, unlike engineClip's, so it may still be loading when
    // the updates begin.
    addAudioNode(1, pf::AudioClip::loadFile(fixtures() / "testplane/wavdata/crash1.wav"));
    ModelControl::organizeSound(2, controller, "", "");
    const pf::AudioClip& loading = *source(1).clip();
    sound().update(kFrame);
    sound().update(kFrame);
    // The loader thread may already be done, so the check applies only while the clip is still
    // loading. If it is loading now, it was also loading during both updates, and the set cannot
    // have become ready.
    if (loading.state() == pf::AudioClipState::Loading) {
        EXPECT_FALSE(sound().ready);
    }
    updateUntilReady();
    EXPECT_EQ(buffer(1).loadState, 4);
    EXPECT_FALSE(source(1).loop());
}

TEST_F(ModelSounds, OtherLoadMethodsHaveNoSound) {
    controller.modelType = ModelControl::MODELTYPE_PLANE;
    addAudioNode(0, engineClip());
    pf::LogCapture log;
    // 0 is neither of the two load methods, so no set is made, although a plane has sounds and a
    // usable node is there.
    ModelControl::organizeSound(0, controller, "", "");
    EXPECT_FALSE(sound().sres.has_value());
    EXPECT_TRUE(log.contains("load method 0"));
    sound().update(kFrame);  // nothing to update, nothing breaks
    controller.muteSound(1);
    // The node was never taken into a set, so muting the model leaves its source alone.
    EXPECT_FALSE(root.child(0)->getComponent<pf::AudioSource>()->mute());
}

// --- pitch and volume ------------------------------------------------------------------------------------

TEST_F(ModelSounds, HelicopterSoundsFollowEngineSpeedBladePitchRotationAndThrottleHold) {
    constexpr int kBlade = 0, kHover = 1, kIdle = 2, kFlap = 3;
    // A loop that should not be heard goes to pitch 1 and volume 0 but keeps playing, which the
    // loop over the rows checks for all four engine sounds.
    const Sound off{1, 0};
    struct Row {
        const char* what;
        float rpm;
        // In a stall the flap sound fades in over the 6 degrees above 6: a pitch of 7 gives (7 -
        // 6) / 6 = 0.1667, 9 gives 0.5 and 12 gives 1. At 9 and 12 the blade sound sits at pitch
        // 1, while at 7, below the limit of 7.2, it still follows the load: 0.8 - 0.016 * 7 =
        // 0.688.
        float pitchDeg;  ///< relativePropPitchDegree
        // y is the yaw that loads the rotor. x and z count towards the stall through the angle
        // turned in the frame: 0.2 * 0.02 = 0.004 rad passes the limit of 0.002, and 0.05 * 0.02 =
        // 0.001 does not.
        pf::Vec3 spin;   ///< rad/s, world
        // Under hold the idle sound stays at pitch 1 for both rotor speeds and hover is silent; a
        // fast rotor is still heard through the blade sound.
        float hold;      ///< throttleHold
        // 1 is an electric motor, which has no idle sound; 0 keeps it.
        float planeType;
        // With 0 the yaw no longer loads the rotor: the pitch stays at 0.8, where the same 2 rad/s
        // give 0.77 in a normal frame.
        float dt;  ///< s
        // Blade and hover normally play at the rotor load. At rpm 0.8, a blade pitch of 5 degrees
        // takes off 0.08 and leaves 0.72; at 20 degrees the 0.32 is capped to 0.15, which leaves
        // 0.65. Below a load of 0.1 the idle sound takes over at 0.95 plus the load, so a stopped
        // rotor with its floor of 0.01 gives 0.96.
        Sound blade, hover, idle, flap;
    };
    // Rotor load x = |rpm| - min(0.016 * |pitch|, 0.15) - clamp(0.015 * yaw rate, -0.1, 0.1), at least 0.01.
    const std::vector<Row> rows = {
        {"idling", 0.05f, 0, {}, 0, 0, kFrame, off, off, {1.0f, 0.5f}, off},
        {"idling electric", 0.05f, 0, {}, 0, 1, kFrame, off, off, off, off},
        {"stopped: load floor", 0, 0, {}, 0, 0, kFrame, off, off, {0.96f, 0.5f}, off},
        {"hovering", 0.8f, 0, {}, 0, 0, kFrame, {0.8f, 0.4f}, {0.8f, 1}, off, off},
        {"reverse speed counts by size", -0.8f, 0, {}, 0, 0, kFrame, {0.8f, 0.4f}, {0.8f, 1}, off, off},
        {"just below hover", 0.0999f, 0, {}, 0, 0, kFrame, off, off, {1.0499f, 0.5f}, off},
        {"throttle hold, rotor fast", 0.8f, 0, {}, 1, 0, kFrame, {0.72f, 0.6f}, off, {1, 0.5f}, off},
        {"throttle hold, rotor slow", 0.2f, 0, {}, 1, 0, kFrame, off, off, {1, 0.5f}, off},
        {"blade pitch loads the rotor", 0.8f, 5, {}, 0, 0, kFrame, {0.72f, 0.4f}, {0.72f, 1}, off, off},
        {"negative pitch loads it too", 0.8f, -5, {}, 0, 0, kFrame, {0.72f, 0.4f}, {0.72f, 1}, off, off},
        {"pitch load is capped", 0.8f, 20, {}, 0, 0, kFrame, {0.65f, 0.4f}, {0.65f, 1}, off, off},
        {"yawing loads the rotor", 0.8f, 0, {0, 2, 0}, 0, 0, kFrame, {0.77f, 0.4f}, {0.77f, 1}, off, off},
        {"yaw load is capped", 0.8f, 0, {0, 20, 0}, 0, 0, kFrame, {0.7f, 0.4f}, {0.7f, 1}, off, off},
        {"yawing the other way unloads", 0.8f, 0, {0, -20, 0}, 0, 0, kFrame, {0.9f, 0.4f}, {0.9f, 1}, off, off},
        {"frozen frame: no turn, no yaw load", 0.8f, 0, {0, 2, 0}, 0, 0, 0, {0.8f, 0.4f}, {0.8f, 1}, off, off},
        // Stall: pitch above 6 degrees while rolling or pitching at least 0.002 rad this frame.
        {"flap and blade stall", 0.8f, 9, {0.2f, 0, 0}, 0, 0, kFrame, {1, 0.4f}, {0.656f, 1}, off, {1, 0.5f}},
        {"stall while pitching", 0.8f, 9, {0, 0, -0.2f}, 0, 0, kFrame, {1, 0.4f}, {0.656f, 1}, off, {1, 0.5f}},
        {"flap alone below 7.2", 0.8f, 7, {0.2f, 0, 0}, 0, 0, kFrame, {0.688f, 0.4f}, {0.688f, 1}, off, {1, 0.1667f}},
        {"full flap", 0.8f, 12, {0.2f, 0, 0}, 0, 0, kFrame, {1, 0.4f}, {0.65f, 1}, off, {1, 1}},
        {"turning too slowly for stall", 0.8f, 9, {0.05f, 0, 0}, 0, 0, kFrame, {0.656f, 0.4f}, {0.656f, 1}, off, off},
        {"flap stall needs a fast rotor", 0.3f, 9, {0.2f, 0, 0}, 0, 0, kFrame, {1, 0.4f}, {0.156f, 1}, off, off},
        {"stall needs hover", 0.2f, 9, {0.2f, 0, 0}, 0, 0, kFrame, off, off, {1.006f, 0.5f}, off},
        {"no number from the rotor", kNaN, kNaN, {}, 0, 0, kFrame, off, off, {0.96f, 0.5f}, off},
    };
    // The rotation is read from this body, so the controller needs its handle before the first row
    // is updated.
    auto& rigid = root.addComponent<pf::RigidBody>();
    controller.body = rigid.handle<pf::RigidBody>();
    controller.modelType = ModelControl::MODELTYPE_HELI;
    organizeSceneObject(5);
    readyAndStarted();
    // The rows share one running set, so each of them writes all the inputs; a value left over
    // from the row before would shift the result.
    for (const Row& row : rows) {
        controller.rpm = row.rpm;
        controller.relativePropPitchDegree = row.pitchDeg;
        controller.throttleHold = row.hold;
        controller.planeType = row.planeType;
        // The rate is set directly and no physics step runs in this test, so drag cannot change it
        // before the update reads it.
        rigid.setAngularVelocity(row.spin);
        sound().update(row.dt);
        expectSound(heard(kBlade), row.blade, std::string(row.what) + ": blade");
        expectSound(heard(kHover), row.hover, std::string(row.what) + ": hover");
        expectSound(heard(kIdle), row.idle, std::string(row.what) + ": idle");
        expectSound(heard(kFlap), row.flap, std::string(row.what) + ": flap");
        for (int i : {kBlade, kHover, kIdle, kFlap}) EXPECT_TRUE(source(i).isPlaying()) << row.what << " " << i;
        EXPECT_FALSE(source(4).isPlaying()) << row.what;
    }
}

TEST_F(ModelSounds, HelicopterWithoutBodyHasNoRotationLoad) {
    controller.modelType = ModelControl::MODELTYPE_HELI;
    organizeSceneObject(5);
    readyAndStarted();
    // With no body there is no yaw rate to take off, so the load is the engine speed itself and
    // hover plays at 0.8.
    controller.rpm = 0.8f;
    sound().update(kFrame);
    expectSound(heard(1), (Sound{0.8f, 1}), "hover");
}

TEST_F(ModelSounds, PlaneEngineFollowsEngineSpeed) {
    struct Row {
        const char* what;
        float rpm;
        float planeType;
        Sound engine;
    };
    // The pitch is 0.5 + 1.5 * speed with the speed held between 0 and 1: half speed gives 1.25,
    // and 1.5 gives 2 just as 1 does. The volume follows the speed but stays at 0.2 or above while
    // the engine is heard. An electric motor is silent at 0.03 and heard at 0.04, with a pitch of
    // 0.5 + 0.06 = 0.56.
    const std::vector<Row> rows = {
        {"gas engine stopped", 0, 0, {0.5f, 0.2f}},
        {"electric motor stopped", 0, 1, {1, 0}},
        {"electric motor barely turning", 0.03f, 1, {1, 0}},
        {"electric motor turning", 0.04f, 1, {0.56f, 0.2f}},
        {"half speed", 0.5f, 0, {1.25f, 0.5f}},
        {"full speed", 1, 0, {2, 1}},
        {"beyond full speed", 1.5f, 0, {2, 1}},
        {"reversing", -1, 0, {0.5f, 0.2f}},
        {"no number from the propeller", kNaN, 0, {0.5f, 0.2f}},
    };
    controller.modelType = ModelControl::MODELTYPE_PLANE;
    organizeSceneObject(2);
    readyAndStarted();
    for (const Row& row : rows) {
        controller.rpm = row.rpm;
        controller.planeType = row.planeType;
        sound().update(kFrame);
        expectSound(heard(0), row.engine, row.what);
        EXPECT_TRUE(source(0).isPlaying()) << row.what;
        EXPECT_FALSE(source(1).isPlaying()) << row.what;
    }
}

TEST_F(ModelSounds, CarEngineFollowsEngineSpeedAndItsSecondSoundNeverPlays) {
    struct Row {
        float rpm;
        Sound engine;
    };
    // The pitch is 1.2 + 1.6 * rpm and the volume rpm - 0.2, but not below 0. At 0.5 that makes
    // 2.0 and 0.3; at 0.2 it makes 1.52 and silence.
    const std::vector<Row> rows = {{0, {1.2f, 0}}, {0.2f, {1.52f, 0}}, {0.5f, {2.0f, 0.3f}}, {1, {2.8f, 0.8f}}};
    controller.modelType = ModelControl::MODELTYPE_PLANE;
    controller.modelSubType = ModelControl::MODELSUBTYPE_CAR;
    organizeSceneObject(2);
    readyAndStarted();
    for (const Row& row : rows) {
        controller.rpm = row.rpm;
        controller.modelCrash = 2;  // no crash sound for a car
        sound().update(kFrame);
        expectSound(heard(0), row.engine, "rpm " + std::to_string(row.rpm));
        // The request stays at 2 because this set has no crash sound to answer it; with a plane or
        // helicopter set the same update would have moved it to 3.
        EXPECT_EQ(controller.modelCrash, 2);
        EXPECT_FALSE(source(1).isPlaying());
    }
}

// --- crash -----------------------------------------------------------------------------------------------

TEST_F(ModelSounds, CrashSoundPlaysOnceAndSilencesTheEngine) {
    struct Row {
        const char* what;
        float modelType;
        int engineBuffers;  ///< buffers 0..n-1 are the engine loops
        // The crash sound comes right after the engine loops, so its index also tells how many
        // nodes to create: 4 + 1 = 5 for the helicopter and 1 + 1 = 2 for the plane.
        int crashBuffer;
    };
    const std::vector<Row> rows = {{"helicopter", ModelControl::MODELTYPE_HELI, 4, 4},
                                   {"plane", ModelControl::MODELTYPE_PLANE, 1, 1}};
    for (const Row& row : rows) {
        FreshModel fresh;
        ModelControl& mc = fresh.mc;
        mc.modelType = row.modelType;
        fresh.addAudioNodes(row.crashBuffer + 1);
        ModelControl::organizeSound(2, mc, "", "");
        mc.rpm = 0.8f;
        // These updates make the set ready and then start the loops, so the crash meets an engine
        // that is already running.
        for (int i = 0; i < 5; ++i) mc.sound.update(kFrame);
        ASSERT_TRUE(mc.sound.ready);
        const pf::AudioSource& crash = *(*mc.sound.sres)[static_cast<std::size_t>(row.crashBuffer)].asr.get();
        EXPECT_FALSE(crash.isPlaying()) << row.what;

        mc.modelCrash = 2;  // the crash step has processed a crash
        mc.sound.update(kFrame);
        EXPECT_EQ(mc.modelCrash, 3) << row.what;
        EXPECT_TRUE(crash.isPlaying()) << row.what;
        EXPECT_FLOAT_EQ(crash.volume(), 1) << row.what;
        EXPECT_FLOAT_EQ(crash.pitch(), 1) << row.what;

        // From the next frame on the engine is silent, its loops still running; the one-shot ends and stays
        // ended.
        for (int frame = 0; frame < 80; ++frame) {
            // 80 frames of 0.02 s give the crash sound 1.6 s to run out. The engine frame moves
            // the playback on, while the update would reveal a second start, so the loop needs
            // both calls.
            mc.sound.update(kFrame);
            fresh.engine.runFrame(kFrame);
        }
        EXPECT_EQ(mc.modelCrash, 3) << row.what;
        for (int i = 0; i < row.engineBuffers; ++i) {
            const pf::AudioSource& engineSource = *(*mc.sound.sres)[static_cast<std::size_t>(i)].asr.get();
            EXPECT_NEAR(engineSource.volume(), 0, 1e-6f) << row.what << " " << i;
            EXPECT_TRUE(engineSource.isPlaying()) << row.what << " " << i;
        }
        EXPECT_FALSE(crash.isPlaying()) << row.what;
        const auto& nullBackend = fresh.backend();
        for (int v = 0; v < nullBackend.voiceCount(); ++v)
            if (nullBackend.voice(v).playing()) {
                // Only voices still playing are looked at, since a stopped one is silent whatever
                // its gain; what still plays here are the turned-down engine loops.
                EXPECT_NEAR(nullBackend.voice(v).params.gain, 0, 1e-6f) << row.what;
            }
    }
}

// --- convertible models ----------------------------------------------------------------------------------

TEST_F(ModelSounds, ConvertibleSoundsTheGroupOfItsModeAndSilencesEverythingOnAChange) {
    controller.modelType = ModelControl::MODELTYPE_PLANE;
    // 31 holds the values of all five modes: 1 helicopter, 2 plane, 4 boat, 8 car and 16 drone.
    // modelTransState names the mode that is on with the same values.
    controller.modelTransCapab = 31;
    organizeSceneObject(13);
    controller.rpm = 1;
    updateUntilReady();

    struct Row {
        const char* what;
        int state;                 ///< modelTransState
        std::vector<int> loud;     ///< buffers heard after the update (playing, volume above 0)
        std::vector<int> playing;  ///< buffers started so far
    };
    // The rows must run in this order on one set, because the list of playing buffers builds up: a
    // loop stays running at volume 0 when its mode is left. The helicopter row starts four loops
    // but only blade and hover are loud, since at full engine speed idle and flap are turned down.
    const std::vector<Row> rows = {
        {"no mode on", 0, {}, {}},
        {"plane", 2, {5}, {5}},
        {"plane again", 2, {5}, {5}},
        {"drone: the plane loop goes on silently", 16, {11}, {5, 11}},
        {"no mode on again", 0, {}, {5, 11}},
        {"boat", 4, {7}, {5, 7, 11}},
        {"car", 8, {9}, {5, 7, 9, 11}},
        {"helicopter", 1, {0, 1}, {0, 1, 2, 3, 5, 7, 9, 11}},
    };
    for (const Row& row : rows) {
        controller.modelTransState = row.state;
        sound().update(kFrame);
        sound().update(kFrame);  // a first start plays at volume 1 for one frame
        for (int i = 0; i < 13; ++i) {
            const bool loud = std::find(row.loud.begin(), row.loud.end(), i) != row.loud.end();
            const bool playing = std::find(row.playing.begin(), row.playing.end(), i) != row.playing.end();
            // Sounding and running are checked apart, so that a loop which was stopped cannot pass
            // for one that was only turned down.
            EXPECT_EQ(source(i).isPlaying() && source(i).volume() > 0, loud) << row.what << ": buffer " << i;
            EXPECT_EQ(source(i).isPlaying(), playing) << row.what << ": buffer " << i;
        }
    }
    // The change itself silences every buffer in the same update that sets the new group.
    controller.modelTransState = 2;
    // One update is enough this time. Buffer 5 was started in an earlier row, so it is simply set
    // to the plane's values for rpm 1: pitch 0.5 + 1.5 = 2 and volume 1.
    sound().update(kFrame);
    expectSound(heard(5), (Sound{2, 1}), "plane engine");
    for (int i : {0, 1, 2, 3, 7, 9, 11}) expectSound(heard(i), (Sound{1, 0}), "buffer " + std::to_string(i));
}

TEST_F(ModelSounds, ConvertibleEnginesByMode) {
    struct Row {
        const char* what;
        int state;
        float rpm;
        // The less the screw is covered, the faster the boat engine runs up: the pitch is 1.2 +
        // 1.6 * rpm * (2 - waterCoef). At rpm 0.5 a covered screw gives 1.2 + 0.8 = 2.0 and one
        // half out 1.2 + 0.8 * 1.5 = 2.4. A factor that is not a number counts as 0, so rpm 0.25
        // gives 1.2 + 0.4 * 2 = 2.0.
        float waterCoef;  ///< propWaterCoef
        int buffer;
        Sound engine;
    };
    // Plane and drone share one curve, 0.5 + 1.5 * 0.5 = 1.25 at half speed. Car and boat start
    // from a pitch of 1.2 and stay silent up to rpm 0.2, which leaves a volume of 0.3 at 0.5.
    const std::vector<Row> rows = {
        {"plane", 2, 0.5f, 0, 5, {1.25f, 0.5f}},
        {"drone", 16, 0.5f, 0, 11, {1.25f, 0.5f}},
        {"car", 8, 0.5f, 0, 9, {2.0f, 0.3f}},
        {"boat, screw under water", 4, 0.5f, 1, 7, {2.0f, 0.3f}},
        {"boat, screw half out", 4, 0.5f, 0.5f, 7, {2.4f, 0.3f}},
        {"boat, idle", 4, 0, 0, 7, {1.2f, 0}},
        {"boat, water factor not a number", 4, 0.25f, kNaN, 7, {2.0f, 0.05f}},
    };
    controller.modelTransCapab = 31;
    organizeSceneObject(13);
    updateUntilReady();
    for (const Row& row : rows) {
        controller.modelTransState = row.state;
        controller.rpm = row.rpm;
        controller.propWaterCoef = row.waterCoef;
        sound().update(kFrame);
        // The first update after a change of mode starts a new loop at volume 1, so the values are
        // compared only after a second one.
        sound().update(kFrame);
        expectSound(heard(row.buffer), row.engine, row.what);
    }
}

TEST_F(ModelSounds, ConvertibleCrashSoundIsTheOneAfterThePlaneAndDroneEngines) {
    struct Row {
        const char* what;
        int state;
        std::optional<int> crashBuffer;  ///< none: no crash sound in this mode
    };
    // Each crash sound follows the engine sounds of its group: 4 after 0 to 3, 6 after 5 and 12
    // after 11. Buffers 8 and 10 also play once and follow their engines, but a crash as a boat or
    // a car does not trigger them.
    const std::vector<Row> rows = {
        {"helicopter", 1, 4}, {"plane", 2, 6}, {"drone", 16, 12}, {"boat", 4, std::nullopt}, {"car", 8, std::nullopt}};
    for (const Row& row : rows) {
        // A crash sound runs on after its row is done, so a shared set could still be playing the
        // last one when the next row is checked.
        FreshModel fresh;
        ModelControl& mc = fresh.mc;
        mc.modelTransCapab = 31;
        mc.modelTransState = row.state;
        fresh.addAudioNodes(13);
        ModelControl::organizeSound(2, mc, "", "");
        for (int i = 0; i < 4; ++i) mc.sound.update(kFrame);
        ASSERT_TRUE(mc.sound.ready);
        mc.modelCrash = 2;
        mc.sound.update(kFrame);
        // In a mode without a crash sound the request is left at 2.
        EXPECT_EQ(mc.modelCrash, row.crashBuffer ? 3 : 2) << row.what;
        for (int i : {4, 6, 8, 10, 12}) {
            const bool expected = row.crashBuffer && *row.crashBuffer == i;
            EXPECT_EQ((*mc.sound.sres)[static_cast<std::size_t>(i)].asr->isPlaying(), expected)
                << row.what << ": buffer " << i;
        }
    }
}

// --- mute ------------------------------------------------------------------------------------------------

TEST_F(ModelSounds, MuteSilencesEveryBufferAndUnmuteRestoresThem) {
    controller.modelType = ModelControl::MODELTYPE_PLANE;
    controller.rpm = 1;
    organizeSceneObject(2);
    readyAndStarted();
    sound().update(kFrame);
    // The backend takes over the source's state in the engine frame, so each change in this test
    // is followed by one before the gain is read.
    engine.runFrame(kFrame);
    ASSERT_EQ(backend().playingCount(), 1);
    ASSERT_NEAR(backend().voice(0).params.gain, 1, 1e-6f);

    controller.muteSound(1);
    sound().update(kFrame);
    engine.runFrame(kFrame);
    EXPECT_TRUE(source(0).mute());
    // Buffer 1 is the crash sound, which is muted although it is not playing, so a crash during
    // the mute would not be heard either.
    EXPECT_TRUE(source(1).mute());
    ASSERT_EQ(backend().playingCount(), 1);  // the clock runs on, unheard
    EXPECT_NEAR(backend().voice(0).params.gain, 0, 1e-6f);
    EXPECT_NEAR(source(0).volume(), 1, 1e-6f);  // the engine's own volume is left as it was

    controller.muteSound(0);
    sound().update(kFrame);
    engine.runFrame(kFrame);
    EXPECT_FALSE(source(0).mute());
    EXPECT_FALSE(source(1).mute());
    ASSERT_EQ(backend().playingCount(), 1);
    EXPECT_NEAR(backend().voice(0).params.gain, 1, 1e-6f);
}

TEST_F(ModelSounds, MutingBeforeTheSetIsReadyHolds) {
    controller.modelType = ModelControl::MODELTYPE_PLANE;
    controller.rpm = 1;
    organizeSceneObject(2);
    // Muted before the first update, so the setting has to survive both the loading of the buffers
    // and the first start of the loop, which plays at volume 1.
    controller.muteSound(1);
    readyAndStarted();
    sound().update(kFrame);
    EXPECT_TRUE(source(0).isPlaying());
    EXPECT_TRUE(source(0).mute());
}

TEST_F(ModelSounds, AModelWithoutSoundIgnoresMuteAndUpdates) {
    // A car that cannot convert has no sound set, so the working audio0 node below is not taken
    // over.
    controller.modelType = ModelControl::MODELTYPE_CAR;
    addAudioNode(0, engineClip());
    ModelControl::organizeSound(2, controller, "", "");
    EXPECT_EQ(sound().NUM_BUFFERS, 0);
    EXPECT_FALSE(sound().sres.has_value());
    // From here on the calls meet an empty sres and must leave the model as it is: the crash
    // request stays at 2 and the node's source is neither muted nor started.
    controller.muteSound(1);
    controller.modelCrash = 2;
    sound().update(kFrame);
    // A model without sounds does not become ready, so code that waits for ready needs a limit, as
    // waitUntilReady has.
    EXPECT_FALSE(sound().ready);
    EXPECT_EQ(controller.modelCrash, 2);
    EXPECT_FALSE(root.child(0)->getComponent<pf::AudioSource>()->mute());
    EXPECT_FALSE(root.child(0)->getComponent<pf::AudioSource>()->isPlaying());
}

}  // namespace
}  // namespace rcsim
