// A person uses the simulator: from the real start-up with the shipped content, through the main menu, the
// content browser, the settings pages, the import screen and the play screen, by touches at the places
// where the controls are drawn and by keys, as the platform input delivers them.

#include "aero/Wind.h"
#include "aero/WindScript.h"
#include "core/ContentServer.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "core/StartupFixture.h"
#include "core/UIMenu.h"
#include "core/UiSetup.h"
#include "core/ZipBuilder.h"
#include "menus/ImportMenu.h"
#include "menus/MainMenu.h"
#include "menus/PurchaseMenu.h"
#include "menus/ScreenUser.h"
#include "model/ModelControl.h"
#include "platform/io/FileIO.h"
#include "platform/physics/RigidBody.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Text.h"
#include "play/LevelMenu.h"
#include "play/LookAtCamera.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace rcsim::test {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenChange = 60;  ///< frames a screen or page change may take
constexpr int kSecond = 60;        ///< frames

/// The shipped trainer's folder as a model archive to import, under the folder name "MyTrainer".
void writeTrainerArchive(const fs::path& zipFile) {
    const fs::path trainer = shippedResources() / "models" / "Trainer";
    ZipBuilder zip;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(trainer)) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().lexically_relative(trainer).generic_string();
        if (name == "desc.txt") continue;
        if (name == "image.png") name = "image.jpg";  // the name imported models carry; decoders go by content
        const std::vector<std::uint8_t> bytes =
            pf::FileIO::readBytes(entry.path()).value_or(std::vector<std::uint8_t>{});
        zip.file("MyTrainer/" + name, std::string(bytes.begin(), bytes.end()));
    }
    zip.file("MyTrainer/desc.txt", "Club Trainer\nA trainer from the club's server\n");
    zip.write(zipFile);
}

/// The app's start-up on the shipped content, up to its main menu, and a person in front of it.
class MenuRoad : public ::testing::Test {
protected:
    MenuRoad() : fixture(StartupFixture::Options{.awaitWorker = true}), user(fixture.engine()) {}

    void SetUp() override {
        // The start screen's context carries the floor; this one is made without that screen.
        ctx().floorObject1 = fixture.engine().module<pf::Resources>()->load<pf::Prefab>("landscapes/Common/Floor");
        ASSERT_TRUE(user.runUntil([&] { return onScreen(Context::LEVEL_MENU) && shows("Start"); }, 2 * kScreenChange))
            << "the start-up reaches the main menu";
        ASSERT_TRUE(onMainMenu()) << "the main menu shows its model";
    }
    void TearDown() override {
        PurchaseMenu::gItems.clear();
        PurchaseMenu::gInd = 0;
        PurchaseMenu::type = 0;
    }

    Context& ctx() { return fixture.context(); }
    bool onScreen(int level) { return fixture.engine().module<pf::Screens>()->current() == level; }
    bool shows(const std::string& label) { return user.button(label) != nullptr; }
    /// Waits for a button; false after a screen change's time.
    bool waitFor(const std::string& label) {
        const bool shown = user.runUntil([&] { return shows(label); }, kScreenChange);
        EXPECT_TRUE(shown) << "no button \"" << label << "\" comes; the screen shows: " << user.buttonsShown();
        return shown;
    }
    /// On the main menu with its model built and turning, as a person sees it before going on (until then
    /// the main page still goes by the kind of the model built last when it settles the camera mode).
    bool onMainMenu() {
        return user.runUntil([&] { return onScreen(Context::LEVEL_MENU) && shows("Start") && ctx().model; },
                             kScreenChange);
    }
    std::string modelTitle() { return ctx().modelItems.at(static_cast<std::size_t>(ctx().curModel))->title; }
    std::string fieldTitle() { return ctx().landItems.at(static_cast<std::size_t>(ctx().curLandscape))->title; }

