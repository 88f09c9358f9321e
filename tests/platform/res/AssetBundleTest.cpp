/*
 * Packs small archives with writeZip, opens them as asset bundles and checks what can be loaded
 * from them, what is refused and what survives unloading. A manifest maps asset names to files,
 * while the files refer to one another by path without extension. The fixture supplies the
 * resource system and a log, in which the tests look for the reason behind a null result.
 */
#include "ResourcesFixture.h"

#include "support/ZipWriter.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/res/AssetBundle.h"
#include "platform/res/Prefab.h"
#include "platform/res/TextAsset.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

// Asset names are independent of file names: SkyMat is stored as materials/sky.mat, so a lookup
// has to go through this table.
constexpr const char* kManifest = R"({"name": "Field", "assets": [
    {"name": "Prefab", "type": "prefab", "file": "Prefab.prefab"},
    {"name": "SkyMat", "type": "material", "file": "materials/sky.mat"},
    {"name": "Readme", "type": "text", "file": "readme.txt"}
]})";

class AssetBundleTest : public ResourcesFixture {
protected:
    AssetBundleTest() {
        // A file of the same path in the shipped resources must not be what the bundle's assets see.
        write("textures/grid.png", pngBytes(1, 1, {0, 0, 0, 255}));
    }

    // The prefab, material, mesh and texture are linked by path. The texture and the mesh have no
    // manifest entry, so the tests reach them only through the files that refer to them.
    std::vector<ZipItem> goodItems() const {
        return {
            {"manifest.json", kManifest},
            {"Prefab.prefab",
             R"({"name": "Hangar", "mesh": "meshes/quad", "materials": ["materials/sky"],
                 "children": [{"name": "Door"}]})"},
            {"materials/sky.mat", R"({"textures": {"_MainTex": "textures/grid"}})"},
            {"textures/grid.png", pngBytes(1, 1, {0, 255, 0, 255})},
            {"meshes/quad.obj", std::string(kTwoGroupObj)},
            {"readme.txt", "line one\nline two\n"},
        };
    }

    // Each call writes a zip of its own (bundle0.zip, bundle1.zip and so on), so a bundle opened
    // earlier never has its file overwritten. The result is null when the bundle is refused.
    std::unique_ptr<pf::AssetBundle> open(const std::vector<ZipItem>& items) {
        const std::filesystem::path zip = dir / ("bundle" + std::to_string(counter_++) + ".zip");
        writeZip(zip, items);
        return pf::AssetBundle::open(zip, *resources);
    }

private:
    int counter_ = 0;
};

TEST_F(AssetBundleTest, LoadsPrefabAndMaterialByNameWithReferencesInsideTheBundle) {
    const auto bundle = open(goodItems());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "Field");
    EXPECT_EQ(bundle->assetNames(), (std::vector<std::string>{"Prefab", "SkyMat", "Readme"}));
    EXPECT_TRUE(bundle->contains("SkyMat"));
    // Names are matched with their case.
    EXPECT_FALSE(bundle->contains("skymat"));

    const auto prefab = bundle->load<pf::Prefab>("Prefab");
    ASSERT_NE(prefab, nullptr);
    pf::Node& hangar = prefab->instantiate(engine);
    EXPECT_EQ(hangar.name(), "Hangar(Clone)");
    ASSERT_NE(hangar.find("Door"), nullptr);
    const auto* filter = hangar.getComponent<pf::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->sharedMesh(), nullptr);
    EXPECT_EQ(filter->sharedMesh()->subMeshCount(), 2);

    const auto material = bundle->load<pf::Material>("SkyMat");
    ASSERT_NE(material, nullptr);
    // The prefab reached the material by path and the load above by name; both must give the one
    // shared object.
    EXPECT_EQ(hangar.getComponent<pf::MeshRenderer>()->sharedMaterial(), material);
    ASSERT_NE(material->mainTexture(), nullptr);
    // Green is the bundle's pixel; the shipped file of that path holds a black one.
    EXPECT_EQ(pf::Rgba8::fromColor(material->mainTexture()->getPixel(0, 0)), (pf::Rgba8{0, 255, 0, 255}));

    const auto readme = bundle->load<pf::TextAsset>("Readme");
    ASSERT_NE(readme, nullptr);
    EXPECT_EQ(readme->lines().size(), 2u);
}

TEST_F(AssetBundleTest, UnknownNamesAndOtherTypesGiveNull) {
    const auto bundle = open(goodItems());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->load<pf::Prefab>("Missing"), nullptr);
    EXPECT_TRUE(log.contains("no asset \"Missing\""));
    // A name that exists but holds another type gives null too, with both types in the log.
    EXPECT_EQ(bundle->load<pf::Texture2D>("SkyMat"), nullptr);
    EXPECT_TRUE(log.contains("is a Material, not a Texture2D"));
}

