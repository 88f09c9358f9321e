#pragma once
// Gives every node of its own tree a primitive collider when it starts
// (CreateCollider::addColliders: weld, then sphere or principal-axes box).

#include "modelfiles/CreateCollider.h"

#include "platform/scene/Component.h"

namespace rcsim {

class CreateCollider1 : public pf::Cloneable<CreateCollider1> {
public:
    CreateCollider cc;

    void start() override;
};

}  // namespace rcsim
