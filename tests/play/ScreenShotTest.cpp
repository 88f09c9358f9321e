/*
 * Tests the naming of stills and the request flag behind them. The name is checked in two steps
 * that need no scene: the text built from a size and a time, then the numbering that keeps it
 * clear of files already on disk. The last test runs a camera in a headless scene and feeds it key
 * events frame by frame, following the flag from request to capture.
 */
#include "play/ScreenShot.h"

#include "platform/input/Input.h"
#include "platform/input/InputSource.h"
#include "platform/render/Camera.h"
#include "play/PlayRig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim::test {
namespace {

TEST(ScreenShot, NameCarriesSizeAndLocalTimeBesideTheDataFolder) {
    std::tm at{};
    at.tm_year = 2024 - 1900;
    // Months in std::tm count from 0 and years from 1900, so 2 here must come out as 03 in the
    // name.
    at.tm_mon = 2;
    at.tm_mday = 3;
    at.tm_hour = 14;
    at.tm_min = 5;
    at.tm_sec = 9;
    EXPECT_EQ(ScreenShot::ScreenShotName("/home/pilot/data", 2550, 3300, at),
              "/home/pilot/data/../screenshots/screen_2550x3300_2024-03-03_14-05-09.png");
    at.tm_mon = 11;
    at.tm_hour = 0;
    EXPECT_EQ(ScreenShot::ScreenShotName("d", 64, 48, at), "d/../screenshots/screen_64x48_2024-12-03_00-05-09.png");
}

TEST(ScreenShot, ANameAlreadyTakenGetsTheNextNumber) {
    TempDir dir;
    const fs::path name = dir / "screen_8x8_2024-03-03_14-05-09.png";
    EXPECT_EQ(ScreenShot::freeName(name), name);
    // The temporary stream closes at the end of the statement, so the file exists before freeName
    // looks for it.
    std::ofstream(name) << "first";
    const fs::path second = ScreenShot::freeName(name);
    EXPECT_EQ(second.filename(), "screen_8x8_2024-03-03_14-05-09_2.png");
    std::ofstream(second) << "second";
    // Asked with the plain name again: that and _2 are both taken, so the count goes on to 3.
    EXPECT_EQ(ScreenShot::freeName(name).filename(), "screen_8x8_2024-03-03_14-05-09_3.png");
}

/// Per frame, the events of the next entry.
class KeyFrames : public pf::InputSource {
public:
    std::string_view name() const override { return "key frames"; }
    void poll(pf::Input& input) override {
        for (const pf::InputEvent& event : next) input.apply(event);
        // Emptied after use, so a key set once goes down in one frame only.
        next.clear();
    }
    std::vector<pf::InputEvent> next;
};

TEST(ScreenShot, TheKeyAsksOnceAndAFailedStillIsNotRetried) {
    PlayRig rig;  // headless: the camera cannot draw, so every still fails
    pf::Node& node = rig.engine().createNode("GameCamera");
    node.addComponent<pf::Camera>();
    ScreenShot& shot = node.addComponent<ScreenShot>();
    auto source = std::make_unique<KeyFrames>();
    // Taken before the pointer is moved away; the object itself stays where it is, so the test can
    // go on filling its events.
    KeyFrames& keys = *source;
    rig.engine().module<pf::Input>()->addSource(std::move(source));
    rig.frame();

    keys.next = {pf::InputEvent::keyDown(pf::KeyCode::L)};
    rig.frame();
    EXPECT_FALSE(shot.takeHiResShot);  // cleared before the capture, though the capture failed
    shot.SnapPicture();
    EXPECT_TRUE(shot.takeHiResShot);
    rig.frame();
    EXPECT_FALSE(shot.takeHiResShot);
    EXPECT_FALSE(fs::exists(rig.dataDir().parent_path() / "screenshots"));
}

}  // namespace
}  // namespace rcsim::test
