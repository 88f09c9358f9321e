/*
 * Runs a Context's start-up through StartupFixture and checks what each phase leaves behind: the
 * edition chosen from the identifier, the content root read from the bootstrap file, the stages
 * after the worker ends, and the first model picked. Files on disk or on a local ContentServer are
 * prepared before or while the fixture is built, because its construction already does the
 * edition, clean-up and bootstrap work. The later stages need runFrames(), with the worker either
 * awaited or replaced by a fake one that the test releases. Context keeps statics such as noStart,
 * LEVEL_MENU and loadingAllContentFinished, so tests touch them only after building their own
 * fixture.
 */
#include "core/AddManager.h"
#include "core/ContentServer.h"
#include "core/Context.h"
#include "core/StartupFixture.h"
#include "core/UIMenu.h"
#include "core/UiSetup.h"
#include "menus/MainMenu.h"
#include "model/ModelControl.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using rcsim::Context;
using rcsim::test::StartupFixture;

namespace {

// --- editions ----------------------------------------------------------------------------------------

TEST(ContextEdition, EveryIdentifierOfTheTableSelectsItsEdition) {
    // One edition and the values its start-up must give. The skill, camera mode and standAloneRun
    // have no field here, because the loop derives them from modelType and appID.
    struct Row {
        std::string identifier;
        int modelType;
        int appType;
        // Compared character by character with modelAndAppType, so it may spell a type differently
        // from the constant in modelType, as the APP_HELIS row does.
        std::string rowText;
        std::string appID;
        std::string modelList;
        // 1 for the Windows player, 2 for the macOS player and 0 in the other rows. These small
        // whole numbers are exact in a float, so EXPECT_EQ can compare them directly.
        float winFlag;
        bool showNoAdds;
        // Follows winFlag, not the model list: the rows with a winFlag other than 0 expect the
        // desktop bundle, while the .player row shares their lists but expects the mobile one.
        std::string assetName;
    };
    const std::string mobile = "bundle-mobile.zip";
    const std::string desktop = "bundle-desktop.zip";
    // The rows are filled by position, so their order must stay that of the fields in Row. A new
    // field in the middle would shift the values after it.
    const std::vector<Row> rows = {
        {"com.larkhaven.boat1", Context::APP_BOATS, Context::APP_IAP, "modelType = APP_BOATS; appType = APP_IAP;",
         "vtboatsver335", "V335modelsBoatsANDR-V1.txt", 0, false, mobile},
        {"com.larkhaven.vtplane2", Context::APP_PLANE, Context::APP_IAP, "modelType = APP_PLANE; appType = APP_IAP;",
         "vtplane2ver335", "V335modelsPlaneANDR-V1.txt", 0, false, mobile},
        {"com.larkhaven.vtapp1", Context::APP_HELI, Context::APP_FULL, "modelType = APP_HELI; appType = APP_FULL;",
         "vtheli2ver335", "V335modelsHeliANDR-V1.txt", 0, false, mobile},
        {"com.larkhaven.vtplane1", Context::APP_PLANE, Context::APP_FULL, "modelType = APP_PLANE; appType = APP_FULL;",
         "vtplane2ver335", "V335modelsPlaneANDR-V1.txt", 0, false, mobile},
        {"com.larkhaven.vtall", Context::APP_ALL, Context::APP_IAP, "modelType = APP_ALL; appType = APP_IAP;",
         "vtallver335", "V335modelsAllANDR-V1.txt", 0, false, mobile},
        {"com.larkhaven.vtfull", Context::APP_ALL, Context::APP_FULL, "modelType = APP_ALL; appType = APP_FULL;",
         "vtallver335", "V335modelsAllANDR-V1.txt", 0, false, mobile},
        {"com.larkhaven.vtheli2", Context::APP_HELI, Context::APP_IAP, "modelType = APP_HELI; appType = APP_IAP;",
         "vtheli2ver335", "V335modelsHeliANDR-V1.txt", 0, false, mobile},
        // The row text says APP_HELIS, the edition is the helicopter one.
        {"com.larkhaven.vtheli1", Context::APP_HELI, Context::APP_IAP, "modelType = APP_HELIS; appType = APP_IAP;",
         "vtheli2ver335", "V335modelsHeliANDR-V1.txt", 0, false, mobile},
        {"com.larkhaven.mac", Context::APP_ALL, Context::APP_FULL, "modelType = APP_ALL; appType = APP_FULL;",
         "vtallver335", "V335modelsAllANDR-V1.txt", 0, false, mobile},
        // The three desktop players share their lists; macOS and Windows show no advertisements.
        {"com.larkhaven.playmac", Context::APP_ALL, Context::APP_IAP,
         "modelType = APP_ALL; appType = APP_IAP; com.*.playmac", "members1", "V335modelsNorvikRC.txt", 2, true,
         desktop},
        {"com.larkhaven.playwin", Context::APP_ALL, Context::APP_IAP,
         "modelType = APP_ALL; appType = APP_IAP; com.*.playwin", "members1", "V335modelsNorvikRC.txt", 1, true,
         desktop},
        {"com.larkhaven.player", Context::APP_ALL, Context::APP_IAP,
         "modelType = APP_ALL; appType = APP_IAP; com.*.player", "members1", "V335modelsNorvikRC.txt", 0, false,
         mobile},
        // An empty identifier is the Windows player.
        {"", Context::APP_ALL, Context::APP_IAP, "modelType = APP_ALL; appType = APP_IAP; com.*.playwin", "members1",
         "V335modelsNorvikRC.txt", 1, true, desktop},
    };
    // The fixture is local to the loop body, so one row's engine and context are gone before the
    // next row starts its own. Two contexts alive at once would share the statics.
    for (const Row& row : rows) {
        StartupFixture fixture({.identifier = row.identifier});
        Context& ctx = fixture.context();
        SCOPED_TRACE(row.identifier);
        // noStart is static, so a true left behind by another test in the same process would show
        // up here.
        EXPECT_FALSE(Context::noStart);
        // The empty identifier is replaced before it is stored: the last row must read back the
        // full playwin name, not an empty string.
        EXPECT_EQ(ctx.appIdentifier, row.identifier.empty() ? "com.larkhaven.playwin" : row.identifier);
        EXPECT_EQ(ctx.modelType, row.modelType);
        EXPECT_EQ(ctx.appType, row.appType);
        EXPECT_EQ(ctx.modelAndAppType, row.rowText);
        EXPECT_EQ(ctx.appID, row.appID);
        EXPECT_EQ(ctx.modelList, row.modelList);
        EXPECT_EQ(ctx.winFlag, row.winFlag);
        EXPECT_EQ(ctx.showNoAdds, row.showNoAdds);
        // True for the four player rows, the empty identifier included, since these are the ones
        // with the appID "members1".
        EXPECT_EQ(ctx.standAloneRun, row.appID == "members1");
        EXPECT_EQ(ctx.assetName, row.assetName);
        // Only the boat edition differs: boat1 starts with skill 3 and camera mode 5, and the
        // other rows, APP_ALL included, with 2 and 1.
        EXPECT_EQ(ctx.curSkill, row.modelType == Context::APP_BOATS ? 3 : 2);
        EXPECT_EQ(ctx.camMode, row.modelType == Context::APP_BOATS ? 5 : 1);
        // The version follows the identifier without a separator, so the name ends in
        // "playwin0.1.0" for the Windows player. Using ctx.appIdentifier instead of the row's text
        // makes this hold for the empty identifier too.
        EXPECT_EQ(ctx.cacheDataVersion, ctx.appIdentifier + "0.1.0");
        ASSERT_NE(ctx.gx, nullptr);
        EXPECT_EQ(ctx.wfName[14], "ConstantUp1");
    }
}

// An identifier that is not in the table must not throw or end the process. The fixture is still
// built, and the stop shows in noStart, in the log and in frames that change nothing.
TEST(ContextEdition, AnUnknownIdentifierStopsTheStartUpForGood) {
    // The capture has to exist before the fixture, because the error is logged while the fixture
    // is being built.
    pf::LogCapture log;
    StartupFixture fixture({.identifier = "com.example.unknown"});
    EXPECT_TRUE(Context::noStart);
    EXPECT_EQ(fixture->modelType, -1);
    EXPECT_TRUE(log.contains("************** FATAL ERROR ***************"));
    EXPECT_TRUE(
        log.contains("Improper model type; Please check the app package name - must be one of the published list"));
    // Twelve frames are what other tests here use to get from the worker's end to the main menu,
    // so a start-up that was still running would have shown itself by now.
    fixture.runFrames(12);
    EXPECT_EQ(fixture->initState.load(), 0) << "no worker and no per-frame work";
    EXPECT_FALSE(log.contains("Context Start method called"));
    EXPECT_EQ(fixture.engine().module<pf::Screens>()->current(), pf::Screens::kNoScreen);
}

// The rule under test: a controllerType of 0 becomes 2 when winFlag is not 0, and other values are
// left alone. So playwin with 0 gives 2, playwin with 1 stays 1, and player with 0 stays 0 because
// its winFlag is 0.
TEST(ContextEdition, StoredTouchControlsBecomeTheKeyboardOnWindowedPlayers) {
    struct Row {
        std::string identifier;
        int stored;  ///< -1: nothing stored
        float expected;
    };
    const std::vector<Row> rows = {
        {"com.larkhaven.playwin", 0, 2},                                    // winFlag 1
        {"com.larkhaven.playmac", -1, 2},                                   // nothing stored reads 0, then the keyboard
        {"com.larkhaven.player", 0, 0},                                     // winFlag 0 keeps the touch sticks
        {"com.larkhaven.vtall", 0, 0},    {"com.larkhaven.playwin", 1, 1},  // a game pad stays
    };
    for (const Row& row : rows) {
        // The preferences must be on disk before the Context reads them, hence prepareData and not
        // a write after construction.
        StartupFixture fixture({.identifier = row.identifier, .prepareData = [&](const fs::path& data) {
                                    pf::Preferences preferences(data / "preferences.json");
                                    // For -1 only the setFloat is skipped. The row therefore tests
                                    // a key that is absent, and save() is called as in the other
                                    // rows.
                                    if (row.stored >= 0) preferences.setFloat("controllerType", row.stored);
                                    preferences.save();
                                }});
        EXPECT_EQ(fixture->controllerType, row.expected) << row.identifier << " stored " << row.stored;
    }
}

// A file is swept only if it has both a temp name and an old time stamp. The stale files have
// both, the fresh one has only the name, and desc.txt has only the age.
TEST(ContextEdition, TempFilesLeftByAKilledRunAreSweptFromTheDataFolder) {
    using namespace std::chrono_literals;
    // The three names lie two folders deep, one folder deep and directly in the data folder, so a
    // sweep that did not descend into subfolders would leave some behind.
    const std::vector<std::string> stale = {
        "vtallver335/plane1/.Archive.zip.tmp-9c41d2e07a3b5f18",  // a content transfer killed mid-way
        "UserModels/.cub.zip.tmp-3e",                            // an import killed mid-way
        ".preferences.json.tmp-77",                              // a save killed mid-way
    };
    const std::string fresh = "vtallver335/plane2/.image.jpg.tmp-51";  // as if another run were writing it
    const std::string kept = "vtallver335/plane1/desc.txt";
    pf::LogCapture log;
    StartupFixture fixture({.prepareData = [&](const fs::path& data) {
        for (const std::string& name : stale) {
            // For the last name the parent is the data folder itself. create_directories accepts a
            // folder that already exists, so no special case is needed.
            fs::create_directories((data / name).parent_path());
            // A failing ASSERT inside the lambda returns only from the lambda. The fixture is
            // still built and the checks after it still run.
            ASSERT_TRUE(pf::FileIO::writeText(data / name, "partial", pf::WriteMode::Replace));
            // The time is set back after the write, since writing the file would stamp it with the
            // current time again.
            fs::last_write_time(data / name, fs::file_time_type::clock::now() - 1h);
        }
        fs::create_directories((data / fresh).parent_path());
        ASSERT_TRUE(pf::FileIO::writeText(data / fresh, "partial", pf::WriteMode::Replace));
        // Its folder, plane1, was already created for the first stale name, so only the file has
        // to be written.
        ASSERT_TRUE(pf::FileIO::writeText(data / kept, "Plane\nA plane\nFree\n", pf::WriteMode::Replace));
        // The ordinary file is made just as old as the stale ones, so that its name alone can be
        // what keeps it.
        fs::last_write_time(data / kept, fs::file_time_type::clock::now() - 1h);
    }});
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(fixture.dataDir() / name)) << name;
    EXPECT_TRUE(fs::exists(fixture.dataDir() / fresh));
    EXPECT_TRUE(fs::exists(fixture.dataDir() / kept));
    // The number is the size of the stale list. Adding a name there means changing this text as
    // well.
    EXPECT_TRUE(log.contains("removed 3 stale temp files below"));
}

