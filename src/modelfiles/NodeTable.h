#pragma once
// Node name -> node, for the rotation nodes ("X_rot") a mesh load makes and
// for the node tables of a model's trees. Handles, since the tables outlive
// the call that fills them.

#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

#include <string>
#include <unordered_map>

namespace pf = rcsim::platform;

namespace rcsim {

using NodeTable = std::unordered_map<std::string, pf::Handle<pf::Node>>;

}  // namespace rcsim
