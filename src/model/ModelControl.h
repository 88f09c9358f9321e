#pragma once
// The model's controller (a component on the model's root node), as far as
// the application context uses it: the codes and layers shared across the
// system, the settings the context pushes in every frame, the mode bits and
// ground-probe results it reads back, and the model's rigid body.

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <memory>

namespace rcsim::platform {
class Cubemap;
class RigidBody;
}  // namespace rcsim::platform

namespace rcsim {

namespace pf = rcsim::platform;

class Controller;
class Wind;

class ModelControl : public pf::Cloneable<ModelControl> {
public:
    // Layers.
    static constexpr int LAYER_UI = 5;               ///< the interface canvas
    static constexpr int LAYER_MODEL_COLLIDER = 12;  ///< the model's colliders
    static constexpr int LAYER_PHOTO_LANSCAPE = 14;  ///< the landscape of a default field with water
    static constexpr int LAYER_WATER_COLLIDER = 15;  ///< water volumes

    // Catalogue model kinds (mType).
    static constexpr int M_HELI = 1;
    static constexpr int M_PLANE = 2;
    static constexpr int M_BOAT = 3;
    static constexpr int M_CAR = 4;
    static constexpr int M_TRANS = 5;  ///< convertible

    // Values of the parameter "modelType".
    static constexpr float MODELTYPE_HELI = 0;
    static constexpr float MODELTYPE_PLANE = 1;
    static constexpr float MODELTYPE_BOAT = 2;
    static constexpr float MODELTYPE_CAR = 3;
    static constexpr float MODELTYPE_DRONE = 4;
    static constexpr float MODELTYPE_UNDEF = 99;

    // Mode bits of modelTransState.
    static constexpr float T_STATE_HELI = 1;
    static constexpr float T_STATE_PLANE = 2;
    static constexpr float T_STATE_BOAT = 4;
    static constexpr float T_STATE_CAR = 8;
    static constexpr float T_STATE_DRONE = 16;
    static constexpr float T_STATE_ALL = 31;

    pf::Handle<pf::RigidBody> body;  ///< the model's rigid body

    // Pushed in by the context every frame.
    int curSkill = 1;                      ///< skill level 1-3
    std::shared_ptr<Wind> wind;            ///< the wind field; none: no wind
    int demoMode = 0;                      ///< demonstration mode flag
    pf::Handle<Controller> ctl;            ///< the input hub
    float throttleHold = 0;                ///< throttle-hold switch
    float idleUp = 0;                      ///< idle-up switch
    std::shared_ptr<pf::Cubemap> cubeMap;  ///< the field's reflection map

    // Read back by the context every frame.
    int modelTransState = 0;    ///< mode bits of a convertible model
    float groundLevel = -1.7f;  ///< m, ground height under the model from its own probe
    float groundDistance = 0;   ///< m, the model's height above groundLevel
    bool overWater = false;     ///< the probe hit water
};

}  // namespace rcsim