// --- bootstrap file ------------------------------------------------------------------------------------

TEST(ContextBootstrap, OnlyAWebAddressOnTheFirstLineReplacesTheBuiltInRoot) {
    // One bootstrap file and the root it must lead to. The expected root applies to baseAddress;
    // baseAddress1 keeps the built-in root in every row.
    struct Row {
        const char* file;          ///< content of the bootstrap file; null: no file (404)
        std::string expectedRoot;  ///< "" means the built-in root
        // Separate from an empty expectedRoot: the "ftp" row falls back to the built-in root
        // although a line did arrive, so the log message must not appear for it.
        bool noLines = false;      ///< the request gives no lines ("Load base address is null")
    };
    const std::vector<Row> rows = {
        {"http://content.example/root\n", "http://content.example/root"},
        {"   http://content.example/root  \nsecond line\n", "http://content.example/root"},  // trimmed
        {"https://secure.example\n", ""},                                   // only "http://" names a content root
        {"http://content.example/root/\n", "http://content.example/root"},  // one trailing slash dropped
        {"ftp://files.example\n", ""},
        {"HTTP://shouting.example\n", ""},
        {"http://\n", ""},  // a scheme alone names no server
        {"file:///etc/passwd\n", ""},
        {"garbage\nhttp://second.example\n", ""},  // only the first line counts
        {"\n", "", true},
        {nullptr, "", true},
    };
    for (const Row& row : rows) {
        // The folder is declared first, then the server, then the fixture. Destruction runs the
        // other way round, so the context goes before the server it talks to, and the server
        // before the folder it serves.
        rcsim::test::TempDir tree;
        // With a null file nothing is written, so the server answers 404 for the bootstrap
        // request.
        if (row.file != nullptr) tree.write("contentAndroidServerURL.txt", row.file);
        rcsim::test::ContentServer server(tree.path());
        pf::LogCapture log;
        StartupFixture fixture({.contentRoot = server.url()});
        // The built-in root is the address of this row's server, which is known only once the
        // server runs. The table therefore uses an empty string for it.
        const std::string root = row.expectedRoot.empty() ? server.url() : row.expectedRoot;
        SCOPED_TRACE(row.file != nullptr ? row.file : "(no file)");
        EXPECT_EQ(fixture->baseAddress1, server.url());
        EXPECT_EQ(fixture->baseAddress, root);
        // webAddress is built from the chosen root, not from the built-in one. Dropping a trailing
        // slash from the root is what keeps a double slash out of this address.
        EXPECT_EQ(fixture->webAddress, root + "/common-v6");
        // Exactly one request, also for the rows without a usable line: neither a 404 nor rejected
        // content leads to a second try.
        EXPECT_EQ(server.requestCount("/contentAndroidServerURL.txt"), 1);
        EXPECT_EQ(log.contains("Load base address is null, use default"), row.noLines);
    }
}

