#include "platform/scene/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>

namespace rcsim::platform {

std::string typeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);  // allocated by the C++ runtime with malloc
    return name;
}

}  // namespace rcsim::platform