    /// The title the content browser shows, empty when it shows none.
    std::string browserTitle() {
        pf::Node* node = fixture.engine().find("PurchaseMenu");
        PurchaseMenu* browser = node != nullptr ? node->getComponent<PurchaseMenu>() : nullptr;
        UIMenu* page = browser != nullptr ? browser->page() : nullptr;
        const pf::Text* title = page != nullptr ? page->getTextObject("title") : nullptr;
        return title != nullptr ? title->text() : "";
    }
    /// In the browser: "Next" until the item titled wanted is shown, then "Select"; back on the main menu.
    void pickInBrowser(const std::string& wanted) {
        ASSERT_TRUE(user.runUntil([&] { return !browserTitle().empty(); }, kScreenChange)) << "the browser opens";
        for (int i = 0; i < 12 && browserTitle() != wanted; ++i) ASSERT_TRUE(user.tap("Next"));
        ASSERT_EQ(browserTitle(), wanted);
        ASSERT_TRUE(user.tap("Select"));
        ASSERT_TRUE(onMainMenu()) << "back on the main menu";
    }

    LevelMenu* playScreen() {
        pf::Node* node = fixture.engine().find("Controller2");
        return node != nullptr ? node->getComponent<LevelMenu>() : nullptr;
    }
    /// "Start" on the main page; the play screen with its model built.
    ModelControl* start() {
        EXPECT_TRUE(user.tap("Start"));
        EXPECT_TRUE(user.runUntil([&] { return playScreen() != nullptr && playScreen()->mc; }, kScreenChange))
            << "the play screen flies a model";
        return playScreen() != nullptr ? playScreen()->mc.get() : nullptr;
    }

    StartupFixture fixture;
    ScreenUser user;
};

TEST_F(MenuRoad, PickModelFieldCameraAndWindThenFlyCrashAndComeBackToThePickedModel) {
    // The browser on the models: step on to the trainer and select it.
    ASSERT_NE(modelTitle(), "Trainer") << "the road starts from another model";
    ASSERT_TRUE(user.tap(MainMenu::modelLabel(modelTitle())));
    pickInBrowser("Trainer");
    EXPECT_TRUE(shows("Model: Trainer"));

    // The browser on the fields: the park.
    ASSERT_NE(fieldTitle(), "Park");
    ASSERT_TRUE(user.tap("Field: " + fieldTitle()));
    pickInBrowser("Park");
    EXPECT_TRUE(shows("Field: Park"));
    EXPECT_EQ(modelTitle(), "Trainer") << "the park suits the trainer: the model stays";

    // The camera page: the follow camera.
    ASSERT_TRUE(user.tap("Camera: " + ctx().camMode1));
    ASSERT_TRUE(waitFor(ctx().camMode4));
    ASSERT_TRUE(user.tap(ctx().camMode4));
    ASSERT_TRUE(waitFor("Camera: " + ctx().camMode4));

    // The wind page: a gusty day at three quarters of the strength slider, the direction a quarter across.
    ASSERT_TRUE(user.tap("Wind: No Wind"));
    ASSERT_TRUE(waitFor("Gusty Day 2"));
    ASSERT_TRUE(user.tap("Gusty Day 2"));
    ASSERT_TRUE(user.runUntil([&] { return user.control("slider1").has_value(); }, kScreenChange));
    ASSERT_TRUE(user.tapControl("slider1", 0.75f));
    ASSERT_TRUE(user.tapControl("slider2", 0.25f));
    ASSERT_TRUE(user.tap("Select"));
    ASSERT_TRUE(waitFor("Wind: Gusty Day 2"));
    EXPECT_EQ(ctx().curWind, 2);
    EXPECT_NEAR(ctx().windCoef, 1.5f, 0.1f) << "150 %";
    EXPECT_NEAR(ctx().windDir, -90.0f, 15.0f) << "degrees";

    // Start: the trainer on the park, followed by the camera, in the gusty wind.
    ModelControl* model = start();
    ASSERT_NE(model, nullptr);
    user.frames(kSecond);
    EXPECT_EQ(model->modelDirName, "Trainer");
    EXPECT_EQ(fieldTitle(), "Park");
    EXPECT_NE(fixture.engine().find("ParkBase(Clone)"), nullptr) << "the park is laid out";
    EXPECT_FLOAT_EQ(ctx().camMode, 4);
    pf::Node* cameraNode = fixture.engine().find("GameCamera");
    ASSERT_NE(cameraNode, nullptr);
    const LookAtCamera* camera = cameraNode->getComponent<LookAtCamera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->chaseMode, 1) << "the follow camera chases the model";
    ASSERT_TRUE(ctx().wind && ctx().wind->ws);
    EXPECT_EQ(ctx().wind->ws->name, ctx().wName[2]);
    EXPECT_FLOAT_EQ(ctx().wind->windCoef, ctx().windCoef);
    EXPECT_FLOAT_EQ(ctx().wind->windDir, ctx().windDir);
    const pf::RigidBody* body = model->body.get();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic()) << "flown, not shown";

    // Full throttle, off the ground, then the stick pushed forward into the ground.
    const pf::Vec3 startPlace = model->model.get()->position();
    const pf::Vec3 cameraStart = cameraNode->position();
    user.keyDown(pf::KeyCode::W);
    ASSERT_TRUE(user.runUntil([&] { return model->model.get()->position().y > startPlace.y + 5; }, 20 * kSecond))
        << "the trainer takes off";
    EXPECT_LT(pf::Vec3::distance(cameraNode->position(), model->model.get()->position()), 3 * camera->chaseDist)
        << "the camera keeps up with the model";
    EXPECT_GT(pf::Vec3::distance(cameraNode->position(), cameraStart), 10.0f) << "the camera has left its place";
    user.keyDown(pf::KeyCode::UpArrow);
    ASSERT_TRUE(user.runUntil([&] { return model->modelCrashFlag != 0; }, 20 * kSecond)) << "the dive crashes it";
    user.keyUp(pf::KeyCode::UpArrow);
    user.keyUp(pf::KeyCode::W);
    user.frames(3 * kSecond);

    // The back key: the main menu with the picked model, field, camera and wind, the trainer turning.
    user.press(pf::KeyCode::Escape);
    ASSERT_TRUE(onMainMenu());
    for (const std::string& label : {std::string("Model: Trainer"), std::string("Field: Park"),
                                     "Camera: " + ctx().camMode4, std::string("Wind: Gusty Day 2")})
        EXPECT_TRUE(shows(label)) << label;
    ModelControl* shown = ctx().getModelControl();
    ASSERT_NE(shown, nullptr) << "the menu shows the model";
    EXPECT_EQ(shown->modelDirName, "Trainer");
    EXPECT_TRUE(shown->body.get() != nullptr && shown->body.get()->isKinematic()) << "a display model";
}