TEST(ContextBootstrap, AStalledServerCostsNoMoreThanTheRequestTimeOut) {
    rcsim::test::TempDir tree;
    // The file names another server on purpose. Had the start-up waited for the answer,
    // baseAddress would have changed and the last check would fail.
    tree.write("contentAndroidServerURL.txt", "http://elsewhere.example\n");
    rcsim::test::ContentServer server(tree.path());
    rcsim::test::ContentServer::Fault stall;
    stall.kind = rcsim::test::ContentServer::FaultKind::Delay;
    stall.delay = std::chrono::milliseconds(5000);
    server.setDefaultFault(stall);
    // The clock starts before the fixture is built, because the bootstrap request is made during
    // construction.
    const auto begin = std::chrono::steady_clock::now();
    StartupFixture fixture({.contentRoot = server.url()});  // total time-out 600 ms
    // The limit lies between the 600 ms time-out and the 5 s delay: a slow machine has over two
    // seconds to spare, but waiting for the full answer would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    EXPECT_EQ(fixture->baseAddress, server.url());
}

// --- staged start-up -------------------------------------------------------------------------------

TEST(ContextStartup, StagesFollowTheWorkerFrameByFrame) {
    // The fake worker ends only when the test calls release(), which pins the end of loading to a
    // known frame instead of leaving it to thread timing.
    StartupFixture fixture({.fakeWorker = true});
    Context& ctx = fixture.context();
    pf::LogCapture log;
    constexpr int kWorkerDoneFrame = 4;
    constexpr int kLastFrame = kWorkerDoneFrame + 10;
    // One entry more than there are frames, so that the frame number is the index. Entry 0 stays
    // unused.
    std::vector<float> stageAfter(kLastFrame + 1);
    std::vector<int> flagAfter(kLastFrame + 1);
    std::vector<int> pageOpenAfter(kLastFrame + 1);
    std::vector<int> secondStepsAfter(kLastFrame + 1);
    std::vector<int> screenAfter(kLastFrame + 1);
    const pf::Screens& screens = *fixture.engine().module<pf::Screens>();
    for (int frame = 1; frame <= kLastFrame; ++frame) {
        fixture.runFrames(1);
        // Read before the worker is released, so frame 4 still records stage 1 and the release
        // first takes effect in frame 5.
        stageAfter[frame] = ctx.initState.load();
        if (frame == kWorkerDoneFrame) {
            ASSERT_NE(fixture.worker(), nullptr);
            fixture.worker()->release();
        }
        flagAfter[frame] = ctx.loadingScreenFlag;
        // -1 tells "no pages made yet" apart from "page closed". The final loop expects 0 or 1
        // from frame 1 on, so the pages must exist after the first frame.
        pageOpenAfter[frame] = ctx.mn.empty() ? -1 : ctx.mn[0].state;
        secondStepsAfter[frame] = log.count("before add man");
        screenAfter[frame] = screens.current();
    }
    const int n = kWorkerDoneFrame;
    for (int frame = 1; frame <= n; ++frame) EXPECT_EQ(stageAfter[frame], 1) << "frame " << frame;
    // With n = 4, frame 5 shows stage 3, frame 6 stage 4, and so on up to frame 11 with stage 9.
    // Stage 2 is not seen after any frame.
    for (int frame = n + 1; frame <= n + 7; ++frame)
        EXPECT_EQ(stageAfter[frame], static_cast<float>(frame - n + 2)) << "frame " << frame;
    // Stage 9 is reached, but the second step has not run yet. The log count is cumulative, so 1
    // in frame 12 and still 1 in frame 14 means it ran once.
    EXPECT_EQ(secondStepsAfter[n + 7], 0);
    EXPECT_EQ(stageAfter[n + 8], 10);
    EXPECT_EQ(secondStepsAfter[n + 8], 1) << "the second and third steps run in frame N + 8";
    EXPECT_EQ(secondStepsAfter[kLastFrame], 1) << "and only once";
    EXPECT_NE(screenAfter[n + 7], Context::LEVEL_MENU);
    EXPECT_EQ(screenAfter[n + 8], Context::LEVEL_MENU);

    for (int frame = 1; frame <= kLastFrame; ++frame) {
        // With n = 4 the request is set after frames 7 to 10, and the page is open after frames 8
        // to 11, each time one frame later. It is closed again in frame 12, when the menu comes
        // up.
        const bool requested = frame >= n + 3 && frame <= n + 6;
        EXPECT_EQ(flagAfter[frame], requested ? 1 : 0) << "loading page request after frame " << frame;
        // The page follows the request of the previous GUI pass.
        const bool open = frame >= n + 4 && frame <= n + 7;
        EXPECT_EQ(pageOpenAfter[frame], open ? 1 : 0) << "loading page after frame " << frame;
    }
}

