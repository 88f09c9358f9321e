/*
 * Builds cube map files from JSON and six generated face images and checks how they load: alone,
 * through a material and from a bundle. faceBytes gives each face its own red and each pixel its
 * own green and blue, so comparing pixels also proves that no face was swapped or flipped.
 * cubemapJson writes the face list and can spoil one entry, which the refusal test uses. Loads
 * outside the bundle go through the fixture's resource system, and its log is searched for the
 * reason of a refusal.
 */
#include "ResourcesFixture.h"

#include "platform/render/Cubemap.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "platform/res/AssetBundle.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <array>

namespace rcsim::test {
namespace {

/// Face keys in CubemapFace order, and the texture each names in the fixtures.
constexpr std::array<const char*, 6> kFaceKeys{"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
// Same index as kFaceKeys. These are resource paths; the code that writes the images adds .png.
constexpr std::array<const char*, 6> kFacePaths{"Sky/right", "Sky/left", "Sky/up", "Sky/down", "Sky/front", "Sky/back"};

/// PNG bytes of a size × size face whose pixels all differ: red tells the face, green and blue the pixel.
std::string faceBytes(int face, int size) {
    std::vector<pf::Rgba8> pixels;
    // Rows are filled from y = 0. Pixels stay distinct up to size 6, where 50 * 5 = 250; a larger
    // face would wrap past 255.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.push_back({static_cast<std::uint8_t>(40 * face + 10), static_cast<std::uint8_t>(50 * y),
                              static_cast<std::uint8_t>(50 * x), 255});
    const auto bytes = pf::ImageCodec::encodePng(pixels, size, size);
    // An exception ends the test, which an ASSERT macro can't do here because it needs a function
    // returning void.
    if (!bytes) throw std::runtime_error("cannot encode a test face");
    return std::string(bytes->begin(), bytes->end());
}

/// {"faces": {...}} naming kFacePaths, with the face at `replaced` (if any) set to the raw JSON value.
std::string cubemapJson(int replaced = -1, const std::string& value = "") {
    std::string faces;
    for (int i = 0; i < 6; ++i) {
        // An index with an empty value means the key is missing altogether, which is not the same
        // as an empty string in the JSON.
        if (i == replaced && value.empty()) continue;  // left out
        // Asking whether text is there, and not whether i is 0, keeps the commas right when the
        // first face is left out.
        if (!faces.empty()) faces += ", ";
        // value goes in unquoted: cubemapJson(1, "7") gives "-X": 7, and a path has to bring its
        // own quotes.
        faces += std::string("\"") + kFaceKeys[i] +
                 "\": " + (i == replaced ? value : std::string("\"") + kFacePaths[i] + "\"");
    }
    return R"({"faces": {)" + faces + "}}";
}

class CubemapReaderTest : public ResourcesFixture {
protected:
    CubemapReaderTest() {
        for (int i = 0; i < 6; ++i) write(std::string(kFacePaths[i]) + ".png", faceBytes(i, 4));
    }
};

TEST_F(CubemapReaderTest, SixSquareFacesOfOneSizeMakeACubemapNamedAfterItsFile) {
    write("Sky/sky.cubemap", cubemapJson());
    const auto cubemap = resources->load<pf::Cubemap>("Sky/sky");
    ASSERT_NE(cubemap, nullptr);
    EXPECT_EQ(cubemap->name(), "sky");
    EXPECT_EQ(cubemap->size(), 4);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kFaceKeys[i]);
        const auto texture = resources->load<pf::Texture2D>(kFacePaths[i]);
        ASSERT_NE(texture, nullptr);
        // Same pixels in the same rows as the face texture: no face swapped, no row flipped.
        EXPECT_EQ(cubemap->getPixels32(static_cast<pf::CubemapFace>(i)), texture->getPixels32());
    }
    EXPECT_EQ(resources->load<pf::Cubemap>("Sky/sky"), cubemap);  // cached like every asset
}

TEST_F(CubemapReaderTest, MaterialsNameCubemapsByPath) {
    write("Sky/sky.cubemap", cubemapJson());
    write("chrome.mat", R"({"shader": "Legacy Shaders/Reflective/Specular", "cubemaps": {"_Cube": "Sky/sky"}})");
    write("dull.mat", R"({"cubemaps": {"_Cube": "Sky/missing"}})");

    const auto chrome = resources->load<pf::Material>("chrome");
    ASSERT_NE(chrome, nullptr);
    EXPECT_EQ(chrome->getCubemap("_Cube"), resources->load<pf::Cubemap>("Sky/sky"));

    const auto dull = resources->load<pf::Material>("dull");
    // A cube map that can't be loaded leaves its slot empty, but the material still loads.
    ASSERT_NE(dull, nullptr);
    EXPECT_EQ(dull->getCubemap("_Cube"), nullptr);
    EXPECT_TRUE(log.contains("cannot load cube map \"Sky/missing\""));
}

