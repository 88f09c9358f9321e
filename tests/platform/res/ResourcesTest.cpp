/*
 * Writes resource files of each kind into a temporary root, loads them by type and path, and
 * checks the resulting objects and the log. The path tests cover lookup, refused paths and
 * extensions; the cache tests cover how long an asset lives once nobody holds it. The material and
 * physics material tests show that a bad value is logged and replaced by a default, while a broken
 * document gives null. The last tests use the bare fixture and carry WAV files and particle
 * settings through a prefab into live components.
 */
#include "ResourcesFixture.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/res/PhysicsMaterialData.h"
#include "platform/res/Prefab.h"
#include "platform/res/TextAsset.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

using pf::AssetType;

// "sky" exists both as an image and as a material, so that lookups have to take the type into
// account. photo.jpg has an image's extension but no image data, which gives a file that is found
// but cannot be decoded.
class ResourcesTest : public ResourcesFixture {
protected:
    ResourcesTest() {
        write("notes/hello.txt", "hello");
        write("sky.png", pngBytes(2, 1, {10, 20, 30, 255}));
        write("sky.mat", R"({"shader": "Standard"})");
        write("ground.physmat", R"({"dynamicFriction": 0.4})");
        write("templates/plane.prefab", R"({"name": "Plane"})");
        write("meshes/quad.obj", kTwoGroupObj);
        write("photo.jpg", "not a jpeg at all");
    }
};

// A path names a file by its stem; the requested type decides which extensions count.
TEST_F(ResourcesTest, LoadsByTypeAndPathWithoutExtension) {
    struct Row {
        const char* comment;
        AssetType type;
        const char* path;
        bool loads;
    };
    // The failing rows fail for different reasons: a file of another type, no file at all, an
    // extension in the path, data that cannot be decoded, or no path.
    const std::vector<Row> rows{
        {"text by path", AssetType::Text, "notes/hello", true},
        {"texture from .png", AssetType::Texture, "sky", true},
        {"material with the same stem as the texture", AssetType::Material, "sky", true},
        {"physics material", AssetType::PhysicsMaterial, "ground", true},
        {"prefab", AssetType::Prefab, "templates/plane", true},
        {"mesh from .obj", AssetType::Mesh, "meshes/quad", true},
        {"empty and dot parts are dropped", AssetType::Text, "./notes//hello", true},
        {"a text is not a texture", AssetType::Texture, "notes/hello", false},
        {"a stem with no file of the type", AssetType::Mesh, "sky", false},
        {"missing file", AssetType::Text, "notes/missing", false},
        {"the extension is not part of the path", AssetType::Text, "notes/hello.txt", false},
        {"a corrupt image", AssetType::Texture, "photo", false},
        {"empty path", AssetType::Text, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.comment);
        log.clear();
        // Goes through the untyped load because the type varies by row; the result is only
        // compared with null.
        const std::shared_ptr<void> asset = resources->assets().load(row.type, row.path);
        EXPECT_EQ(asset != nullptr, row.loads);
        if (!row.loads) {
            // A failed load must not be silent. The wording is left open here, as it differs
            // between the rows.
            EXPECT_FALSE(log.lines().empty());
        }
    }
}

TEST_F(ResourcesTest, HostilePathsAreRefusedWithALogLine) {
    // Uses dir directly, since write() would put the file below the root. With the file really
    // there, a null result cannot simply come from a missing file.
    dir.write("outside.txt", "secret");  // beside the root, where "../outside" would lead
    // The third path enters one folder and climbs two, so it ends up beside the root although it
    // starts inside. The last one would name an existing file if the backslash counted as a
    // separator.
    const std::vector<const char*> paths{"../outside", "/etc/passwd", "notes/../../outside", "notes\\hello"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        log.clear();
        EXPECT_EQ(resources->load<pf::TextAsset>(path), nullptr);
        // The word matters: it tells a rejected path from one that was looked up and not found.
        EXPECT_TRUE(log.contains("refused"));
    }
}

