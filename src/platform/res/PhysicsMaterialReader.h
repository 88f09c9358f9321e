#pragma once
// Reads a physics material (.physmat), a JSON object; every key is optional:
//   {"dynamicFriction": 0.6, "staticFriction": 0.6, "bounciness": 0,
//    "frictionCombine": "Average", "bounceCombine": "Maximum"}
// Combine modes: "Average", "Minimum", "Maximum", "Multiply". Frictions below 0 and bounciness outside
// 0..1 are clamped; wrong types, unknown names and unknown keys are logged with their JSON pointer and the
// default is kept.

#include "platform/res/JsonValues.h"
#include "platform/res/PhysicsMaterialData.h"

#include <memory>
#include <string>
#include <string_view>

namespace rcsim::platform {

class PhysicsMaterialReader {
public:
    /// Null with an error line when the document is not an object.
    static std::shared_ptr<PhysicsMaterialData> read(const jsonvalue::Json& document, std::string_view source,
                                                     std::string name);
};

}  // namespace rcsim::platform