TEST_F(AssetBundleTest, BadBundlesAreRefused) {
    struct Row {
        const char* comment;
        std::string manifest;  ///< empty: no manifest entry at all
        // Words the log must contain, so a row can't pass by being refused for another reason.
        const char* logged;
    };
    // Puts the text between the list's brackets as it stands, so a row may pass two entries joined
    // by a comma.
    const auto manifestWith = [](const std::string& asset) { return R"({"name": "Bad", "assets": [)" + asset + "]}"; };
    const std::vector<Row> rows{
        {"no manifest", "", "has no manifest.json"},
        {"malformed manifest", "{\"name\": ", "malformed JSON"},
        {"manifest not an object", "[]", "must be a JSON object"},
        {"no bundle name", R"({"assets": []})", "\"/name\""},
        {"no asset list", R"({"name": "Bad"})", "\"/assets\""},
        {"file climbing out", manifestWith(R"({"name": "Evil", "type": "text", "file": "../evil.txt"})"),
         "\"/assets/0/file\""},
        {"absolute file", manifestWith(R"({"name": "Evil", "type": "text", "file": "/etc/passwd.txt"})"),
         "\"/assets/0/file\""},
        {"file not in the archive", manifestWith(R"({"name": "Gone", "type": "text", "file": "gone.txt"})"),
         "not in the archive"},
        {"unknown type", manifestWith(R"({"name": "Odd", "type": "sound", "file": "readme.txt"})"),
         "\"/assets/0/type\""},
        {"extension of another type", manifestWith(R"({"name": "Odd", "type": "material", "file": "readme.txt"})"),
         "is not a material file"},
        {"name given twice", manifestWith(R"({"name": "A", "type": "text", "file": "readme.txt"},
                         {"name": "A", "type": "text", "file": "readme.txt"})"),
         "given twice"},
        {"empty asset name", manifestWith(R"({"name": "", "type": "text", "file": "readme.txt"})"),
         "\"/assets/0/name\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.comment);
        log.clear();
        // readme.txt is in every archive, so the rows that name it fail on their type, extension
        // or name and not on a missing file.
        std::vector<ZipItem> items{{"readme.txt", "text"}};
        if (!row.manifest.empty()) items.push_back({"manifest.json", row.manifest});
        EXPECT_EQ(open(items), nullptr);
        EXPECT_TRUE(log.contains(row.logged));
    }
}

TEST_F(AssetBundleTest, AFileThatIsNoZipIsRefused) {
    // One file starts like a zip but isn't one; the other doesn't exist.
    dir.write("fake.zip", "PK but not really");
    EXPECT_EQ(pf::AssetBundle::open(dir / "fake.zip", *resources), nullptr);
    EXPECT_EQ(pf::AssetBundle::open(dir / "none.zip", *resources), nullptr);
}

TEST_F(AssetBundleTest, UnloadClosesTheBundleAndDecidesWhetherLoadedObjectsAreKept) {
    for (const bool unloadLoadedObjects : {false, true}) {
        SCOPED_TRACE(unloadLoadedObjects ? "unload(true)" : "unload(false)");
        const auto bundle = open(goodItems());
        ASSERT_NE(bundle, nullptr);
        // The returned shared pointer dies with this statement, so from here on only the bundle
        // can keep the text alive.
        const std::weak_ptr<pf::TextAsset> unheld = bundle->load<pf::TextAsset>("Readme");
        const auto held = bundle->load<pf::Prefab>("Prefab");
        ASSERT_FALSE(unheld.expired());

        bundle->unload(unloadLoadedObjects);
        EXPECT_TRUE(bundle->unloaded());
        EXPECT_FALSE(bundle->contains("Prefab"));
        EXPECT_TRUE(bundle->assetNames().empty());
        // Cleared so that the message looked for below can come only from the load after
        // unloading.
        log.clear();
        EXPECT_EQ(bundle->load<pf::Material>("SkyMat"), nullptr);
        EXPECT_TRUE(log.contains("unloaded"));

        // The bundle's hold on what nobody else uses goes with unload(true) only.
        EXPECT_EQ(unheld.expired(), unloadLoadedObjects);
        // What the caller holds stays usable either way.
        EXPECT_NE(held->instantiate(engine).getComponent<pf::MeshRenderer>()->sharedMaterial(), nullptr);
    }
}

}  // namespace
}  // namespace rcsim::test
