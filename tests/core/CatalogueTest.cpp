// Catalogue building: shipped resources, server lists (the sample tree in
// content-server/ and hostile trees built here), the cache, imported models.

#include "core/ContentServer.h"
#include "core/Context.h"
#include "core/ContextFixture.h"
#include "core/StartupFixture.h"
#include "model/ModelControl.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/render/Cubemap.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Rgba8.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/task/TaskScheduler.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"
#include "support/AeroModels.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using rcsim::Context;
using rcsim::GameItem;
using rcsim::GameItemList;
using rcsim::ModelControl;
using rcsim::test::ContentServer;
using rcsim::test::ContextFixture;
using rcsim::test::StartupFixture;
using rcsim::test::TempDir;

namespace {

// This one name serves twice: the test trees hold the list as "common-v6/" plus this name, and the
// cached copy lies under the same name in the kCache folder of the data directory.
constexpr const char* kModelList = "V335modelsAllANDR-V1.txt";
constexpr const char* kFieldList = "V335landscapesAllANDR-V1.txt";
// Cache folder below the data directory. It holds the two lists directly and one subfolder per
// server item, named after the item's id, such as "vtallver335/hornet1".
constexpr const char* kCache = "vtallver335";

// The tree is read straight from the source checkout, so the ids, order and texts in it are part
// of what the tests below expect. Adding or renaming an item there changes the lists with six
// models and four fields.
fs::path sampleServerTree() {
    return rcsim::test::sourceRoot() / "content-server";
}

// Writes a 2 x 2 picture of one colour, creating missing parent folders first. The bytes are PNG
// whatever the extension says; writeImported relies on that for its "image.jpg". The cube map test
// expects this very size and colour. A failed ASSERT_TRUE leaves only this helper, so the calling
// test runs on.
void writePicture(const fs::path& file) {
    fs::create_directories(file.parent_path());
    const std::vector<pf::Rgba8> pixels(4, pf::Rgba8{10, 20, 30, 255});
    ASSERT_TRUE(pf::ImageCodec::writePng(file, pixels, 2, 2));
}

/// One shipped item folder; each resource can be left out.
struct ShippedItem {
    // The tests fill this struct by position as folder, id, desc, params, so the order of these
    // first four fields must stay. The flags behind them are set by name after construction.
    std::string folder;  ///< resource path, e.g. "models/Cub"
    std::string id;
    std::vector<std::string> desc = {"Title", "Description", "Free"};
    std::string params = "modelType 1\n";
    bool hasId = true;
    bool hasImage = true;
    bool hasPrefab = true;
    bool hasParams = true;
    bool hasData = false;  ///< a "data/" folder with the model's meshes
};

// Writes below "resources/" in the given folder, so a ContextFixture has to be pointed at dir /
// "resources". An empty desc means that no description file is written at all, which differs from
// an empty file.
void writeShipped(const TempDir& dir, const ShippedItem& item) {
    const std::string base = "resources/" + item.folder + "/";
    if (!item.desc.empty()) {
        std::string text;
        for (const std::string& line : item.desc) text += line + "\n";
        dir.write(base + "desc.txt", text);
    }
    if (item.hasId) dir.write(base + "productId.txt", item.id + "\n");
    if (item.hasImage) writePicture(dir / (base + "image.png"));
    // The smallest object used here: a JSON text that has nothing but a name.
    if (item.hasPrefab) dir.write(base + "Prefab.prefab", "{\"name\": \"" + item.id + "\"}");
    if (item.hasParams) dir.write(base + "params.txt", item.params);
    if (item.hasData) dir.write(base + "data/body.ac", "AC3Db\n");
}

/// The shipped resources of most tests: two models and two fields (one of them without a Prefab).
fs::path writeStandardResources(const TempDir& dir) {
    // Folder and id alone leave the defaults in place: a three-line description and "modelType 1",
    // with picture, Prefab and parameters present.
    writeShipped(dir, {"models/Cub", "cub1"});
    writeShipped(dir, {"models/Gyro", "gyro1", {"Gyro", "A gyro", "Free"}, "modelType 0\n"});
    writeShipped(dir, {"landscapes/Field", "field1", {"Field", "Grass", "Free"}, "landPlaneFlag 1\n"});
    ShippedItem bare{"landscapes/Bare", "bare1", {"Bare", "No objects", "Free"}, "landBoatFlag 1\n"};
    bare.hasPrefab = false;
    writeShipped(dir, bare);
    // The order of the lines in these index files is the order the tests expect in the catalogue,
    // so "cub1" comes before "gyro1" and "field1" before "bare1".
    dir.write("resources/models/models.txt", "models/Cub\nmodels/Gyro\n");
    dir.write("resources/landscapes/landscapes.txt", "landscapes/Field\nlandscapes/Bare\n");
    return dir / "resources";
}

// Keeps the order and any duplicates of the list, so comparing the result checks positions as well
// as membership.
std::vector<std::string> ids(const GameItemList& items) {
    std::vector<std::string> result;
    for (const auto& item : items) result.push_back(item->productIdentifier);
    return result;
}

/// A context on the standard shipped resources.
struct CatalogueFixture {
    // Members are initialised in this order and each needs the one before: the folder must exist
    // before writeStandardResources fills it, and ctx refers into fixture. Destruction runs in
    // reverse, so the folder goes last.
    TempDir shipped;
    ContextFixture fixture{writeStandardResources(shipped)};
    Context& ctx = fixture.context();

