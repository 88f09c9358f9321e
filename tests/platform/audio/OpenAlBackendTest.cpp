#include "platform/audio/OpenAlBackend.h"

#include "WavBuilder.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace pf = rcsim::platform;
using rcsim::test::WavBuilder;

namespace {

/// OpenAL Soft's "null" driver: a real OpenAL device that mixes in real time into nothing, so these
/// tests run on machines without sound hardware. It must be chosen before OpenAL is first used in the
/// process; the other audio tests never touch OpenAL.
class OpenAlBackendTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(setenv("ALSOFT_DRIVERS", "null", 1), 0); }

    /// Error lines of the OpenAL backend (it prefixes them with "OpenAL:").
    static int openAlErrors(const pf::LogCapture& log) {
        int errors = 0;
        for (const std::string& line : log.lines())
            if (line.find("OpenAL:") != std::string::npos && line.find("failed") != std::string::npos) ++errors;
        return errors;
    }
};

}  // namespace

TEST_F(OpenAlBackendTest, TheModulePicksOpenAlWhenADeviceOpens) {
    pf::Engine engine;
    auto& audio = engine.addModule<pf::Audio>(pf::AudioOptions{.maxVoices = 4});
    ASSERT_FALSE(audio.isNullBackend()) << "OpenAL Soft's null driver did not open";
    EXPECT_EQ(audio.backend().name(), "OpenAL");
    EXPECT_GE(audio.backend().voiceCount(), 1);
    EXPECT_LE(audio.backend().voiceCount(), 4);
}

TEST_F(OpenAlBackendTest, AnUnknownDeviceFallsBackToTheNullBackend) {
    pf::LogCapture log;
    pf::Engine engine;
    auto& audio = engine.addModule<pf::Audio>(pf::AudioOptions{.deviceName = "rcsim-no-such-device"});
    EXPECT_TRUE(audio.isNullBackend());
    EXPECT_EQ(audio.backend().name(), "null");
    EXPECT_TRUE(log.contains("no device 'rcsim-no-such-device'"));
}

TEST_F(OpenAlBackendTest, EveryLayoutPlaysWithoutOpenAlErrors) {
    pf::LogCapture log;
    pf::Engine engine;
    auto& audio = engine.addModule<pf::Audio>(pf::AudioOptions{.maxVoices = 8});
    ASSERT_FALSE(audio.isNullBackend()) << "OpenAL Soft's null driver did not open";
    pf::Node& ears = engine.createNode("ears");
    ears.addComponent<pf::AudioListener>();
    ears.setRotation(pf::Quat::angleAxis(30, pf::Vec3::up()));

    struct Row {
        int channels, bits;
    };
    const std::vector<Row> rows = {{1, 8}, {1, 16}, {2, 8}, {2, 16}};
    std::vector<pf::AudioSource*> sources;
    for (const Row& row : rows) {
        pf::Node& node = engine.createNode("source");
        node.setPosition({static_cast<float>(row.channels * 3), 1, static_cast<float>(row.bits)});
        auto& source = node.addComponent<pf::AudioSource>();
        source.setClip(pf::AudioClip::fromBytes("tone", WavBuilder::pcm(row.channels, row.bits, 22050, 2205)));
        source.setSpatialBlend(1.0f);
        source.setLoop(row.channels == 1);
        source.setPitch(1.5f);
        source.play();
        sources.push_back(&source);
    }
    sources[0]->playOneShot(sources[3]->clip(), 0.5f);
    audio.setMasterVolume(0.7f);
    for (int frame = 0; frame < 4; ++frame) {
        for (pf::AudioSource* source : sources) source->node().translate({0, 0, 1});
        engine.runFrame(0.05f);
    }
    sources[1]->pause();
    engine.runFrame(0.05f);
    sources[1]->unpause();
    sources[2]->stop();
    engine.runFrame(0.05f);
    // Releasing a clip whose voice just stopped must detach it before its buffer is deleted.
    sources[3]->setClip(nullptr);
    engine.destroyImmediate(sources[0]->node());
    engine.runFrame(0.05f);
    engine.runFrame(0.05f);
    EXPECT_EQ(openAlErrors(log), 0) << testing::PrintToString(log.lines());
}
