#pragma once
// Reads a cube map (.cubemap), a JSON object naming its six faces by texture resource path (without
// extension, loaded through the library like a material's textures):
//   {"faces": {"+X": "Sky/right", "-X": "Sky/left",
//              "+Y": "Sky/up",    "-Y": "Sky/down",
//              "+Z": "Sky/front", "-Z": "Sky/back"}}
// All six faces are required; each is square, all of one size of at most Cubemap::kMaxSize pixels. Face
// pixels are copied as they are (row 0 the bottom one, as in Texture2D; compressed faces are decoded). The
// cube map is named after its file. A missing or bad face, a texture that cannot be loaded and faces that are
// not square or differ in size refuse the cube map with an error line naming the file and the JSON pointer;
// unknown keys are logged and skipped.

#include "platform/res/JsonValues.h"

#include <memory>
#include <string>
#include <string_view>

namespace rcsim::platform {

class AssetLibrary;
class Cubemap;

class CubemapReader {
public:
    /// Null with an error line when the document does not describe six usable faces.
    static std::shared_ptr<Cubemap> read(const jsonvalue::Json& document, std::string_view source, std::string name,
                                         AssetLibrary& assets);
};

}  // namespace rcsim::platform
