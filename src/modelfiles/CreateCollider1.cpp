/*
 * Hands the component's own node to cc, which recurses over its children.
 */
#include "modelfiles/CreateCollider1.h"

#include "platform/scene/Node.h"

namespace rcsim {

void CreateCollider1::start() {
    cc.addColliders(node());
}

}  // namespace rcsim