TEST_F(ResourcesTest, TextKeepsItsLinesWithoutByteOrderMark) {
    // The text starts with the three bytes of the UTF-8 byte order mark and mixes all three line
    // endings. CR LF must count as one break, a lone CR as one too, and two LF in a row must give
    // an empty line between "three" and "five". text() keeps the endings untouched; only the mark
    // goes.
    write("notes/list.txt",
          "\xEF\xBB\xBF"
          "one\r\ntwo\rthree\n\nfive");
    const auto text = resources->load<pf::TextAsset>("notes/list");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->name(), "list");
    EXPECT_EQ(text->text(), "one\r\ntwo\rthree\n\nfive");
    EXPECT_EQ(text->lines(), (std::vector<std::string>{"one", "two", "three", "", "five"}));
}

TEST_F(ResourcesTest, TextureIsDecodedAndNamedAfterItsFile) {
    const auto texture = resources->load<pf::Texture2D>("sky");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name(), "sky");
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 1);
    // getPixel() returns a float colour, so it is converted back to bytes to compare exactly. The
    // second of the two pixels is read to show that the full width was decoded.
    EXPECT_EQ(pf::Rgba8::fromColor(texture->getPixel(1, 0)), (pf::Rgba8{10, 20, 30, 255}));
}

// Repeated loads share one object for as long as somebody holds it; unloadUnused() drops the rest.
TEST_F(ResourcesTest, CacheSharesOneObjectUntilUnused) {
    const auto first = resources->load<pf::Material>("sky");
    const auto second = resources->load<pf::Material>("sky");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The same stem as another type is another object.
    EXPECT_NE(resources->load<pf::Texture2D>("sky"), nullptr);

    // The returned shared_ptr dies at the end of this statement and a weak_ptr does not count as a
    // use, so the texture is free to go.
    const std::weak_ptr<pf::Texture2D> unheld = resources->load<pf::Texture2D>("sky");
    resources->unloadUnused();
    EXPECT_TRUE(unheld.expired());
    EXPECT_EQ(resources->load<pf::Material>("sky"), first);  // still held here, so still cached
}

// The texture is reached only through the material, so it becomes unused when the material is
// released. One call has to release both, whichever of them it comes to first.
TEST_F(ResourcesTest, UnloadUnusedReleasesAssetsOnlyOtherAssetsHeld) {
    write("textured.mat", R"({"textures": {"_MainTex": "sky"}})");
    std::weak_ptr<pf::Texture2D> texture;
    {
        // The inner scope ends the only outside reference to the material before the second
        // unloadUnused().
        const auto material = resources->load<pf::Material>("textured");
        ASSERT_NE(material, nullptr);
        // Kept as a weak_ptr so that the test itself does not hold the texture.
        texture = material->mainTexture();
        resources->unloadUnused();
        EXPECT_FALSE(texture.expired());  // the live material holds it
    }
    resources->unloadUnused();
    EXPECT_TRUE(texture.expired());
}

