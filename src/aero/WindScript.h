#pragma once
// A wind setting as its ".sc" file gives it: the name and description the
// weather page shows and the wind sources whose sum is the wind field.

#include "aero/WindDef.h"

#include <string>
#include <vector>

namespace rcsim {

class WindScript {
public:
    std::string name = "name";             ///< display name
    std::vector<std::string> description;  ///< description lines, shown as they are
    std::vector<WindDef> winDef;           ///< the sources in file order; empty: no wind

    /// Advances every source by dt (s).
    void update(float dt);
};

}  // namespace rcsim
