/*
 * Takes the model import screen from a typed address to the opened browser, against a content
 * server on loopback. The address rules are tested alone; the other tests run the real screen in a
 * started fixture, with one model archive laid out for download. They press buttons by invoking
 * the handlers, run frames by hand and then read the page's text, the job and the requests the
 * server saw. A good import replaces the screen with the browser, while a failed one stays, so the
 * screen is looked up anew whenever it is needed.
 */
#include "menus/ImportMenu.h"

#include "core/ContentServer.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "core/Job.h"
#include "core/StartupFixture.h"
#include "core/UIMenu.h"
#include "core/ZipBuilder.h"
#include "menus/PurchaseMenu.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace rcsim::test {
namespace {

namespace fs = std::filesystem;

// Both rules work on plain strings, so no screen is needed. Trimming takes blanks, tabs and line
// ends off both ends. The scheme is compared with its case, and http:/host fails for its single
// slash.
TEST(ImportMenuRules, AddressesAreTrimmedAndNeedALowerCaseWebScheme) {
    struct Row {
        const char* typed;
        const char* trimmed;
        bool accepted;
    };
    const std::vector<Row> rows = {
        {"http://host/a.zip", "http://host/a.zip", true},
        {"  \thttps://host/a.lst \n", "https://host/a.lst", true},
        {"HTTP://host/a.zip", "HTTP://host/a.zip", false},
        {"ftp://host/a.zip", "ftp://host/a.zip", false},
        {"host/a.zip", "host/a.zip", false},
        {"http:/host", "http:/host", false},
        {"   ", "", false},
    };
    for (const Row& row : rows) {
        const std::string trimmed = ImportMenu::trimmed(row.typed);
        EXPECT_EQ(trimmed, row.trimmed) << row.typed;
        EXPECT_EQ(ImportMenu::isWebAddress(trimmed), row.accepted) << row.typed;
    }
}

/// The import screen on the shipped resources, importing from the loopback content server.
class ImportScreen : public ::testing::Test {
protected:
    ImportScreen()
        : server(serverRoot.path()), fixture(StartupFixture::Options{.resources = sourceRoot() / "resources"}) {}

    void SetUp() override {
        ZipBuilder()
            .file("Cub/params.txt", "modelType 1\n")
            .file("Cub/image.jpg", pictureBytes())
            .file("Cub/desc.txt", "Cub\nImported\n")
            .write(serverRoot / "import/Cub.zip");
        fixture.markStarted();
        Context& ctx = fixture.context();
        // Short limits, so that a fetch that hangs ends after 2 s, well inside the 10 s that
        // runUntilJobEnds allows.
        ctx.importOptions.connectTimeoutMs = 300;
        ctx.importOptions.totalTimeoutMs = 2000;
        ctx.floorObject1 = fixture.engine().module<pf::Resources>()->load<pf::Prefab>("landscapes/Common/Floor");
        ctx.loadContent();
        // Online since the last look: opening the browser does not rebuild the catalogue.
        ctx.internetConnect = ctx.internetConnectOld = true;
        ctx.loadScreen(Context::LEVEL_IMPORT);
        fixture.runFrames(3);
    }
    void TearDown() override {
        // The item list and index are static, so they outlive the fixture and would carry this
        // test's models into the next one.
        PurchaseMenu::gItems.clear();
        PurchaseMenu::gInd = 0;
    }

