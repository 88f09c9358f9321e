#pragma once
// The controller of a stock model (a ready-made scene object, not assembled
// from model files), on the model's top node. Older components of the stock
// model (propellers, lifting and water surfaces, wheel renderers) find it on
// the top node of their own tree and share the values below.

#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace rcsim {

namespace pf = rcsim::platform;

class GameItem;
class Wind;

class ModelContext : public pf::Cloneable<ModelContext> {
public:
    pf::Handle<pf::RigidBody> body;  ///< the stock model's rigid body
    float liftCoef = 1;              ///< model-wide lift factor of the older surfaces
    float dragCoef = 1;              ///< model-wide drag factor
    float inducedDragCoef = 1;       ///< model-wide induced-drag factor
    float waterCoef = 20;            ///< lift factor of the older water surfaces below waterLevel
    float waterLevel = -100;         ///< m, water surface under the stock propeller while in water; -1000 once it left
    float propLevel = 0;             ///< m, world height of the propeller's force point
    std::shared_ptr<Wind> wind;      ///< the context's wind field; none: no wind
    std::shared_ptr<GameItem> myGA;  ///< the model's catalogue item
    float mType = 0;                 ///< catalogue kind (ModelControl::M_HELI ...)
    std::unordered_map<std::string, pf::Handle<pf::Collider>> wheels;  ///< wheel colliders by name
};

}  // namespace rcsim
