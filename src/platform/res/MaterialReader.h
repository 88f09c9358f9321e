#pragma once
// Reads a material (.mat), a JSON object:
//   {
//     "name": "Sky",                          optional; default the file name
//     "shader": "Skybox/6 Sided",             optional; default and fallback for unknown names "Standard"
//     "colors":   {"_Color": [r, g, b, a]},   alpha optional (1)
//     "floats":   {"_Glossiness": 0.5},
//     "ints":     {"_Mode": 1},
//     "textures": {"_MainTex": "textures/grid",
//                  "_DetailTex": {"texture": "textures/noise", "offset": [u, v], "scale": [u, v]}},
//     "cubemaps": {"_Cube": "Sky/reflection"}, cube maps (.cubemap) by resource path
//     "keywords": ["_EMISSION"],
//     "renderQueue": 3000,                    -1 = the shader's queue
//     "tags": {"RenderType": "Transparent"}
//   }
// Textures are resource paths without extension, loaded through the library. A value of the wrong type,
// a texture that cannot be loaded or an unknown key is logged with its JSON pointer and skipped.

#include "platform/res/JsonValues.h"

#include <memory>
#include <string>
#include <string_view>

namespace rcsim::platform {

class AssetLibrary;
class Material;
class ShaderRegistry;

class MaterialReader {
public:
    /// Null with an error line when the document is not an object.
    static std::shared_ptr<Material> read(const jsonvalue::Json& document, std::string_view source,
                                          std::string defaultName, ShaderRegistry& shaders, AssetLibrary& assets);
};

}  // namespace rcsim::platform