    // Null once another screen has taken over, which is how runUntilJobEnds notices a successful
    // import. Don't keep the pointer across frames.
    ImportMenu* screen() {
        pf::Node* node = fixture.engine().find("ImportMenu");
        return node != nullptr ? node->getComponent<ImportMenu>() : nullptr;
    }
    UIMenu& page() {
        UIMenu* p = screen() != nullptr ? screen()->page() : nullptr;
        // Throwing ends the test with a message; gtest's ASSERT macros can't be used in a function
        // that returns a value.
        if (p == nullptr) throw std::runtime_error("no import page");
        return *p;
    }
    std::string status() {
        pf::Text* t = page().getTextObject("text3");
        return t != nullptr ? t->text() : "<none>";
    }
    pf::Button& importButton() {
        pf::Button* b = page().getButtonObject("Import");
        if (b == nullptr) throw std::runtime_error("no import button");
        return *b;
    }
    pf::InputField& field() {
        pf::Node* node = page().getObject("urlInput");
        auto* f = node != nullptr ? node->getComponentInChildren<pf::InputField>() : nullptr;
        if (f == nullptr) throw std::runtime_error("no input field");
        return *f;
    }
    void typeAndImport(const std::string& address) {
        field().setText(address);
        // The handler runs inside this call, without a frame, so the status and the job can be
        // checked straight afterwards.
        importButton().onClick().invoke(importButton());
    }
    /// Runs frames until the import screen is gone or its job is done; false after 10 s.
    bool runUntilJobEnds() {
        // Each round runs one frame, which lets the screen notice the job's end, and sleeps 10 ms,
        // which gives the fetch real time to proceed.
        for (int i = 0; i < 1000; ++i) {
            // Success removes the screen and failure only clears the job, so both count as the
            // end; the caller has to tell them apart.
            if (screen() == nullptr || screen()->job() == nullptr) return true;
            fixture.runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Order matters: the server is built on serverRoot's path, and members are destroyed in
    // reverse, so the fixture goes before the server and the server before its folder.
    TempDir serverRoot;
    ContentServer server;
    StartupFixture fixture;
};

TEST_F(ImportScreen, TheSkyDomeStaysAroundTheCameraAndTheSceneLightIsOff) {
    Context& ctx = fixture.context();
    // SetUp loaded the screen before this choice of field, so it is loaded again below to bring
    // the field's dome.
    for (std::size_t i = 0; i < ctx.landItems.size(); ++i)  // a field with a sky dome
        if (ctx.landItems[i]->productIdentifier == "carfield1") ctx.curLandscape = static_cast<int>(i);
    ctx.loadScreen(Context::LEVEL_IMPORT);
    fixture.runFrames(3);
    ASSERT_TRUE(ctx.skyDome) << "the field brings its sky dome";
    const pf::Node* camera = fixture.engine().findWithTag("MainCamera");
    ASSERT_NE(camera, nullptr);
    fixture.runFrames(2);
    const pf::Node* light = screen()->menuSky.light.get();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->name(), "DirectionalLight");
    const pf::Node& dome = *ctx.skyDome;
    EXPECT_LT(pf::Vec3::distance(dome.position(), camera->position()), 1e-3f);
    EXPECT_NEAR(dome.localScale().x, 950, 1e-2f) << "0.95 of the camera's far clip distance (1000 m)";
    EXPECT_FALSE(light->activeSelf());
}

TEST_F(ImportScreen, TheTopButtonsOpenTheMakersSiteAndTheInstructions) {
    std::vector<std::string> opened;
    screen()->urlOpener = pf::UrlOpener(
        [&opened](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        },
        true);
    // Buttons are found by their visible label. Handles can be empty and buttons can lack a label,
    // hence the checks. A label that isn't found leaves opened too short, and the comparison
    // fails.
    for (const char* label : {"RC Model Maker", "Import Models Instructions"})
        for (const pf::Handle<pf::Node>& node : page().goList)
            if (pf::Button* b = node ? node->getComponentInChildren<pf::Button>() : nullptr;
                b != nullptr && b->label() != nullptr && b->label()->text() == label)
                b->onClick().invoke(*b);
    EXPECT_EQ(opened, (std::vector<std::string>{screen()->makerSite, screen()->instructionsPage}));
}

TEST_F(ImportScreen, MalformedAddressesAreRefusedWithoutAJob) {
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(status(), "Import Models:");
    for (const char* typed : {"ftp://host/a.zip", "HTTPS://host/a.zip", "  host/a.zip"}) {
        typeAndImport(typed);
        EXPECT_EQ(status(), "Malformed URL: " + ImportMenu::trimmed(typed)) << typed;
        EXPECT_EQ(screen()->job(), nullptr) << typed;
        EXPECT_EQ(field().text(), "") << "the field is emptied";
        EXPECT_TRUE(importButton().interactable());
    }
    EXPECT_EQ(server.totalRequests(), 0);
}

TEST_F(ImportScreen, TickerRunsWhileTheJobFetches) {
    // The 600 ms delay keeps the job alive while the two frames below are looked at, yet stays
    // under the 2000 ms limit, so the import can still finish.
    server.setFault("/import/Cub.zip",
                    ContentServer::Fault{ContentServer::FaultKind::Delay, 200, std::chrono::milliseconds(600)});
    const std::string address = server.url("/import/Cub.zip");
    typeAndImport("  " + address);
    ASSERT_NE(screen()->job(), nullptr);
    EXPECT_EQ(screen()->job()->url, address) << "trimmed";
    EXPECT_FALSE(importButton().interactable());
    // Read before the frame, since a frame shows the counter and then advances it: from 0, the
    // first frame shows <0> and the second <1>.
    const int first = screen()->i1;
    fixture.runFrames(1);
    EXPECT_EQ(status(), "Loading: " + address + " <" + std::to_string(first) + ">");
    fixture.runFrames(1);
    EXPECT_EQ(status(), "Loading: " + address + " <" + std::to_string(first + 1) + ">");
    ASSERT_TRUE(runUntilJobEnds());
}

TEST_F(ImportScreen, AnImportOpensTheBrowserOnTheImportedModel) {
    typeAndImport(server.url("/import/Cub.zip"));
    ASSERT_TRUE(runUntilJobEnds());
    fixture.runFrames(3);
    pf::Node* node = fixture.engine().find("PurchaseMenu");
    ASSERT_NE(node, nullptr) << "the browser opened";
    PurchaseMenu* browser = node->getComponent<PurchaseMenu>();
    ASSERT_NE(browser, nullptr);
    // Guards the access below: a negative index turns into a huge unsigned value and fails here as
    // well.
    ASSERT_LT(static_cast<std::size_t>(PurchaseMenu::curInd), PurchaseMenu::gItems.size());
    const GameItem& shown = *PurchaseMenu::gItems[static_cast<std::size_t>(PurchaseMenu::curInd)];
    EXPECT_EQ(shown.productIdentifier, "Cub");
    EXPECT_EQ(shown.importedContent, 1);
    EXPECT_EQ(PurchaseMenu::type, 0);
    EXPECT_TRUE(fs::exists(fs::path(fixture.context().apath) / "UserModels" / "Cub" / "params.txt"));
    ASSERT_NE(browser->page(), nullptr);
    pf::Node* del = browser->page()->getObject("delete");
    EXPECT_TRUE(del != nullptr && del->activeSelf()) << "an imported model can be deleted";
}

// Nothing was written under the first name, so that fetch fails. The button must then work again,
// and the second address must start a fresh job.
TEST_F(ImportScreen, AFailedImportSaysSoAndAllowsAnother) {
    typeAndImport(server.url("/import/Missing.zip"));
    ASSERT_TRUE(runUntilJobEnds());
    ASSERT_NE(screen(), nullptr) << "stays on the import screen";
    EXPECT_EQ(status(), "Error loading");
    EXPECT_TRUE(importButton().interactable());
    typeAndImport(server.url("/import/Cub.zip"));
    EXPECT_NE(screen()->job(), nullptr);
    ASSERT_TRUE(runUntilJobEnds());
}

}  // namespace
}  // namespace rcsim::test