    // Fills the two stored lists that loadContent later joins to the shipped items. Call it after
    // setContentRoot and before loadContent; a build without it shows shipped items alone.
    void readServerLists() {
        ctx.storeModList = ctx.readGameItems(ctx.apath, ctx.webAddress, ctx.appID, ctx.modelList);
        ctx.storeLanList = ctx.readGameItems(ctx.apath, ctx.webAddress, ctx.appID, ctx.landscapeList);
    }
};

TEST(Catalogue, ShippedResourcesAloneMakeAReadyCatalogue) {
    CatalogueFixture f;
    f.ctx.loadContent();
    EXPECT_EQ(ids(f.ctx.modelItems), (std::vector<std::string>{"cub1", "gyro1"}));
    EXPECT_EQ(ids(f.ctx.landItems), (std::vector<std::string>{"field1", "bare1"}));
    for (const auto& item : f.ctx.modelItems) {
        EXPECT_EQ(item->state, 1);
        EXPECT_EQ(item->localContent, 1);
        EXPECT_TRUE(item->texture);
        EXPECT_EQ(item->loadMethod, 2);  // a scene object with a parameter file
    }
    // The catalogue kind is the file's model type plus one: "modelType 1" gives 2 here, and the
    // gyro's "modelType 0" gives 1 on the next line.
    EXPECT_EQ(f.ctx.modelItems[0]->mType, 2);  // kind from "modelType 1"
    EXPECT_EQ(f.ctx.modelItems[1]->mType, 1);
    // For a scene object the path is split into a relative parent with its slash and the folder
    // name. A model made of files has an absolute parent instead, as a later test checks.
    EXPECT_EQ(f.ctx.modelItems[0]->appDataPath, "models/");
    EXPECT_EQ(f.ctx.modelItems[0]->modelDirName, "Cub");
    for (const auto& item : f.ctx.landItems) EXPECT_EQ(item->type, 2);
    EXPECT_FALSE(f.ctx.landItems[1]->gobj);  // a field without Prefab is listed all the same
    EXPECT_EQ(f.ctx.resourceTable.at("gyro1"), "models/Gyro/");
    // This is a static member, shared by the contexts of the whole test process, so it tells about
    // the latest build and not about one particular context.
    EXPECT_EQ(Context::loadingAllContentFinished, 1);
    EXPECT_FALSE(f.ctx.preferences().getString("loadContent", "").empty());
}

TEST(Catalogue, BuildReadsTheStoredGamePadCalibration) {
    struct Row {
        std::optional<std::string> stored;
        float winFlag;
        int firstAxis;          // ctlChanInd[0] after the build
        std::string firstName;  // ctlChanName[0] after the build
        float connected;
    };
    // In the first row the stored text begins with 5, which becomes the axis index of channel 0
    // and gives the name "X6", that is index 5 counted from one. Both rows without stored text
    // expect index 0 and "*X1"; they differ in winFlag, which decides whether the pad counts as
    // connected.
    const std::vector<Row> rows = {
        {" 5 -1 2 2 0.1 1 1 1 1 0 2 1 1 1 0 3 1 1 1 0", 0, 5, "X6", 0},  // stored text is read
        {std::nullopt, 0, 0, "*X1", 0},                                  // none stored: default record
        {std::nullopt, 1, 0, "*X1", 1},                                  // desktop edition uses the pad
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored.value_or("<none>"));
        CatalogueFixture f;
        // The preference and winFlag must be in place before loadContent, since the build is what
        // reads them. A new fixture for each row keeps one row's stored text out of the next.
        if (row.stored) f.ctx.preferences().setString(rcsim::ControlerData::getKey(), *row.stored);
        f.ctx.winFlag = row.winFlag;
        f.ctx.loadContent();
        ASSERT_TRUE(f.ctx.cd);
        EXPECT_EQ(f.ctx.controllerDataExist, 1);
        EXPECT_EQ(f.ctx.cd->ctlChanInd[0], row.firstAxis);
        EXPECT_EQ(f.ctx.cd->ctlChanName[0], row.firstName);
        // Expected in all three rows, so the stored record and the default one have to agree on
        // this value.
        EXPECT_EQ(f.ctx.cd->ctlChanPosCoef[1], 1);
        EXPECT_EQ(f.ctx.cd->ctlConnected, row.connected);
    }
}

TEST(Catalogue, ShippedFolderLackingARequiredResourceIsDropped) {
    TempDir dir;
    struct Row {
        ShippedItem item;
        int type;
        bool listed;
        const char* why;
    };
    // Each item below lacks exactly one thing, so that a dropped folder can be put down to that
    // resource. Clearing desc makes writeShipped leave the file out.
    ShippedItem noDesc{"models/A", "a"};
    noDesc.desc.clear();
    // Two lines instead of three: the file exists, but the last of the three expected entries is
    // missing.
    ShippedItem shortDesc{"models/B", "b", {"Title", "Description"}};
    ShippedItem noId{"models/C", "c"};
    noId.hasId = false;
    ShippedItem noImage{"models/D", "d"};
    noImage.hasImage = false;
    ShippedItem noParams{"models/E", "e"};
    noParams.hasParams = false;
    ShippedItem noPrefab{"models/F", "f"};
    noPrefab.hasPrefab = false;
    // The noPrefab item appears twice on purpose. The same folder "models/F" is refused when
    // loaded as type 1, a model, and accepted as type 2, a field, so the type argument decides and
    // not the folder's path.
    const std::vector<Row> rows = {
        {noDesc, 1, false, "no description"},
        {shortDesc, 1, false, "a description of two lines"},
        {noId, 1, false, "no product id"},
        {noImage, 1, false, "no picture"},
        {noParams, 1, false, "no parameter file"},
        {noPrefab, 1, false, "a model without its object"},
        {noPrefab, 2, true, "a field without its object"},
        {ShippedItem{"models/G", "g"}, 1, true, "everything present"},
    };
    for (const Row& row : rows) writeShipped(dir, row.item);
    ContextFixture fixture(dir / "resources");
    // A null result means that the folder is dropped. The row's type is passed by hand, since no
    // index file is written in this test.
    for (const Row& row : rows)
        EXPECT_EQ(fixture->loadResource(row.item.folder, row.type) != nullptr, row.listed) << row.why;
    EXPECT_FALSE(fixture->loadResource(3, 7));  // neither model nor field
}

TEST(Catalogue, ShippedModelMadeOfFilesIsListedByTheEditionsThatOfferItsKind) {
    TempDir dir;
    struct Kind {
        const char* folder;
        const char* modelType;
        int mType;
    };
    // The last column is the expected mType, one more than the model type in the file: "0" gives
    // M_HELI and "4" gives 5.
    const std::vector<Kind> kinds = {
        {"models/Heli", "0", ModelControl::M_HELI},
        {"models/Plane", "1", ModelControl::M_PLANE},
        {"models/Boat", "2", ModelControl::M_BOAT},
        {"models/Car", "3", ModelControl::M_CAR},
        {"models/Drone", "4", 5},  // a multicopter: its model type + 1, as its instantiation gives it
    };
    for (const Kind& kind : kinds) {
        // substr(7) cuts off "models/", which has seven characters, so "models/Heli" gets the id
        // "Heli".
        ShippedItem item{kind.folder,
                         std::string(kind.folder).substr(7),
                         {"Title", "Description", "Free"},
                         "#begin params\nmodelType " + std::string(kind.modelType) + "\n#end params\n"};
        // Without a Prefab but with a data folder, the item counts as a model made of files. That
        // is the case in which the edition decides whether it is listed.
        item.hasPrefab = false;
        item.hasData = true;
        writeShipped(dir, item);
    }
    struct Edition {
        const char* identifier;
        std::vector<int> offered;  ///< mType of the kinds it lists
    };
    // The identifier given to the fixture selects the edition. The resources are the same for all
    // four, so a difference in the lists can come only from the identifier.
    const std::vector<Edition> editions = {
        {"com.larkhaven.vtall", {1, 2, 3, 4, 5}},  // the all-models edition lists every kind
        {"com.larkhaven.vtheli2", {ModelControl::M_HELI}},
        {"com.larkhaven.vtplane2", {ModelControl::M_PLANE}},
        {"com.larkhaven.boat1", {ModelControl::M_BOAT}},
    };
    for (const Edition& edition : editions) {
        ContextFixture fixture(dir / "resources", edition.identifier);
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(edition.identifier) + " " + kind.folder);
            const std::shared_ptr<GameItem> item = fixture->loadResource(kind.folder, 1);
            const bool offered = std::ranges::find(edition.offered, kind.mType) != edition.offered.end();
            // Checks both directions: an offered kind must load and another kind must give null.
            // ASSERT also makes sure that the fields below are read only when the item agrees with
            // the table.
            ASSERT_EQ(item != nullptr, offered);
            if (!item) continue;
            EXPECT_EQ(item->loadMethod, 1);  // built from its files
            EXPECT_EQ(item->mType, kind.mType);
            EXPECT_FALSE(item->gobj);
            EXPECT_EQ(item->path, kind.folder);
            const fs::path folder = fs::path(item->appDataPath) / item->modelDirName;
            // These models are read as ordinary files, so the parent folder and name must lead to
            // the real place on disk. The relative "models/" of a scene object would not do here.
            EXPECT_TRUE(folder.is_absolute()) << folder;
            EXPECT_TRUE(fs::is_regular_file(folder / "params.txt")) << folder;
            EXPECT_TRUE(fs::is_directory(folder / "data")) << folder;
        }
    }
}

