#pragma once
// Base of a model's physical parts (lifting surfaces, drag spheres,
// propellers, rotors, landing-gear legs): a component on the part's node, all
// acting on the model's one rigid body. It carries the part's identity, its
// parameter section and its owning model controller, and answers the channel
// interface with no channels, so radio parts find physical parts by name and
// type the same way they find each other.
//
// The model controller adds the component to the first child of the part's
// "N_rot" node, sets name (N), type (the section's type word), pr and mctx,
// and later calls the kind's Init, which reads transformType, debug and the
// part's own keys. Gear legs get only pr and mctx.
//
// The engine's fixed step runs physicsStep(dt) with the part's section closed
// to look-ups (debug builds assert): a part reads its parameters once, at
// set-up, never inside a step.

#include "radio/ControlDataInterface.h"

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <string>
#include <utility>

namespace rcsim {

namespace pf = rcsim::platform;

class ModelControl;

class PhysicsPart : public pf::Component, public ControlDataInterface {
public:
    ~PhysicsPart() override = default;

    const std::string& name() const override { return name_; }
    void setName(std::string name) override { name_ = std::move(name); }
    const std::string& type() const override { return type_; }
    void setType(std::string type) override { type_ = std::move(type); }
    ParamsRecord* pr() const override { return pr_; }
    void setPr(ParamsRecord* pr) override { pr_ = pr; }

    /// A physical part gives no channels.
    float getNumberOfChannels() const override { return 0; }
    /// 0 for every channel number, whole, fractional or negative.
    float getControlData(float /*channel*/) const override { return 0; }

    float transformType() const { return transformType_; }
    void setTransformType(float transformType) { transformType_ = transformType; }
    /// The owning model controller, null when unset or gone.
    ModelControl* mctx() const;
    void setMctx(ModelControl* mctx);
    float debug() const { return debug_; }
    void setDebug(float debug) { debug_ = debug; }

    /// The engine's fixed step: physicsStep with the section closed to look-ups.
    void fixedUpdate() final;
    /// A part copied with its model refers to the copied model's controller; a kind with handles of its
    /// own lists them and calls this.
    void remapHandles(pf::HandleRemap& remap) override;

protected:
    PhysicsPart() = default;
    PhysicsPart(const PhysicsPart&) = default;

    /// The kind's own work in one physics step, dt in s.
    virtual void physicsStep(float /*dt*/) {}

private:
    std::string name_;
    std::string type_;
    float transformType_ = 0;     ///< convertible-model code (ModelControl::TRANSFORM_*)
    ParamsRecord* pr_ = nullptr;  ///< owned by the model's parameters, which outlive the part
    pf::Handle<ModelControl> mctx_;
    float debug_ = 0;  ///< 0 silent; 1 and 2 the kind's set-up and step lines
};

}  // namespace rcsim
