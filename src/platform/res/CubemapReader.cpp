/*
 * Turns a parsed cube map document into a Cubemap, or refuses it as a whole. A Reader made for one
 * call checks the document's shape, loads the six faces through the AssetLibrary into an array in
 * kFaces order, compares their sizes, and then copies their pixels into a new Cubemap. The copy
 * comes last, so a refused face or size leaves no half-filled cube map behind. Unknown keys go
 * through warn and reading goes on; problems with the faces go through fail and end it.
 */
#include "platform/res/CubemapReader.h"

#include "platform/io/Log.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Texture2D.h"
#include "platform/res/AssetLibrary.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace rcsim::platform {

namespace {

using jsonvalue::Json;
using jsonvalue::pointerTo;

// Ties the JSON key of a face to its enumerator. The position in kFaces also indexes FaceTextures,
// so slot 0 is "+X", the face the others are measured against.
struct FaceKey {
    std::string_view key;
    CubemapFace face;
};

/// In CubemapFace order.
constexpr std::array<FaceKey, Cubemap::kFaceCount> kFaces{{
    {"+X", CubemapFace::PositiveX},
    {"-X", CubemapFace::NegativeX},
    {"+Y", CubemapFace::PositiveY},
    {"-Y", CubemapFace::NegativeY},
    {"+Z", CubemapFace::PositiveZ},
    {"-Z", CubemapFace::NegativeZ},
}};

using FaceTextures = std::array<std::shared_ptr<Texture2D>, Cubemap::kFaceCount>;

std::string sizeText(const Texture2D& texture) {
    return std::to_string(texture.width()) + "x" + std::to_string(texture.height());
}

bool isFaceKey(std::string_view key) {
    return std::any_of(kFaces.begin(), kFaces.end(), [key](const FaceKey& face) { return face.key == key; });
}

class Reader {
public:
    Reader(std::string_view source, AssetLibrary& assets) : source_(source), assets_(assets) {}

    std::shared_ptr<Cubemap> read(const Json& document, std::string name) {
        if (!document.is_object()) return fail("", "a cube map must be a JSON object");
        for (const auto& [key, value] : document.items())
            if (key != "faces") warn(pointerTo("", key), "unknown key \"" + key + "\"");
        const auto faces = document.find("faces");
        if (faces == document.end() || !faces->is_object())
            return fail("/faces", "expected an object naming the faces \"+X\", \"-X\", \"+Y\", \"-Y\", \"+Z\", \"-Z\"");
        // Unknown names are reported before the faces are loaded, so a misspelt key such as "+x"
        // gives a warning that explains the "missing face" error for "+X" after it.
        for (const auto& [key, value] : faces->items())
            if (!isFaceKey(key)) warn(pointerTo("/faces", key), "unknown face \"" + key + "\"");

        FaceTextures textures;
        // Stops at the first face that fails, so one error line is written and the remaining
        // textures are not loaded. Past this loop no slot is null, which checkSizes relies on when
        // it dereferences them.
        for (std::size_t i = 0; i < kFaces.size(); ++i) {
            textures[i] = loadFace(*faces, kFaces[i].key);
            if (!textures[i]) return nullptr;
        }
        if (!checkSizes(textures)) return nullptr;

        auto cubemap = Cubemap::create(textures[0]->width());
        if (!cubemap) return nullptr;
        cubemap->setName(std::move(name));
        for (std::size_t i = 0; i < kFaces.size(); ++i)
            if (!cubemap->setPixels32(kFaces[i].face, textures[i]->getPixels32())) return nullptr;
        return cubemap;
    }

private:
    // Returns nullptr so that a function returning a shared_ptr can log and refuse in one
    // statement. checkSizes returns bool, so there the result is dropped and false returned
    // separately.
    std::nullptr_t fail(std::string_view pointer, std::string_view message) const {
        Log::error(std::string(source_) + " at " + jsonvalue::quotedPointer(pointer) + ": " + std::string(message) +
                   "; cube map refused");
        return nullptr;
    }

    void warn(std::string_view pointer, std::string_view message) const {
        Log::warning(std::string(source_) + " at " + jsonvalue::quotedPointer(pointer) + ": " + std::string(message));
    }

    std::shared_ptr<Texture2D> loadFace(const Json& faces, std::string_view key) {
        const std::string at = pointerTo("/faces", key);
        const auto found = faces.find(std::string(key));
        if (found == faces.end()) return fail(at, "missing face");
        // An empty string is refused here, before the library is asked for it.
        if (!found->is_string() || found->get<std::string>().empty()) return fail(at, "expected a texture path");
        const std::string path = found->get<std::string>();
        auto texture = assets_.load<Texture2D>(path);
        if (!texture) return fail(at, "cannot load texture \"" + path + "\"");
        return texture;
    }

    /// Every face square and of the first face's size, within the cube map's limit.
    bool checkSizes(const FaceTextures& textures) const {
        const Texture2D& first = *textures[0];
        // Face 0 is included for the square test; its width comparison with itself passes. If "+X"
        // is 512x512, a 512x256 face is reported as not square and a 256x256 one as differing from
        // "+X".
        for (std::size_t i = 0; i < kFaces.size(); ++i) {
            const Texture2D& texture = *textures[i];
            const std::string at = pointerTo("/faces", kFaces[i].key);
            if (texture.width() != texture.height()) {
                fail(at, "the face is " + sizeText(texture) + " pixels, not square");
                return false;
            }
            if (texture.width() != first.width()) {
                fail(at, "the face is " + sizeText(texture) + " pixels, the \"+X\" face " + sizeText(first));
                return false;
            }
        }
        // Testing one face is enough, because the loop has shown that the others have the same
        // width and that width equals height.
        if (first.width() > Cubemap::kMaxSize) {
            fail("/faces",
                 "faces of " + sizeText(first) + " pixels exceed the limit of " + std::to_string(Cubemap::kMaxSize));
            return false;
        }
        return true;
    }

    // Borrowed, like assets_. The Reader is a temporary inside CubemapReader::read, so the
    // caller's text outlives it.
    std::string_view source_;
    AssetLibrary& assets_;
};

}  // namespace

std::shared_ptr<Cubemap> CubemapReader::read(const jsonvalue::Json& document, std::string_view source, std::string name,
                                             AssetLibrary& assets) {
    return Reader(source, assets).read(document, std::move(name));
}

}  // namespace rcsim::platform