TEST(Catalogue, ShippedModelWithAPrefabStaysASceneObjectBesideItsFiles) {
    TempDir dir;
    // Type 4 is a multicopter, a kind the heli edition does not list when it is made of files. The
    // Prefab makes the difference: the item is listed, and loadMethod is 2 although a data folder
    // is present.
    ShippedItem both{"models/Both", "both1", {"Both", "Prefab and files", "Free"}, "modelType 4\n"};
    both.hasData = true;
    writeShipped(dir, both);
    ContextFixture fixture(dir / "resources", "com.larkhaven.vtheli2");
    const std::shared_ptr<GameItem> item = fixture->loadResource("models/Both", 1);
    ASSERT_NE(item, nullptr) << "a scene object is listed whatever the edition";
    EXPECT_EQ(item->loadMethod, 2);
    EXPECT_TRUE(item->gobj);
    EXPECT_EQ(item->appDataPath, "models/");
}

TEST(Catalogue, ShippedQuadcopterIsListedBuiltFromItsFilesAndFlies) {
    // Runs on the real resources of the source tree, unlike the small trees written by the other
    // tests, because the model has to be built and flown.
    StartupFixture fixture(StartupFixture::Options{.resources = rcsim::test::sourceRoot() / "resources"});
    fixture.markStarted();
    pf::Engine& engine = fixture.engine();
    Context& ctx = fixture.context();
    rcsim::Controller& hub = rcsim::test::inputHub(engine);
    ctx.floorObject1 = engine.module<pf::Resources>()->load<pf::Prefab>("landscapes/Common/Floor");
    ctx.loadContent();
    // Gives -1 for an unknown id. The ASSERT_GE checks further down must therefore stay ahead of
    // the cast to size_t, which would turn -1 into a huge index.
    const auto indexOf = [](const GameItemList& items, const std::string& id) {
        const auto found = std::ranges::find(items, id, [](const auto& item) { return item->productIdentifier; });
        return found == items.end() ? -1 : static_cast<int>(found - items.begin());
    };
    ctx.curModel = indexOf(ctx.modelItems, "quad1");
    ctx.curLandscape = indexOf(ctx.landItems, "airfield1");
    ASSERT_GE(ctx.curModel, 0) << "the all-models edition lists the shipped quadcopter";
    ASSERT_GE(ctx.curLandscape, 0);
    const GameItem& item = *ctx.modelItems[static_cast<std::size_t>(ctx.curModel)];
    EXPECT_EQ(item.title, "Quadcopter");
    EXPECT_EQ(item.loadMethod, 1);
    EXPECT_EQ(item.state, 1);

    // The two indices set above choose what is created here, so they have to be valid by now. The
    // controller is set up after the model, and only then are the sticks moved.
    ctx.instantiateLandscape();
    ctx.instantiateModel();
    ctx.initController();
    ctx.controllerType = 0;  // the sticks the hub is given, as by touch
    const ModelControl* model = ctx.getModelControl();
    ASSERT_NE(model, nullptr) << "built from the files of the catalogue item";
    EXPECT_EQ(model->modelType, ModelControl::MODELTYPE_DRONE);
    ASSERT_TRUE(model->props);
    EXPECT_EQ(model->props->size(), 4u);

    // Frames are made as long as the fixed step, so the flight does not depend on how fast the
    // test machine is.
    const float dt = engine.time().fixedDeltaTime();
    engine.runFrame(dt);  // start-up: the hub's sticks rest at -1 until moved
    // The reference height is taken after one frame, with the stick still at rest, so that the
    // comparison below measures the climb caused by the throttle.
    const float onGround = model->model.get()->position().y;
    ctx.throttleHold = 0;
    // Axis 3 goes from its rest value of -1 to full deflection. It stays there during the 100
    // frames, as nothing else in the test moves it.
    hub.setAxis(3, 1);
    for (int frame = 0; frame < 100; ++frame) engine.runFrame(dt);
    // The margin of 0.2 keeps a small settling movement on the ground from passing as a take-off.
    // The crash flag on the next line rules out a jump caused by a collision.
    EXPECT_GT(model->model.get()->position().y, onGround + 0.2f) << "full throttle lifts it off";
    EXPECT_EQ(model->modelCrashFlag, 0);
}

TEST(Catalogue, ShippedFieldCubeMapIsTakenWhenPresent) {
    TempDir dir;
    struct Row {
        const char* folder;
        const char* id;
        const char* cubemap;  ///< content of "CubeMap.cubemap", or nullptr for none
        bool filled;
        const char* logged;  ///< text of an expected log line, or nullptr
        const char* why;
    };
    // Deliberately left open: the text has five faces and no closing brace. The two strings below
    // finish it, one by adding "-Z" and closing, the other by closing at once, so they differ in
    // that single face.
    const std::string faces = R"({"+X": "sky/a", "-X": "sky/b", "+Y": "sky/c", "-Y": "sky/d", "+Z": "sky/e")";
    const std::string sixFaces = R"({"faces": )" + faces + R"(, "-Z": "sky/f"}})";
    const std::string fiveFaces = R"({"faces": )" + faces + "}}";
    // The rows keep pointers into sixFaces and fiveFaces, so both strings must outlive this table
    // and must not be changed after it is built.
    const std::vector<Row> rows = {
        {"landscapes/Lake", "lake", sixFaces.c_str(), true, nullptr, "six faces"},
        {"landscapes/Plain", "plain", nullptr, false, nullptr, "no cube map: nothing to report"},
        {"landscapes/Broken", "broken", fiveFaces.c_str(), false, "CubeMap.cubemap at \"/faces/-Z\"",
         "a bad cube map is logged and the field listed without it"},
    };
    // One picture per face, "sky/a.png" to "sky/f.png". The cube map names them as resource paths,
    // without the extension.
    for (const char* face : {"a", "b", "c", "d", "e", "f"})
        writePicture(dir / "resources/sky" / (std::string(face) + ".png"));
    for (const Row& row : rows) {
        writeShipped(dir, {row.folder, row.id, {"Field", "Grass", "Free"}, "landPlaneFlag 1\n"});
        if (row.cubemap != nullptr) dir.write("resources/" + std::string(row.folder) + "/CubeMap.cubemap", row.cubemap);
    }
    ContextFixture fixture(dir / "resources");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // A new capture for each row, so a message from the broken field cannot be counted against
        // another one.
        pf::LogCapture log;
        const std::shared_ptr<GameItem> item = fixture->loadResource(row.folder, 2);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->cubeMap != nullptr, row.filled);
        if (item->cubeMap) {
            // The edge length in pixels, taken from the 2 x 2 pictures of writePicture. The next
            // line looks at "-Z" because that is the face missing from the broken map.
            EXPECT_EQ(item->cubeMap->size(), 2);
            EXPECT_EQ(item->cubeMap->getPixels32(pf::CubemapFace::NegativeZ).front(), (pf::Rgba8{10, 20, 30, 255}));
        }
        if (row.logged != nullptr) {
            EXPECT_TRUE(log.contains(row.logged));
        } else {
            // Searches for the bare word, so any line that mentions the cube map fails the row,
            // whether the map is absent or good.
            EXPECT_EQ(log.count("CubeMap"), 0);
        }
    }
}