// "_Color" has three numbers and "_EmissionColor" four, so both the default alpha and a given one
// are covered. A texture may be a plain path or an object that adds offset and scale.
TEST_F(ResourcesTest, MaterialTakesEveryKindOfProperty) {
    write("grid.png", pngBytes(1, 1, {255, 0, 0, 255}));
    write("full.mat", R"({
        "name": "Full",
        "shader": "Standard",
        "colors": {"_Color": [0.5, 0.25, 1], "_EmissionColor": [1, 1, 1, 0.5]},
        "floats": {"_Glossiness": 0.75},
        "ints": {"_Mode": 3},
        "textures": {"_MainTex": "grid", "_DetailTex": {"texture": "grid", "offset": [0.5, 0], "scale": [2, 3]}},
        "keywords": ["_EMISSION", "_DETAIL"],
        "renderQueue": 3000,
        "tags": {"RenderType": "Transparent"}
    })");
    const auto material = resources->load<pf::Material>("full");
    ASSERT_NE(material, nullptr);
    // The "name" key wins over the file's stem, which would give "full" in lower case.
    EXPECT_EQ(material->name(), "Full");
    EXPECT_EQ(material->shaderName(), "Standard");
    EXPECT_EQ(material->color(), pf::Color(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(material->getColor("_EmissionColor"), pf::Color(1.0f, 1.0f, 1.0f, 0.5f));
    EXPECT_FLOAT_EQ(material->getFloat("_Glossiness"), 0.75f);
    EXPECT_EQ(material->getInt("_Mode"), 3);
    EXPECT_EQ(material->mainTexture(), resources->load<pf::Texture2D>("grid"));
    // Both properties name the same file, so they must share one texture object.
    EXPECT_EQ(material->getTexture("_DetailTex"), material->mainTexture());
    EXPECT_EQ(material->getTextureOffset("_DetailTex"), pf::Vec2(0.5f, 0.0f));
    EXPECT_EQ(material->getTextureScale("_DetailTex"), pf::Vec2(2.0f, 3.0f));
    EXPECT_TRUE(material->isKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(material->isKeywordEnabled("_DETAIL"));
    EXPECT_EQ(material->renderQueue(), 3000);
    EXPECT_EQ(material->getTag("RenderType"), "Transparent");
}

// Each fault costs only its own entry: "_Glossiness" has to survive next to "_Bad" in the same
// group.
TEST_F(ResourcesTest, MaterialSkipsBadValuesAndKeepsTheRest) {
    write("bad.mat", R"({
        "shader": "No Such Shader",
        "colors": {"_Color": "red"},
        "floats": {"_Glossiness": 0.5, "_Bad": [1]},
        "textures": {"_MainTex": "missing"},
        "colour": {}
    })");
    const auto material = resources->load<pf::Material>("bad");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->name(), "bad");
    EXPECT_EQ(material->shaderName(), "Standard");  // unknown shaders fall back
    EXPECT_FLOAT_EQ(material->getFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(material->mainTexture(), nullptr);
    // Every fault is reported with its JSON pointer, so all of them must appear after a single
    // load.
    EXPECT_TRUE(log.contains("\"/colors/_Color\""));
    EXPECT_TRUE(log.contains("\"/floats/_Bad\""));
    EXPECT_TRUE(log.contains("\"/textures/_MainTex\""));
    EXPECT_TRUE(log.contains("unknown key \"colour\""));
}

// The same root and the same sky.mat as in the other tests, which load it without trouble, so the
// absent RenderWorld is the only difference.
TEST_F(ResourcesTest, MaterialNeedsARenderWorld) {
    pf::Engine bare;
    auto& alone = bare.addModule<pf::Resources>(root());
    EXPECT_EQ(alone.load<pf::Material>("sky"), nullptr);
    EXPECT_TRUE(log.contains("RenderWorld"));
}

TEST_F(ResourcesTest, PhysicsMaterialReadsValuesAndCombineModes) {
    struct Row {
        const char* comment;
        const char* json;
        float dynamicFriction;
        float staticFriction;
        float bounciness;
        pf::PhysicsMaterialCombine frictionCombine;
        pf::PhysicsMaterialCombine bounceCombine;
        const char* logged;  ///< text of the expected log line, or empty
    };
    using C = pf::PhysicsMaterialCombine;
    // A key that is absent or unreadable keeps its default: 0.6 for both frictions, 0 for
    // bounciness and Average for both combine modes. Numbers out of range are moved to the nearest
    // limit, so -1 becomes 0 and a bounciness of 1.5 becomes 1.
    const std::vector<Row> rows{
        {"defaults", "{}", 0.6f, 0.6f, 0.0f, C::Average, C::Average, ""},
        {"every key",
         R"({"dynamicFriction": 0.2, "staticFriction": 0.3, "bounciness": 0.9,
             "frictionCombine": "Minimum", "bounceCombine": "Multiply"})",
         0.2f, 0.3f, 0.9f, C::Minimum, C::Multiply, ""},
        {"maximum", R"({"bounceCombine": "Maximum"})", 0.6f, 0.6f, 0.0f, C::Average, C::Maximum, ""},
        {"negative friction clamped", R"({"dynamicFriction": -1})", 0.0f, 0.6f, 0.0f, C::Average, C::Average,
         "clamped"},
        {"bounciness above 1 clamped", R"({"bounciness": 1.5})", 0.6f, 0.6f, 1.0f, C::Average, C::Average, "clamped"},
        {"unknown combine name", R"({"frictionCombine": "Mean"})", 0.6f, 0.6f, 0.0f, C::Average, C::Average,
         "\"/frictionCombine\""},
        {"wrong value type", R"({"staticFriction": "high"})", 0.6f, 0.6f, 0.0f, C::Average, C::Average,
         "\"/staticFriction\""},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.comment);
        log.clear();
        // A fresh name per row keeps the cache from handing back an earlier surface. The same name
        // is expected in the data, as the JSON does not set one.
        const std::string name = "surface" + std::to_string(i);
        write(name + ".physmat", row.json);
        const auto data = resources->load<pf::PhysicsMaterialData>(name);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->name, name);
        EXPECT_FLOAT_EQ(data->dynamicFriction, row.dynamicFriction);
        EXPECT_FLOAT_EQ(data->staticFriction, row.staticFriction);
        EXPECT_FLOAT_EQ(data->bounciness, row.bounciness);
        EXPECT_EQ(data->frictionCombine, row.frictionCombine);
        EXPECT_EQ(data->bounceCombine, row.bounceCombine);
        // Rows without an expected text skip this check; they do not demand an empty log.
        if (*row.logged != '\0') {
            EXPECT_TRUE(log.contains(row.logged));
        }
    }
}