// The worker is released after frame 1, so by the stage test's count (N + 4 with N = 1) the page
// opens in frame 5. One frame plus four reaches it exactly, and three frames later it would close
// again.
TEST(ContextStartup, TheLoadingPageSaysStillLoading) {
    StartupFixture fixture({.fakeWorker = true});
    fixture.runFrames(1);
    fixture.worker()->release();
    fixture.runFrames(4);  // the page opens in the GUI pass after the first request
    Context& ctx = fixture.context();
    // Entry 0 is the loading page and entry 1 the error page. The sizes are asserted first because
    // indexing or front() on an empty list is undefined.
    ASSERT_EQ(ctx.mn.size(), 2u);
    ASSERT_EQ(ctx.mn[0].state, 1);
    ASSERT_EQ(ctx.mn[0].goList.size(), 1u);
    const pf::Node* page = ctx.mn[0].goList.front().get();
    ASSERT_NE(page, nullptr);
    const pf::Text* text = page->getComponentInChildren<pf::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Still loading...");
}

TEST(ContextStartup, TheMainMenuShowsTheFirstModelAndItsFieldAndTheContextSurvives) {
    StartupFixture fixture({.awaitWorker = true});
    fixture.runFrames(12);
    ASSERT_EQ(fixture.engine().module<pf::Screens>()->current(), Context::LEVEL_MENU);
    EXPECT_EQ(Context::getContext(), &fixture.context()) << "kept through the screen change";
    // Gives "(missing)" when either the node or its text is absent, so a failure prints a readable
    // difference instead of following a null pointer.
    const auto shown = [&](const std::string& name) {
        const pf::Node* node = fixture.engine().find(name);
        const pf::Text* text = node != nullptr ? node->getComponentInChildren<pf::Text>() : nullptr;
        return text != nullptr ? text->text() : std::string("(missing)");
    };
    EXPECT_EQ(shown("button1"), "Model: Sport Plane");
    const pf::Node* camera = fixture.engine().find("Camera");
    const rcsim::MainMenu* menu = camera != nullptr ? camera->getComponent<rcsim::MainMenu>() : nullptr;
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->page(rcsim::MainMenu::kMainSlot), nullptr);
    // The field's label is looked for among all texts of the main page, so the test does not
    // depend on which button carries it.
    std::vector<std::string> labels;
    for (const auto& node : menu->page(rcsim::MainMenu::kMainSlot)->goList)
        if (const pf::Text* text = node ? node->getComponentInChildren<pf::Text>() : nullptr)
            labels.push_back(text->text());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Field: Airfield"), labels.end());
    EXPECT_NE(fixture.engine().find("Airfield(Clone)"), nullptr) << "the field is built behind the menu";
}

