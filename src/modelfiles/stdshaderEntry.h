#pragma once
// Standard-shader settings from a numbered "stdshader" line of the main
// parameter section: metallic, smoothness, colour and the node names they apply
// to, where "*" matches every node (the model assembly fills the entry).

#include "platform/math/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace pf = rcsim::platform;

namespace rcsim {

class stdshaderEntry {
public:
    float metallic = 0.5f;                ///< metallic value, or specular grey level, 0..1
    float smoothness = 0.5f;              ///< glossiness, 0..1
    pf::Color c{1.0f, 1.0f, 1.0f, 1.0f};  ///< colour override; a negative component keeps the material's own
    bool all = false;                     ///< set by hasName when the match came from "*"
    std::vector<std::string> objNames;    ///< node names, "*" included as written

    /// Clears all, then walks objNames in order: oname gives true; a "*" met first sets all and gives true.
    bool hasName(std::string_view oname);
    /// Logs "stdshader" and metallic, smoothness, red, blue, green, alpha, then the object names.
    void print() const;
};

}  // namespace rcsim