TEST(Catalogue, ShippedIndexEndsAtItsFirstEmptyOrRemarkLine) {
    TempDir dir;
    for (const char* name : {"A", "B", "C"}) writeShipped(dir, {std::string("models/") + name, name});
    writeShipped(dir, {"landscapes/L", "l"});
    // The spaces around "models/B" are trimmed and the item is kept. The empty line after it ends
    // the index, so "models/C" is not listed although its folder is complete.
    dir.write("resources/models/models.txt", "models/A\n  models/B  \n\nmodels/C\n");
    // Here the remark line is the end. The "models/C" behind it is a valid folder, so it would
    // show up among the fields if reading went on.
    dir.write("resources/landscapes/landscapes.txt", "landscapes/L\n// the rest is old\nmodels/C\n");
    ContextFixture fixture(dir / "resources");
    fixture->loadContent();
    EXPECT_EQ(ids(fixture->modelItems), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ids(fixture->landItems), (std::vector<std::string>{"l"}));
}

TEST(Catalogue, DuplicateShippedIdIsLoggedOnceAndBothItemsListed) {
    TempDir dir;
    writeShipped(dir, {"models/A", "same"});
    writeShipped(dir, {"models/B", "same"});
    writeShipped(dir, {"landscapes/L", "l"});
    dir.write("resources/models/models.txt", "models/A\nmodels/B\n");
    dir.write("resources/landscapes/landscapes.txt", "landscapes/L\n");
    ContextFixture fixture(dir / "resources");
    pf::LogCapture log;
    fixture->loadContent();
    // One message per build is expected, so the two builds give the count of 2 checked below.
    fixture->loadContent();  // a rebuild reads the same folders again
    EXPECT_EQ(ids(fixture->modelItems), (std::vector<std::string>{"same", "same"}));
    EXPECT_EQ(log.count("************* duplicate product id same for name models/B/"), 2);
    // The table keeps the folder that was listed first; the second one with the same id does not
    // replace it.
    EXPECT_EQ(fixture->resourceTable.at("same"), "models/A/");
}

TEST(Catalogue, MissingShippedIndexFailsTheBuildWithoutThrowing) {
    ContextFixture fixture;  // empty resources
    pf::LogCapture log;
    fixture->loadContent();
    // The finished flag must not read 1 after a failed build. The failure is visible only here and
    // in the log, since loadContent does not throw.
    EXPECT_EQ(Context::loadingAllContentFinished, 0);
    EXPECT_TRUE(log.contains("loadContent failed"));
}

TEST(Catalogue, ServerListsAddWaitingItemsAfterTheShippedOnes) {
    CatalogueFixture f;
    ContentServer server(sampleServerTree());
    // The address has to be set before the lists are read, and the lists must be read before the
    // build that joins them.
    f.ctx.setContentRoot(server.url());
    f.readServerLists();
    f.ctx.loadContent();

    // Shipped items come first, then the server's. The latter wait with state 5 while the shipped
    // ones are ready with state 1.
    EXPECT_EQ(ids(f.ctx.modelItems),
              (std::vector<std::string>{"cub1", "gyro1", "trainer1", "hornet1", "skiff1", "buggy1"}));
    EXPECT_EQ(ids(f.ctx.landItems), (std::vector<std::string>{"field1", "bare1", "meadow1", "lake1"}));
    struct Row {
        std::string id;
        int mType;
        std::string format;
    };
    for (const Row& row :
         std::vector<Row>{{"trainer1", 2, "z"}, {"hornet1", 1, "a"}, {"skiff1", 3, "a"}, {"buggy1", 4, "a"}}) {
        const auto item = GameItem::getItemById(&f.ctx.modelItems, row.id);
        ASSERT_TRUE(item) << row.id;
        EXPECT_EQ(item->state, 5) << row.id;
        EXPECT_EQ(item->mType, row.mType) << row.id;  // from the location
        EXPECT_EQ(item->productFormat, row.format) << row.id;
        // appDataPath and modelDirName put together give the item's own cache folder, for example
        // apath + "/vtallver335/hornet1". The id names that folder, not the server location.
        EXPECT_EQ(item->modelDirName, std::string(kCache) + "/" + row.id);
        EXPECT_EQ(item->appDataPath, f.ctx.apath + "/");
    }
    const auto meadow = GameItem::getItemById(&f.ctx.landItems, "meadow1");
    EXPECT_EQ(meadow->title, "Meadow");
    EXPECT_EQ(meadow->formattedPrice, "Free");
    EXPECT_EQ(meadow->type, 2);
    EXPECT_EQ(meadow->landHeliFlag, 1);
    EXPECT_EQ(meadow->landBoatFlag, 0);
    // Lists and descriptions are cached.
    EXPECT_TRUE(fs::exists(f.fixture.dataDir() / kCache / kModelList));
    EXPECT_TRUE(fs::exists(f.fixture.dataDir() / kCache / "hornet1" / "desc.txt"));
}

TEST(Catalogue, ShippedItemWinsOverTheServerItemWithItsId) {
    TempDir dir;
    // Uses the id of a model in the sample tree, so the same product is offered from both sides.
    writeShipped(dir, {"models/Hornet", "hornet1"});
    writeShipped(dir, {"landscapes/L", "l"});
    dir.write("resources/models/models.txt", "models/Hornet\n");
    dir.write("resources/landscapes/landscapes.txt", "landscapes/L\n");
    ContextFixture fixture(dir / "resources");
    ContentServer server(sampleServerTree());
    fixture->setContentRoot(server.url());
    // Only the model list is read here, as the clash is between two models; the store for fields
    // is left alone.
    fixture->storeModList = fixture->readGameItems(fixture->apath, fixture->webAddress, fixture->appID, kModelList);
    pf::LogCapture log;
    fixture->loadContent();
    // The shipped "hornet1" stands first and the server's entry is gone from between "trainer1"
    // and "skiff1". localContent on the next line shows which of the two was kept.
    EXPECT_EQ(ids(fixture->modelItems), (std::vector<std::string>{"hornet1", "trainer1", "skiff1", "buggy1"}));
    EXPECT_EQ(fixture->modelItems[0]->localContent, 1);
    EXPECT_TRUE(log.contains("**** Remove Web Product vtallver335/hornet1     productID=hornet1"));
}

