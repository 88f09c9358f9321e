#pragma once
// The close-up inset camera of the play screen, as far as the application
// context drives it: every frame the context names the node it follows (the
// current model's "body").

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace rcsim::platform {
class Node;
}

namespace rcsim {

namespace pf = rcsim::platform;

class CloseUpCam : public pf::Cloneable<CloseUpCam> {
public:
    pf::Handle<pf::Node> model;  ///< the node the inset follows
};

}  // namespace rcsim