// The two files share a stem but differ in type. One is cut off in the middle, the other is valid
// JSON whose root is an array, so their messages differ and the log need not be cleared in
// between.
TEST_F(ResourcesTest, MalformedJsonAssetsAreRefused) {
    write("broken.mat", R"({"shader": )");
    write("broken.physmat", "[1, 2]");
    EXPECT_EQ(resources->load<pf::Material>("broken"), nullptr);
    EXPECT_TRUE(log.contains("malformed JSON"));
    EXPECT_EQ(resources->load<pf::PhysicsMaterialData>("broken"), nullptr);
    EXPECT_TRUE(log.contains("must be a JSON object"));
}

}  // namespace
}  // namespace rcsim::test

namespace rcsim::test {
namespace {

/// A RIFF/WAVE file of 16-bit mono PCM at 8 kHz holding the given samples.
std::string wavBytes(const std::vector<std::int16_t>& samples) {
    // Appends the lowest byte first, as RIFF requires, whatever the byte order of the machine. For
    // example 8000, which is 0x1F40, in four bytes becomes 40 1F 00 00.
    auto le = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out the first 8 bytes. The 36 are 4 for "WAVE", 24 for the format chunk
    // with its header and 8 for the data header. With 8000 samples dataBytes is 16000 and the
    // field holds 16036.
    le(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    // Length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    le(out, 16, 4);
    le(out, 1, 2);         // PCM
    le(out, 1, 2);         // mono
    le(out, 8000, 4);      // Hz
    // Must agree with the rate above and the block size below: 8000 samples of 2 bytes each.
    le(out, 8000 * 2, 4);  // bytes per second
    le(out, 2, 2);         // block align
    le(out, 16, 2);        // bits
    out += "data";
    le(out, dataBytes, 4);
    // The cast keeps the bit pattern of negative samples: -2 becomes 0xFFFE and is written as FE
    // FF.
    for (std::int16_t sample : samples) le(out, static_cast<std::uint16_t>(sample), 2);
    return out;
}

// Uses the bare fixture, so the files of ResourcesTest do not exist here and the test reports
// under the fixture's name.
TEST_F(ResourcesFixture, WavFilesLoadAsClipsAndFeedAudioSourcesInPrefabs) {
    // Requests the null backend, so the test does not depend on a sound device.
    engine.addModule<pf::Audio>(pf::AudioOptions{.forceNullBackend = true});
    // 8000 samples at 8000 Hz last one second, which is the length checked below.
    write("sounds/engine.wav", wavBytes(std::vector<std::int16_t>(8000, 1000)));
    // Carries the RIFF and WAVE marks but no usable chunks, so the marks alone must not be enough
    // to load it.
    write("sounds/broken.wav", "RIFF....WAVEnope");
    write("motor.prefab", R"({"name": "Motor", "components": [
        {"type": "AudioSource", "fields": {"clip": "sounds/engine", "loop": true, "pitch": 1.5}}]})");