TEST(Catalogue, CachedListsAndDescriptionsServeWhileTheServerIsDown) {
    CatalogueFixture f;
    {
        // The server lives only in this block. Its first reads fill the cache, and it is gone
        // before the second read below.
        ContentServer server(sampleServerTree());
        f.ctx.setContentRoot(server.url());
        f.readServerLists();
    }
    f.ctx.setContentRoot(ContentServer::deadRoot());
    // With a dead address, whatever this read returns has to come from the cache, descriptions
    // included, because an item without its description is not listed.
    f.readServerLists();
    f.ctx.loadContent();
    EXPECT_EQ(ids(f.ctx.modelItems),
              (std::vector<std::string>{"cub1", "gyro1", "trainer1", "hornet1", "skiff1", "buggy1"}));
    EXPECT_EQ(ids(f.ctx.landItems), (std::vector<std::string>{"field1", "bare1", "meadow1", "lake1"}));
}

TEST(Catalogue, FailingServerLeavesShippedItemsAndALaterReadRecovers) {
    using Fault = ContentServer::Fault;
    using Kind = ContentServer::FaultKind;
    struct Row {
        Fault fault;
        const char* why;
    };
    // Each row is a different way for a request to go wrong, but the expected result is the same
    // for all: shipped items only, no cached list, and a build that still finishes.
    const std::vector<Row> rows = {
        {{Kind::Status, 404, {}}, "lists not found"},
        {{Kind::Status, 500, {}}, "server error"},
        {{Kind::Truncate, 0, {}}, "truncated bodies"},
        {{Kind::Delay, 0, std::chrono::milliseconds(1500)}, "answers after the time-out"},
        {{Kind::Reset, 0, {}}, "connections reset"},
    };
    for (const Row& row : rows) {
        CatalogueFixture f;
        ContentServer server(sampleServerTree());
        f.ctx.setContentRoot(server.url());
        // Set as the default, the fault applies to lists and descriptions alike. It must be in
        // force before the first read, or a good list would already be cached.
        server.setDefaultFault(row.fault);
        f.readServerLists();
        f.ctx.loadContent();
        EXPECT_EQ(ids(f.ctx.modelItems), (std::vector<std::string>{"cub1", "gyro1"})) << row.why;
        EXPECT_EQ(ids(f.ctx.landItems), (std::vector<std::string>{"field1", "bare1"})) << row.why;
        // An error page or a partial body is never cached as a list.
        EXPECT_FALSE(fs::exists(f.fixture.dataDir() / kCache / kModelList)) << row.why;
        EXPECT_EQ(Context::loadingAllContentFinished, 1) << row.why;

        // The same context tries again, so a failure must leave nothing behind that blocks a later
        // read. Two shipped models and four from the server make the six expected.
        server.clearFaults();
        f.readServerLists();
        f.ctx.loadContent();
        EXPECT_EQ(f.ctx.modelItems.size(), 6u) << row.why;
    }
}

TEST(Catalogue, ServerDownAtFirstStartListsShippedItemsOnly) {
    CatalogueFixture f;
    f.ctx.setContentRoot(ContentServer::deadRoot());
    f.readServerLists();
    // A failed read leaves a list that exists but is empty, and the build can join it like any
    // other.
    ASSERT_TRUE(f.ctx.storeModList);
    EXPECT_TRUE(f.ctx.storeModList->empty());
    f.ctx.loadContent();
    EXPECT_EQ(ids(f.ctx.modelItems), (std::vector<std::string>{"cub1", "gyro1"}));
}

/// A server tree built in the test: the model list and one folder per location with a description.
struct TreeServer {
    // Declared before the server so that it is destroyed after it: the folder stays in place for
    // as long as the server may read from it.
    TempDir tree;
    std::unique_ptr<ContentServer> server;

    // Each pair is a location, as written in the list, and the full text of its desc.txt. The
    // files are written before the server starts.
    TreeServer(const std::string& modelList, const std::vector<std::pair<std::string, std::string>>& descs) {
        tree.write(std::string("common-v6/") + kModelList, modelList);
        for (const auto& [location, desc] : descs) tree.write("common-v6/" + location + "/desc.txt", desc);
        server = std::make_unique<ContentServer>(tree.path());
    }
};

TEST(Catalogue, ListLineRules) {
    // The list mixes lines of one, two, three and more words with a line of blanks, which is
    // passed over without ending the list. This differs from the shipped index, where an empty
    // line is the end.
    TreeServer site(
        "one\n"
        "p2 ModelPlanes/Two z extra words\n"
        "p3 ModelBoats/Three q\n"
        "   \n"
        "p4 ModelHelis/ModelCars/Four\n"
        "short ModelPlanes/Short\n"
        "blank ModelPlanes/Blank\n",
        {{"one", "One\nFirst\nFree\n"},
         {"ModelPlanes/Two", "Two\n  Second  \n$1\n"},
         {"ModelBoats/Three", "Three\nThird\nFree\n"},
         {"ModelHelis/ModelCars/Four", "Four\nFourth\nFree\n"},
         {"ModelPlanes/Short", "Short\nOnly two lines\n"},
         {"ModelPlanes/Blank", "Blank\n\nFree\n"}});
    CatalogueFixture f;
    f.ctx.setContentRoot(site.server->url());
    // The result is examined directly, without a build, so shipped items do not take part.
    const auto items = f.ctx.readGameItems(f.ctx.apath, f.ctx.webAddress, f.ctx.appID, kModelList);
    ASSERT_TRUE(items);
    // "short" has two description lines, "blank" loses its empty line on the way: neither is listed.
    ASSERT_EQ(ids(*items), (std::vector<std::string>{"one", "p2", "p3", "p4"}));
    EXPECT_EQ((*items)[0]->productLocation, "one");  // one word: id and location
    EXPECT_EQ((*items)[0]->productFormat, "a");
    EXPECT_EQ((*items)[1]->productFormat, "z");  // words after the third ignored
    // The served line has two spaces on either side of the word; they are trimmed off.
    EXPECT_EQ((*items)[1]->description, "Second");
    EXPECT_EQ((*items)[1]->formattedPrice, "$1");
    EXPECT_EQ((*items)[2]->productFormat, "q");  // kept unchanged
    EXPECT_EQ((*items)[3]->mType, 4);            // the later location match wins
}