// The stage still runs through to 10 when the catalogue fails. The failure shows in
// loadingAllContentFinished staying 0, in the error page and in the menu not being opened.
TEST(ContextStartup, AFailedCatalogueStaysOnTheStartScreenWithAVisibleErrorAndAsksOnce) {
    // Shipped resources with the UI but without the catalogue's indexes.
    rcsim::test::TempDir resources;
    rcsim::test::copyUiTemplates(resources.path());
    rcsim::test::TempDir tree;
    // The options file is there so that its request succeeds, which leaves the absent indexes as
    // the reason for the failure.
    tree.write("common-v6/options.txt", "andrAllAP 120 3 60 2 30 5 1\n");
    rcsim::test::ContentServer server(tree.path());
    pf::LogCapture log;
    StartupFixture fixture({.resources = resources.path(), .contentRoot = server.url(), .awaitWorker = true});
    // Thirty frames go well past the last stage, so a request repeated on each frame would raise
    // the count checked below.
    fixture.runFrames(30);
    Context& ctx = fixture.context();

    EXPECT_EQ(ctx.initState.load(), 10);
    EXPECT_EQ(Context::loadingAllContentFinished, 0);
    EXPECT_TRUE(log.contains("the catalogue could not be built"));
    EXPECT_NE(fixture.engine().module<pf::Screens>()->current(), Context::LEVEL_MENU);
    ASSERT_EQ(ctx.mn.size(), 2u);
    EXPECT_EQ(ctx.mn[1].state, 1) << "the error page is open";
    ASSERT_EQ(ctx.mn[1].goList.size(), 1u);
    const pf::Text* text = ctx.mn[1].goList.front()->getComponentInChildren<pf::Text>();
    ASSERT_NE(text, nullptr);
    // The text is compared with startupError, and that string is then checked separately, since
    // two empty strings would pass the comparison.
    EXPECT_EQ(text->text(), ctx.startupError);
    EXPECT_FALSE(ctx.startupError.empty());
    EXPECT_EQ(server.requestCount("/common-v6/options.txt"), 1) << "the blocking requests are not repeated";
    EXPECT_TRUE(ctx.wind) << "the per-frame housekeeping runs on the start screen";
}