TEST_F(MenuRoad, ImportAModelFromTheServerAndFlyIt) {
    TempDir serverRoot;
    writeTrainerArchive(serverRoot / "import" / "MyTrainer.zip");
    ContentServer server(serverRoot.path());
    ctx().importOptions.connectTimeoutMs = 300;
    ctx().importOptions.totalTimeoutMs = 5000;

    ASSERT_TRUE(user.tap("User Content"));
    ASSERT_TRUE(user.runUntil([&] { return onScreen(Context::LEVEL_IMPORT) && shows("Import"); }, kScreenChange));
    ASSERT_TRUE(user.tapControl("urlInput"));
    user.type(server.url("/import/MyTrainer.zip"));
    ASSERT_TRUE(user.tap("Import"));
    // The job runs on its own thread; the screen polls it each pass, then opens the browser.
    ASSERT_TRUE(user.runUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return !browserTitle().empty();
        },
        1000))
        << "the import ends in the browser";
    EXPECT_EQ(server.requestCount("/import/MyTrainer.zip"), 1);
    EXPECT_EQ(browserTitle(), "Club Trainer (Usr)") << "the browser shows the imported model";
    ASSERT_TRUE(user.tap("Select"));
    ASSERT_TRUE(onMainMenu());
    EXPECT_TRUE(shows("Club Trainer (Usr)")) << "a long title stands alone on the model button";

    ModelControl* model = start();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->modelDirName, "MyTrainer");
    user.frames(kSecond / 2);
    const pf::Vec3 startPlace = model->model.get()->position();
    user.keyDown(pf::KeyCode::W);
    EXPECT_TRUE(user.runUntil([&] { return model->model.get()->position().y > startPlace.y + 3; }, 20 * kSecond))
        << "the imported trainer takes off under full throttle";
    EXPECT_GT(pf::Vec3::distance(model->model.get()->position(), startPlace), 20.0f) << "and flies off";
    EXPECT_EQ(model->modelCrashFlag, 0);
    user.keyUp(pf::KeyCode::W);

    // The play screen's Home button leads back to the main menu with the imported model.
    ASSERT_TRUE(user.tap("Home"));
    ASSERT_TRUE(onMainMenu());
    EXPECT_TRUE(shows("Club Trainer (Usr)"));
}

}  // namespace
}  // namespace rcsim::test
