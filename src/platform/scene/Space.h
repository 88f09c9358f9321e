#pragma once

namespace rcsim::platform {

/// Frame of reference for Node::rotate and Node::translate.
enum class Space {
    Self,   ///< the node's own axes
    World,  ///< world axes
};

}  // namespace rcsim::platform