TEST(ContextStartup, AServerThatNeverAnswersCostsOneTimeOutAndTheCacheIsUsed) {
    // Cached lists of the desktop edition (appID "members1") with one server model and its description.
    const auto cacheLists = [](const fs::path& data) {
        const auto write = [&data](const std::string& name, std::string_view text) {
            fs::create_directories((data / name).parent_path());
            ASSERT_TRUE(pf::FileIO::writeText(data / name, text, pf::WriteMode::Replace)) << name;
        };
        // A list line holds an id and a location on the server. The id also names the cache
        // folder, so "trainer" is described in members1/trainer/desc.txt.
        write("members1/V335modelsNorvikRC.txt", "trainer ModelPlanes/Trainer\n");
        write("members1/V335landscapesNorvikRC.txt", "meadow Landscapes/Meadow\n");
        // The first line becomes the title. The check for "Trainer" with a capital T therefore
        // shows that this description was read, since the id is in lower case.
        write("members1/trainer/desc.txt", "Trainer\nA cached trainer\nFree\n");
        write("members1/meadow/desc.txt", "Meadow\nA cached field\nFree\n");
    };
    struct Row {
        const char* what;
        std::optional<std::string> slowPath;        ///< the one path that never answers; nullopt: every path
        std::vector<std::string> expectedRequests;  ///< what the server sees during the start-up, in order
    };
    const std::string modelList = "/common-v6/V335modelsNorvikRC.txt";
    // The server's folder is empty. In the second row the bootstrap request gets a quick 404, the
    // model list then runs into the time-out, and the landscape list is no longer asked for.
    const std::vector<Row> rows = {
        {"the bootstrap file times out", std::nullopt, {"/contentAndroidServerURL.txt"}},
        {"the model list times out", modelList, {"/contentAndroidServerURL.txt", modelList}},
    };
    // The same start-up against a server that is down (refused at once) is the measure of a start without
    // any waiting.
    const auto startUp = [&](const std::string& root) {
        // The measured time covers construction and twelve frames. The fixture is returned along
        // with it, so its destruction is not counted.
        const auto begin = std::chrono::steady_clock::now();
        auto fixture = std::make_unique<StartupFixture>(
            StartupFixture::Options{.contentRoot = root, .awaitWorker = true, .prepareData = cacheLists});
        fixture->runFrames(12);
        return std::pair{std::move(fixture), std::chrono::steady_clock::now() - begin};
    };
    // Only the duration is kept. The fixture of this run is destroyed at the end of the statement,
    // before the rows build theirs.
    const auto offline = startUp(rcsim::test::ContentServer::deadRoot()).second;
    constexpr auto kTimeOut = std::chrono::milliseconds(600);  // the fixture's total time-out

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        rcsim::test::TempDir tree;
        rcsim::test::ContentServer server(tree.path());
        const rcsim::test::ContentServer::Fault never{rcsim::test::ContentServer::FaultKind::Delay, 200,
                                                      std::chrono::milliseconds(30000)};
        if (row.slowPath)
            server.setFault(*row.slowPath, never);
        else
            server.setDefaultFault(never);
        pf::LogCapture log;
        auto [fixture, took] = startUp(server.url());

        EXPECT_EQ(fixture->engine().module<pf::Screens>()->current(), Context::LEVEL_MENU);
        // The start-up's requests; pictures come from the per-frame downloads once the menu is up.
        std::vector<std::string> startUpRequests = server.requestedPaths();
        std::erase_if(startUpRequests, [](const std::string& path) { return path.ends_with("/image.jpg"); });
        EXPECT_EQ(startUpRequests, row.expectedRequests);
        EXPECT_EQ(log.count("the rest of the start-up takes the server as unreachable"), 1);
        // One wait of 600 ms passes with 600 ms to spare, while a second wait alone would use up
        // the whole allowance of 1200 ms.
        EXPECT_LT(took, offline + 2 * kTimeOut) << "the menu comes within one time-out";
        std::vector<std::string> titles;
        for (const auto& item : fixture->context().modelItems) titles.push_back(item->title);
        EXPECT_NE(std::find(titles.begin(), titles.end(), "Trainer"), titles.end()) << "the cached list is used";
        EXPECT_FALSE(fixture->context().serverUnreachable.load()) << "later requests try the server again";
    }
}