// Seven of the nine lines are refused: five for the id ("../escape", "/abs", the one with a
// backslash, "nested/id" and "..") and two for the location ("../../outside" and "/etc"). The id
// becomes a folder name in the cache, so it must be one plain name. A "." inside a location is
// accepted, as "dot" shows.
TEST(Catalogue, HostileListLinesAreSkippedAndNothingOutsideTheDataFolderChanges) {
    TreeServer site(
        "../escape ModelPlanes/Ok\n"
        "/abs ModelPlanes/Ok\n"
        "up ../../outside\n"
        "rooted /etc\n"
        "back\\slash ModelPlanes/Ok\n"
        "nested/id ModelPlanes/Ok\n"
        ".. ModelPlanes/Ok\n"
        "ok1 ModelPlanes/Ok\n"
        "dot ModelPlanes/./Ok\n",
        {{"ModelPlanes/Ok", "Ok\nFine\nFree\n"}});
    site.tree.write("outside/desc.txt", "Evil\nOutside\nFree\n");
    CatalogueFixture f;
    // Taken before the first request and compared at the end, so a write outside the data folder
    // during reading or building would show as a difference.
    const auto before = f.fixture.outsideData();
    f.ctx.setContentRoot(site.server->url());
    pf::LogCapture log;
    f.ctx.storeModList = f.ctx.readGameItems(f.ctx.apath, f.ctx.webAddress, f.ctx.appID, kModelList);
    f.ctx.loadContent();
    EXPECT_EQ(ids(f.ctx.modelItems), (std::vector<std::string>{"cub1", "gyro1", "ok1", "dot"}));
    // One line per refused entry. A count of 7 shows that each was refused by this check and did
    // not merely fail later for lack of a description.
    EXPECT_EQ(log.count("readGameItems: skipped item with an unsafe id or location"), 7);
    EXPECT_EQ(f.fixture.outsideData(), before);
    // Only the listed items got cache folders.
    std::vector<std::string> cacheFolders;
    for (const auto& entry : fs::directory_iterator(f.fixture.dataDir() / kCache))
        if (entry.is_directory()) cacheFolders.push_back(entry.path().filename().string());
    // The order of a directory iterator is not specified, so the names are sorted before they are
    // compared.
    std::sort(cacheFolders.begin(), cacheFolders.end());
    EXPECT_EQ(cacheFolders, (std::vector<std::string>{"dot", "ok1"}));
}

// Puts a model where an import would leave it, in "UserModels" below the data folder. An empty
// desc writes no description file. The picture is PNG data under a ".jpg" name, and the tests
// expect such a model to be listed.
void writeImported(const ContextFixture& fixture, const std::string& name, const std::string& params, bool picture,
                   const std::string& desc = "") {
    const fs::path folder = fixture.dataDir() / "UserModels" / name;
    fs::create_directories(folder);
    pf::FileIO::writeText(folder / "params.txt", params, pf::WriteMode::Replace);
    if (!desc.empty()) pf::FileIO::writeText(folder / "desc.txt", desc, pf::WriteMode::Replace);
    if (picture) writePicture(folder / "image.jpg");
}

TEST(Catalogue, ImportedModelsComeFirstWithTheirKindFromTheParameterFile) {
    CatalogueFixture f;
    // The remark behind the number must not disturb the reading: type 0 gives mType 1. Having a
    // description, the model takes its title from it, with " (Usr)" added.
    writeImported(f.fixture, "Heli", "modelType 0 // a helicopter\n", true, "Whirly\nMy heli\n");
    // Neither a model type nor a description: it is listed as kind 2, under its folder name and
    // with a standard text.
    writeImported(f.fixture, "Plain", "mass 2\n", true);
    writeImported(f.fixture, "NoPicture", "modelType 1\n", false);
    // The id of an imported model is its folder name, so this one clashes with a shipped product,
    // and the expected list has "cub1" just once.
    writeImported(f.fixture, "cub1", "modelType 1\n", true);  // named like a shipped product
    // A plain file among the model folders; the scan has to pass over it.
    pf::FileIO::writeText(f.fixture.dataDir() / "UserModels" / "Broken", "", pf::WriteMode::Replace);
    // The folder is made without a picture, then given an "image.jpg" that cannot be decoded. A
    // picture that is there but unreadable drops the model just as a missing one does.
    writeImported(f.fixture, "BadPicture", "modelType 1\n", false);
    pf::FileIO::writeText(f.fixture.dataDir() / "UserModels/BadPicture/image.jpg", "not a jpeg",
                          pf::WriteMode::Replace);
    f.ctx.loadFileModels = 1;
    f.ctx.loadContent();

    EXPECT_EQ(ids(f.ctx.modelItems), (std::vector<std::string>{"Heli", "Plain", "cub1", "gyro1"}));
    const GameItem& heli = *f.ctx.modelItems[0];
    EXPECT_EQ(heli.title, "Whirly (Usr)");
    EXPECT_EQ(heli.description, "My heli");
    EXPECT_EQ(heli.mType, 1);
    EXPECT_EQ(heli.importedContent, 1);
    EXPECT_EQ(heli.loadMethod, 1);
    EXPECT_EQ(heli.state, 1);
    EXPECT_EQ(heli.showState, 1);
    EXPECT_EQ(heli.productLocation, (f.fixture.dataDir() / "UserModels" / "Heli").string());
    const GameItem& plain = *f.ctx.modelItems[1];
    EXPECT_EQ(plain.title, "Plain");
    EXPECT_EQ(plain.description, "Imported model");
    EXPECT_EQ(plain.mType, 2);

    // Calling the scan again on a finished catalogue must recognise the models by id; otherwise
    // "Heli" and "Plain" would appear twice and the count would be six.
    f.ctx.loadDownloadedModels();  // a rescan adds nothing already listed
    EXPECT_EQ(f.ctx.modelItems.size(), 4u);
}

TEST(Catalogue, ModelTypeProbeOfAnImportedParameterFile) {
    TempDir dir;
    dir.write("a/params.txt", "\n// remark\nmodelType   2 // boat\n");
    dir.write("b/params.txt", "mass 1\n");
    dir.write("c/params.txt", "modelType boat\n");
    ContextFixture fixture;
    // The probe skips the empty line and the remark and accepts several spaces before the value.
    // It returns the number as it stands in the file, without the one added for mType.
    EXPECT_EQ(fixture->getModelType(dir.path().string(), "a", "params.txt"), 2);
    // -2 means that the file was read but has no model type. -1 stands for a value that is not a
    // number and also for a file that does not exist, as with "d", which is never written.
    EXPECT_EQ(fixture->getModelType(dir.path().string(), "b", "params.txt"), -2);
    EXPECT_EQ(fixture->getModelType(dir.path().string(), "c", "params.txt"), -1);
    EXPECT_EQ(fixture->getModelType(dir.path().string(), "d", "params.txt"), -1);
}

