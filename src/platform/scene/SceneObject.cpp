/*
 * Gives access to the owning engine, asserting that it is set.
 */
#include "platform/scene/SceneObject.h"

#include "platform/Assert.h"

namespace rcsim::platform {

Engine& SceneObject::engine() const {
    RCSIM_ASSERT(engine_ != nullptr);
    return *engine_;
}

}  // namespace rcsim::platform
