#pragma once
// A material override from a numbered "material" line of the main parameter
// section: the material resource name under "Common/Materials/" and the node
// names it applies to (the model assembly fills the entry; a "*" among the
// names clears copyFlag).

#include <string>
#include <string_view>
#include <vector>

namespace rcsim {

class materialEntry {
public:
    std::string name = "noname";
    float copyFlag = 1.0f;  ///< 1: the node's main texture is copied into the material; 0: used unchanged
    std::vector<std::string> objNames;

    /// True when oname equals one of objNames exactly.
    bool hasName(std::string_view oname) const;
    /// Logs "matertial " + name + each object name after a blank.
    void print() const;
};

}  // namespace rcsim