    const auto clip = resources->load<pf::AudioClip>("sounds/engine");
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->isReady());
    EXPECT_NEAR(clip->length(), 1.0, 1e-6);
    EXPECT_EQ(resources->load<pf::AudioClip>("sounds/broken"), nullptr);

    const auto prefab = resources->load<pf::Prefab>("motor");
    ASSERT_NE(prefab, nullptr);
    pf::Node& motor = prefab->instantiate(engine);
    const auto* source = motor.getComponent<pf::AudioSource>();
    ASSERT_NE(source, nullptr);
    // The same object as the direct load: the prefab's "clip" path goes through the shared cache.
    EXPECT_EQ(source->clip(), clip);
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
}

}  // namespace
}  // namespace rcsim::test

namespace rcsim::test {
namespace {

TEST_F(ResourcesFixture, ParticleSystemFieldsComeFromPrefabs) {
    // Flat field names map to members of separate modules. The two numbers of "startLifetime" are
    // its minimum and maximum, and the last pair of "sizeOverLifetime" puts the value 3 at time 1.
    write("smoke.prefab", R"({"name": "Smoke", "components": [{"type": "ParticleSystem", "fields": {
        "looping": false, "startLifetime": [1, 2], "rateOverTime": 40, "maxParticles": 50,
        "simulationSpace": "World", "coneAngle": 10, "forceOverLifetime": [0, 2, 0],
        "sizeOverLifetime": [0, 1, 1, 3]}}]})");
    const auto prefab = resources->load<pf::Prefab>("smoke");
    ASSERT_NE(prefab, nullptr);
    const auto* smoke = prefab->instantiate(engine).getComponent<pf::ParticleSystem>();
    ASSERT_NE(smoke, nullptr);
    EXPECT_FALSE(smoke->main.looping);
    EXPECT_FLOAT_EQ(smoke->main.startLifetime.min, 1.0f);
    EXPECT_FLOAT_EQ(smoke->main.startLifetime.max, 2.0f);
    EXPECT_FLOAT_EQ(smoke->emission.rateOverTime, 40.0f);
    EXPECT_EQ(smoke->main.maxParticles, 50);
    EXPECT_EQ(smoke->main.simulationSpace, pf::ParticleSimulationSpace::World);
    EXPECT_FLOAT_EQ(smoke->shape.angle, 10.0f);
    // The JSON has no switch for this module; giving it a value must turn it on. colorOverLifetime
    // is not mentioned and has to stay off.
    EXPECT_TRUE(smoke->forceOverLifetime.enabled);
    EXPECT_FLOAT_EQ(smoke->forceOverLifetime.force.y, 2.0f);
    EXPECT_TRUE(smoke->sizeOverLifetime.enabled);
    EXPECT_FLOAT_EQ(smoke->sizeOverLifetime.size.evaluate(1.0f), 3.0f);
    EXPECT_FALSE(smoke->colorOverLifetime.enabled);
}

}  // namespace
}  // namespace rcsim::test