TEST_F(CubemapReaderTest, BadFacesRefuseTheCubemapNamingFileAndPointer) {
    write("Sky/wide.png", pngBytes(4, 2, {0, 0, 0, 255}));
    write("Sky/small.png", faceBytes(0, 2));
    struct Row {
        const char* comment;
        std::string json;
        const char* pointer;  ///< quoted in the log line
    };
    // Face 0 sets the size for the rest. With the 2 × 2 image there, the first 4 × 4 face to
    // differ is -X, so the log points at -X although +X is the odd one.
    const std::vector<Row> rows{
        {"a face left out", cubemapJson(3), "\"/faces/-Y\""},
        {"a face whose texture is missing", cubemapJson(4, R"("Sky/nowhere")"), "\"/faces/+Z\""},
        {"a face that is no path", cubemapJson(1, "7"), "\"/faces/-X\""},
        {"a face that is not square", cubemapJson(2, R"("Sky/wide")"), "\"/faces/+Y\""},
        {"a face smaller than the others", cubemapJson(5, R"("Sky/small")"), "\"/faces/-Z\""},
        {"the first face differs from the rest", cubemapJson(0, R"("Sky/small")"), "\"/faces/-X\""},
        {"no faces at all", R"({"face": {}})", "\"/faces\""},
        {"faces not an object", R"({"faces": ["Sky/right"]})", "\"/faces\""},
        {"not an object", "[]", "cube map must be a JSON object"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.comment);
        log.clear();
        const std::string name = "bad" + std::to_string(i);
        write(name + ".cubemap", row.json);
        EXPECT_EQ(resources->load<pf::Cubemap>(name), nullptr);
        // File, pointer and refusal have to stand in one line; three separate lines that hold one
        // each don't count.
        bool named = false;
        for (const std::string& line : log.lines())
            named = named || (line.find(name + ".cubemap") != std::string::npos &&
                              line.find(row.pointer) != std::string::npos && line.find("refused") != std::string::npos);
        EXPECT_TRUE(named) << "no refusal line naming the file and " << row.pointer;
    }
}

TEST_F(CubemapReaderTest, UnknownKeysAreLoggedAndSkipped) {
    write("extra.cubemap", R"({"faces": {"+X": "Sky/right", "-X": "Sky/left", "+Y": "Sky/up", "-Y": "Sky/down",
                                          "+Z": "Sky/front", "-Z": "Sky/back", "+W": "Sky/up"},
                               "mips": true})");
    // Six good faces are enough; a key beyond them is reported and not fatal.
    EXPECT_NE(resources->load<pf::Cubemap>("extra"), nullptr);
    EXPECT_TRUE(log.contains("\"/faces/+W\""));
    EXPECT_TRUE(log.contains("\"/mips\""));
}

TEST_F(CubemapReaderTest, BundleCubemapTakesItsFacesFromTheBundle) {
    std::vector<ZipItem> items{
        {"manifest.json",
         R"({"name": "Field", "assets": [{"name": "CubeMap", "type": "cubemap", "file": "sky.cubemap"}]})"},
        {"sky.cubemap", cubemapJson()},
    };
    // Same paths as the shipped faces, other pixels: the bundle's faces must win.
    for (int i = 0; i < 6; ++i) items.push_back({std::string(kFacePaths[i]) + ".png", faceBytes(5 - i, 2)});
    const std::filesystem::path zip = dir / "field.zip";
    writeZip(zip, items);
    const auto bundle = pf::AssetBundle::open(zip, *resources);
    ASSERT_NE(bundle, nullptr);

    const auto cubemap = bundle->load<pf::Cubemap>("CubeMap");
    ASSERT_NE(cubemap, nullptr);
    // The shipped faces are 4 × 4, so size 2 alone tells that the bundle's were used.
    EXPECT_EQ(cubemap->size(), 2);
    // The images were packed in reverse, so +X carries face 5 with red 210; the shipped +X would
    // show 10.
    EXPECT_EQ(cubemap->getPixels32(pf::CubemapFace::PositiveX).front().r, 40 * 5 + 10);
    EXPECT_EQ(cubemap->getPixels32(pf::CubemapFace::NegativeZ).front().r, 10);
    EXPECT_EQ(bundle->load<pf::Texture2D>("CubeMap"), nullptr);  // named as a cube map, not a texture
}

}  // namespace
}  // namespace rcsim::test