TEST(Catalogue, ReorderIsStableWithReadyItemsFirst) {
    GameItemList items;
    for (float state : {0.0f, 5.0f, 0.0f, 1.0f, 3.0f, 0.0f, 8.0f}) {
        auto item = std::make_shared<GameItem>();
        item->state = state;
        // The id is the item's original position, so the result below shows directly how the items
        // moved.
        item->productIdentifier = std::to_string(items.size());
        items.push_back(item);
    }
    Context::reorder(items);
    // Items with a state other than 0 move to the front and keep their order: 5, 1, 3, 8 at
    // positions 1, 3, 4, 6. The zeros follow as 0, 2, 5. The states themselves are not sorted.
    EXPECT_EQ(ids(items), (std::vector<std::string>{"1", "3", "4", "6", "0", "2", "5"}));
    GameItemList empty;
    Context::reorder(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(Catalogue, JoiningAndPruningLists) {
    auto make = [](const char* id) {
        auto item = std::make_shared<GameItem>();
        item->productIdentifier = id;
        return item;
    };
    const GameItemList a{make("a1")}, c{make("c1"), make("c2")};
    // A null list is skipped, and the others are joined in the order of the arguments.
    EXPECT_EQ(ids(Context::buildGameItems(&a, nullptr, &c)), (std::vector<std::string>{"a1", "c1", "c2"}));
    GameItemList server{make("c1"), make("a1"), make("c2")};
    // Removes from the second list what the first one already has by id, here "a1". The first list
    // is not changed, and a null first list, as used below, removes nothing.
    Context::prune(&a, &server);
    EXPECT_EQ(ids(server), (std::vector<std::string>{"c1", "c2"}));
    Context::prune(nullptr, &server);
    EXPECT_EQ(server.size(), 2u);
    // Fewer than two words give no result, so the single-word list line, where id and location are
    // the same, has to be handled by the caller. Beyond two, the further words are returned as
    // well.
    EXPECT_FALSE(Context::geTwoEntries("   "));
    EXPECT_FALSE(Context::geTwoEntries(" one "));
    EXPECT_EQ(Context::geTwoEntries("  id   loc z "), (std::vector<std::string>{"id", "loc", "z"}));
}

TEST(Catalogue, CurrentModelAndFieldAreFoundAgainByIdAfterARebuild) {
    CatalogueFixture f;
    ContentServer server(sampleServerTree());
    f.ctx.setContentRoot(server.url());
    f.readServerLists();
    f.ctx.loadContent();
    // Positions in the joined lists: cub1, gyro1, trainer1, hornet1 for the models and field1,
    // bare1, meadow1, lake1 for the fields.
    f.ctx.curModel = 3;      // hornet1
    f.ctx.curLandscape = 3;  // lake1
    writeImported(f.fixture, "Mine", "modelType 1\n", true);
    f.ctx.loadFileModels = 1;
    f.ctx.loadContent();
    // Makes sure that the list really shifted. The import in front moves "hornet1" from 3 to 4, so
    // an index left unchanged would now point at "trainer1".
    ASSERT_EQ(f.ctx.modelItems[0]->productIdentifier, "Mine");
    EXPECT_EQ(f.ctx.modelItems[static_cast<std::size_t>(f.ctx.curModel)]->productIdentifier, "hornet1");
    EXPECT_EQ(f.ctx.landItems[static_cast<std::size_t>(f.ctx.curLandscape)]->productIdentifier, "lake1");

    writeImported(f.fixture, "Another", "modelType 1\n", true);
    // This path adds to the existing list without a full build, and it too has to move the index
    // along, from 4 to 5.
    f.ctx.loadDownloadedModels();  // an import puts models in front
    EXPECT_EQ(f.ctx.modelItems[static_cast<std::size_t>(f.ctx.curModel)]->productIdentifier, "hornet1");

    // Gone from the server: the first item of the rebuilt lists, kept while the imports go in front.
    f.ctx.storeModList->clear();
    f.ctx.loadContent();
    EXPECT_EQ(f.ctx.modelItems[static_cast<std::size_t>(f.ctx.curModel)]->productIdentifier, "cub1");
}

TEST(Catalogue, ABuildScansTheImportedModelsUnlessSwitchedOff) {
    struct Row {
        const char* what;
        // Kept optional so that the first row leaves the context's own default untouched and tests
        // that value, not one set here.
        std::optional<float> loadFileModels;  ///< nullopt: as a new context has it
        std::vector<std::string> models;
    };
    const std::vector<Row> rows = {
        // A new context scans "UserModels" at each build.
        {"default", std::nullopt, {"Mine", "cub1", "gyro1"}},
        {"switched off", 0.0f, {"cub1", "gyro1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CatalogueFixture f;
        // The model is on disk in both rows, so the switch is the only thing that can keep it out
        // of the list.
        writeImported(f.fixture, "Mine", "modelType 1\n", true);
        if (row.loadFileModels) f.ctx.loadFileModels = *row.loadFileModels;
        f.ctx.loadContent();
        EXPECT_EQ(ids(f.ctx.modelItems), row.models);
    }
}

TEST(Catalogue, AnImportedCurrentModelStaysCurrentThroughARebuild) {
    CatalogueFixture f;
    writeImported(f.fixture, "Mine", "modelType 1\n", true);
    writeImported(f.fixture, "Yours", "modelType 0\n", true);
    f.ctx.loadFileModels = 1;
    f.ctx.loadContent();
    ASSERT_EQ(ids(f.ctx.modelItems), (std::vector<std::string>{"Mine", "Yours", "cub1", "gyro1"}));
    // Chosen because the index alone is not enough: after the build without imports, position 1
    // would be "gyro1", so the choice has to be kept by id.
    f.ctx.curModel = 1;      // Yours
    f.ctx.curLandscape = 1;  // bare1

    // The imported models are read again during the rebuild; the current one must still be found.
    f.ctx.loadContent();
    // Four again, so the second build has read the imports anew without adding them a second time.
    ASSERT_EQ(f.ctx.modelItems.size(), 4u);
    EXPECT_EQ(f.ctx.modelItems[static_cast<std::size_t>(f.ctx.curModel)]->productIdentifier, "Yours");
    EXPECT_EQ(f.ctx.landItems[static_cast<std::size_t>(f.ctx.curLandscape)]->productIdentifier, "bare1");
}

TEST(Catalogue, ChangeTestComparesLineCountsOfCachedAndServedLists) {
    TempDir tree;
    // The locations have no descriptions behind them. That does not matter here, since the change
    // test looks at the list files and not at the items.
    tree.write(std::string("common-v6/") + kModelList, "a A\nb B\n");
    tree.write(std::string("common-v6/") + kFieldList, "f F\n");
    ContentServer server(tree.path());
    CatalogueFixture f;
    f.ctx.setContentRoot(server.url());
    const fs::path cache = f.fixture.dataDir() / kCache;
    fs::create_directories(cache);

    f.ctx.internetConnect = false;
    EXPECT_EQ(f.ctx.reloadContent(), 0);  // offline
    f.ctx.internetConnect = true;
    // 1 asks for a reload and 0 does not. With the cache folder still empty there is nothing to
    // compare against, which counts as a change.
    EXPECT_EQ(f.ctx.reloadContent(), 1);  // nothing cached yet
    pf::FileIO::writeText(cache / kModelList, "a A\nb B\n", pf::WriteMode::Replace);
    pf::FileIO::writeText(cache / kFieldList, "f F\n", pf::WriteMode::Replace);
    EXPECT_EQ(f.ctx.reloadContent(), 0);  // unchanged
    // Three served lines against two cached ones. The cached file is not touched by the test, so
    // the difference stays until the served list is put back below.
    tree.write(std::string("common-v6/") + kModelList, "a A\nb B\nc C\n");
    EXPECT_EQ(f.ctx.reloadContent(), 1);  // one more model
    // Restoring the model list first leaves the failing field list as the only difference, so the
    // 0 below is the answer to the failure itself.
    tree.write(std::string("common-v6/") + kModelList, "a A\nb B\n");
    server.setFault(std::string("/common-v6/") + kFieldList, {ContentServer::FaultKind::Status, 500, {}});
    EXPECT_EQ(f.ctx.reloadContent(), 0);  // the served field list cannot be read
}

TEST(Catalogue, ChangeTestAsATaskGivesTheSameAnswersWithoutHoldingTheFrames) {
    TempDir tree;
    tree.write(std::string("common-v6/") + kModelList, "a A\nb B\n");
    tree.write(std::string("common-v6/") + kFieldList, "f F\n");
    ContentServer server(tree.path());
    CatalogueFixture f;
    f.ctx.setContentRoot(server.url());
    // Raised above the delay of 800 ms set below, so that the late answer counts as slow and not
    // as a failure.
    f.ctx.webOptions.totalTimeoutMs = 5000;
    const fs::path cache = f.fixture.dataDir() / kCache;
    fs::create_directories(cache);
    pf::FileIO::writeText(cache / kModelList, "a A\nb B\n", pf::WriteMode::Replace);
    pf::FileIO::writeText(cache / kFieldList, "f F\n", pf::WriteMode::Replace);
    f.ctx.internetConnect = true;
    // The served model list comes late and has one model more.
    tree.write(std::string("common-v6/") + kModelList, "a A\nb B\nc C\n");
    constexpr auto kSlowness = std::chrono::milliseconds(800);
    server.setFault(std::string("/common-v6/") + kModelList, {ContentServer::FaultKind::Delay, 200, kSlowness});

    // Starts at -1, which is neither of the two answers, so a task that never finishes is noticed.
    // The task writes through this reference, so the variable has to outlive it.
    int result = -1;
    const pf::TaskId task = f.ctx.startTask(f.ctx.fetchReloadContent(result));
    int frames = 0;
    auto longest = std::chrono::steady_clock::duration::zero();
    // An upper limit for the loop, so a task that hangs fails the checks below without blocking
    // the whole test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (f.fixture.engine().tasks().isRunning(task) && std::chrono::steady_clock::now() < deadline) {
        const auto begin = std::chrono::steady_clock::now();
        f.fixture.engine().runFrame();
        // Only the frame is timed; the sleep that follows is left out. A request made inside a
        // frame would show up here as a frame of about 800 ms.
        longest = std::max(longest, std::chrono::steady_clock::now() - begin);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(result, f.ctx.reloadContent()) << "the blocking form agrees";
    // With a pause of 5 ms per round, 800 ms leave room for up to about 160 frames, so 10 is a low
    // bound that a slow machine can still meet.
    EXPECT_GT(frames, 10) << "frames went on while the list was on its way";
    // The limit is 200 ms, a quarter of the server's delay: generous for an ordinary frame but
    // well below one that waited for the answer.
    EXPECT_LT(longest, kSlowness / 4);
}

TEST(Catalogue, TemplateLinesComeFromTheSharedTemplatesOrTheItem) {
    TempDir dir;
    // A "$" line names a group and a template. "$Planes base" is found among the shared ones as
    // "models/Templates/Planes/base.txt".
    writeShipped(dir, {"models/Cub", "cub1", {"Cub", "A cub", "Free"}, "$Planes base\nmodelType 1\n"});
    // There is no shared "mine" under Planes, so this template is found in the model's own folder
    // as "mine.txt".
    writeShipped(dir, {"models/Own", "own1", {"Own", "Own template", "Free"}, "$Planes mine\nmodelType 1\n"});
    dir.write("resources/models/Templates/Planes/base.txt", "mass 1\nspan 2\n");
    dir.write("resources/models/Own/mine.txt", "mass 3\n");
    ContextFixture fixture(dir / "resources");

    auto cub = fixture->loadResource("models/Cub", 1);
    ASSERT_TRUE(cub);
    EXPECT_EQ(cub->secondParamName, "base");
    // The first argument tells where the item comes from: 0 is used for shipped scene objects, 1
    // for models made of files and 2 for server items.
    EXPECT_EQ(fixture->getSecondParamLines(0, cub.get()), (rcsim::TextLines{"mass 1", "span 2"}));
    auto own = fixture->loadResource("models/Own", 1);
    EXPECT_EQ(fixture->getSecondParamLines(0, own.get()), (rcsim::TextLines{"mass 3"}));

    GameItem files;  // a model made of files: its folder holds the template
    // No shared group "Gliders" exists here. The lines come from "thermal.txt" in the folder that
    // appDataPath and modelDirName form together, so appDataPath has to end with a slash.
    files.paramLines = rcsim::TextLines{"$Gliders thermal"};
    files.appDataPath = dir.path().string() + "/";
    files.modelDirName = "files";
    dir.write("files/thermal.txt", "sink 0.5\n");
    EXPECT_EQ(fixture->getSecondParamLines(1, &files), (rcsim::TextLines{"sink 0.5"}));

    // The first three lines try to leave the template folder, through the template name, through
    // the group, or with an absolute path. The fourth lacks a template name and the fifth lacks
    // the "$". Each has to give no lines at all.
    for (const char* hostile : {"$Planes ../../outside/x", "$../.. base", "$/etc passwd", "$Planes", "Planes base"}) {
        GameItem item;
        item.paramLines = rcsim::TextLines{hostile};
        item.appDataPath = dir.path().string() + "/";
        item.modelDirName = "files";
        EXPECT_FALSE(fixture->getSecondParamLines(1, &item)) << hostile;
    }
}

TEST(Catalogue, ServerItemTemplateIsFetchedBesideItsParameters) {
    CatalogueFixture f;
    ContentServer server(sampleServerTree());
    f.ctx.setContentRoot(server.url());
    f.readServerLists();
    auto hornet = GameItem::getItemById(&*f.ctx.storeModList, "hornet1");
    ASSERT_TRUE(hornet);
    // The parameter lines are taken straight from the sample tree, since the model itself is not
    // downloaded in this test. They carry the line that names the template.
    hornet->paramLines =
        rcsim::FileUtils::ReadAllLines(sampleServerTree().string(), "common-v6/ModelHelis/Hornet", "params.txt");
    EXPECT_EQ(f.ctx.getSecondParamLines(2, hornet.get()), (rcsim::TextLines{"mainRotorBlades 2", "tailRotorBlades 2"}));
    // The fetched template is stored in the item's own cache folder, under the template's name.
    EXPECT_TRUE(fs::exists(f.fixture.dataDir() / kCache / "hornet1" / "heliBase.txt"));
}

}  // namespace
