#pragma once
// Base of a model's simulated radio equipment (transmitter, receiver, servo,
// gyro, mixer, switch, motor): plain objects, not components, created, linked
// and stepped by the model's controller (ModelControl), which owns them.
//
// Life of a part:
//   SimPart(type, name)       identity and built-in defaults
//   setPr, setMctx            the section and the owning model
//   Start()                   reads the part's keys from pr once ("inputName", "inputType",
//                             "debug", then each kind's own); an absent key keeps the default
//   findControllingPart(...)  once per candidate kind, in the model's linking order
//   physicsStep(dt)           every physics step, in the model's fixed type order
//   Update(dt)                every frame (servos only)
//
// Outputs are pulled: getControlData(channel) is evaluated when read, from
// what the part computed in its last step. A part never looks a parameter up
// inside its step; physicsStep guards that in debug builds.

#include "radio/ControlDataInterface.h"

#include <string>
#include <utility>

namespace rcsim {

class ModelControl;

class SimPart : public ControlDataInterface {
public:
    /// "generic_name" / "generic_type".
    SimPart();
    SimPart(std::string type, std::string name);
    ~SimPart() override = default;
    SimPart(const SimPart&) = delete;
    SimPart& operator=(const SimPart&) = delete;

    const std::string& name() const override { return name_; }
    void setName(std::string name) override { name_ = std::move(name); }
    const std::string& type() const override { return type_; }
    void setType(std::string type) override { type_ = std::move(type); }
    ParamsRecord* pr() const override { return pr_; }
    void setPr(ParamsRecord* pr) override { pr_ = pr; }

    /// No channels in the base.
    float getNumberOfChannels() const override { return 0; }
    /// 0 for every channel in the base.
    float getControlData(float /*channel*/) const override { return 0; }

    /// Links the first candidate whose name equals inputName and whose type equals inputType (exact,
    /// case-sensitive) and stops; no match leaves the link as it was, so of several calls the last one
    /// with a match wins. Only radio parts can be linked. None does nothing.
    virtual void findControllingPart(const ControlSources& parts);
    /// Creation hook; nothing calls it in the system.
    virtual void Awake() {}
    /// Reads "inputName", "inputType" and "debug"; kinds read their own keys after these.
    virtual void Start();
    /// Per-frame step, frame time in s.
    virtual void Update(float /*dt*/) {}
    /// Per-step work, step time in s; called through physicsStep.
    virtual void FixedUpdate(float /*dt*/) {}
    /// Nothing calls it in the system.
    virtual void Close() {}

    /// One physics step: FixedUpdate(dt) with the part's section closed to look-ups (debug builds assert).
    void physicsStep(float dt);

    ModelControl* mctx() const { return mctx_; }
    void setMctx(ModelControl* mctx) { mctx_ = mctx; }
    float debug() const { return debug_; }
    void setDebug(float debug) { debug_ = debug; }
    const std::string& inputName() const { return inputName_; }
    void setInputName(std::string inputName) { inputName_ = std::move(inputName); }
    const std::string& inputType() const { return inputType_; }
    void setInputType(std::string inputType) { inputType_ = std::move(inputType); }
    SimPart* controllingPart() const { return controllingPart_; }
    void setControllingPart(SimPart* part) { controllingPart_ = part; }

    /// Convertible-model code (ModelControl::TRANSFORM_*); the kinds that use it read it from "transformType".
    float transformType = 0;

private:
    bool linksTo(const ControlDataInterface& candidate) const;

    std::string name_;
    std::string type_;
    ParamsRecord* pr_ = nullptr;
    ModelControl* mctx_ = nullptr;  ///< the owner; outlives the part
    float debug_ = 0;               ///< 1: trace lines
    std::string inputName_;
    std::string inputType_;
    SimPart* controllingPart_ = nullptr;  ///< a part of the same model, which outlives the link
};

}  // namespace rcsim