// --- third start-up step ---------------------------------------------------------------------------

std::shared_ptr<rcsim::GameItem> model(int kind, float state) {
    auto item = std::make_shared<rcsim::GameItem>();
    item->mType = kind;
    item->state = state;
    // 1 means the picture is already shown, so these items have no picture waiting to be fetched.
    item->showState = 1;
    return item;
}

TEST(ContextStartup, TheFirstReadyModelOfTheEditionBecomesCurrent) {
    using rcsim::ModelControl;
    constexpr int heli = ModelControl::M_HELI;
    constexpr int plane = ModelControl::M_PLANE;
    constexpr int boat = ModelControl::M_BOAT;
    struct Row {
        std::string identifier;
        std::vector<std::pair<int, float>> items;  ///< kind, state
        // An index into items. It is 0 only in the row where nothing fits, since curModel then
        // keeps its starting value.
        int expected;
    };
    const std::vector<Row> rows = {
        // All models: planes fit, even when helicopters come first.
        {"com.larkhaven.vtall", {{heli, 1}, {heli, 1}, {plane, 1}, {plane, 1}}, 2},
        // A plane still downloading (5) is passed over.
        {"com.larkhaven.vtall", {{plane, 5}, {boat, 1}, {plane, 1}}, 2},
        // No ready model of the edition's kind: the current model stays.
        {"com.larkhaven.vtall", {{heli, 1}, {boat, 1}}, 0},
        {"com.larkhaven.vtheli2", {{plane, 1}, {heli, 1}}, 1},
        {"com.larkhaven.boat1", {{plane, 1}, {heli, 1}, {boat, 1}}, 2},
        {"com.larkhaven.vtplane2", {{boat, 1}, {plane, 8}, {plane, 1}}, 2},
    };
    for (const Row& row : rows) {
        StartupFixture fixture({.identifier = row.identifier});
        Context& ctx = fixture.context();
        for (const auto& [kind, state] : row.items) ctx.modelItems.push_back(model(kind, state));
        // Set by hand because no worker has run here. With 0, Awake3 would be dealing with a
        // catalogue that was not finished.
        Context::loadingAllContentFinished = 1;
        ctx.Awake3();
        EXPECT_EQ(ctx.curModel, row.expected) << row.identifier;
    }
}

