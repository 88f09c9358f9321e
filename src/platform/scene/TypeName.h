#pragma once
// Readable name of a C++ type for log lines ("rcsim::platform::Camera").

#include <string>
#include <typeinfo>

namespace rcsim::platform {

std::string typeName(const std::type_info& type);

}  // namespace rcsim::platform