TEST(ContextStartup, TheTestSettingOpensThePlayScreenWhenThereIsOne) {
    StartupFixture fixture;
    Context& ctx = fixture.context();
    ctx.test = 2;
    Context::loadingAllContentFinished = 1;
    pf::LogCapture log;
    ctx.Awake3();
    // The screen asked for in Awake3 becomes current when the next frame runs, so the check needs
    // this one frame.
    fixture.runFrames(1);
    EXPECT_FALSE(log.contains("does not exist yet; opening the main menu"));
    EXPECT_EQ(fixture.engine().module<pf::Screens>()->current(), Context::LEVEL_PLAY);
}

// LEVEL_MENU is a static variable, not a constant. Awake3 overwrites it, so code that reads it
// afterwards gets the new menu's number without knowing about useNewMenu.
TEST(ContextStartup, TheNewMenuReplacesTheMainMenuScreenNumber) {
    StartupFixture fixture;
    fixture->useNewMenu = true;
    fixture->Awake3();
    EXPECT_EQ(Context::LEVEL_MENU, Context::LEVEL_NEWMENU);
}

// --- small services --------------------------------------------------------------------------------

TEST(ContextServices, DesignCoordinatesClampTheirFraction) {
    StartupFixture fixture;
    // The fraction is held between 0 and 1 before scaling: 1.5 counts as 1 and gives the full
    // width of 2048, -0.2 counts as 0, and 0.5 of the height gives 768, so the height is 1536.
    EXPECT_EQ(fixture->getX(1.5f), 2048);
    EXPECT_EQ(fixture->getX(-0.2f), 0);
    EXPECT_EQ(fixture->getY(0.5f), 768);
}

TEST(ContextServices, WithoutAContextTheStartScreenIsRequestedAndNullReturned) {
    StartupFixture fixture;
    // Removes the node at once, not at the end of the frame, so getContext() is already null on
    // the next line. From here on the test uses only engine() and the static getContext(), because
    // the component behind fixture-> is gone.
    fixture.engine().destroyImmediate(fixture->node());
    ASSERT_EQ(Context::getContext(), nullptr);
    EXPECT_EQ(Context::getContext(fixture.engine()), nullptr);
    fixture.runFrames(1);
    EXPECT_EQ(fixture.engine().module<pf::Screens>()->current(), Context::LEVEL_START);
    EXPECT_NE(Context::getContext(), nullptr) << "the start screen's component is the new context";
}

}  // namespace
