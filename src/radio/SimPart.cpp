/*
 * Gives radio parts their link to the part that feeds them. Start reads the name and type of that
 * source from the part's section, and findControllingPart later searches a candidate list for it,
 * so it needs Start to have run first. physicsStep wraps each kind's own FixedUpdate.
 */
#include "radio/SimPart.h"

#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"

namespace rcsim {

SimPart::SimPart() : SimPart("generic_type", "generic_name") {}

SimPart::SimPart(std::string type, std::string name) : name_(std::move(name)), type_(std::move(type)) {}

void SimPart::Start() {
    if (pr_ == nullptr) return;
    inputName_ = pr_->getParamVal(inputName_, "inputName");
    inputType_ = pr_->getParamVal(inputType_, "inputType");
    debug_ = pr_->getParamNum(debug_, "debug");
}

bool SimPart::linksTo(const ControlDataInterface& candidate) const {
    return candidate.name() == inputName_ && candidate.type() == inputType_;
}

void SimPart::findControllingPart(const ControlSources& parts) {
    if (!parts) return;
    const bool trace = debug_ >= 1;
    if (trace)
        pf::Log::debug("SimPart: findControllingPart:  name=" + name_ + " inputName,Type=" + inputName_ + " " +
                       inputType_);
    for (ControlDataInterface* candidate : *parts) {
        if (candidate == nullptr) continue;
        // Candidates are plain interfaces; one that is not a SimPart casts to null and is passed
        // over like a wrong name.
        auto* part = dynamic_cast<SimPart*>(candidate);
        if (part == nullptr || !linksTo(*part)) {
            if (trace)
                pf::Log::debug("conrtrolling Part looked for for " + name_ + " in " + candidate->name() + " " +
                               candidate->type());
            continue;
        }
        controllingPart_ = part;
        if (trace)
            pf::Log::debug("SimPart: findControllingPart: FOUND! name=" + name_ + " " + type_ +
                           " cpart name,type=" + part->name() + " " + part->type());
        return;
    }
}

void SimPart::physicsStep(float dt) {
    // A named local, so the scope lasts until the function returns and covers the whole of
    // FixedUpdate.
    const ParamsRecord::StepScope closed(pr_);
    FixedUpdate(dt);
}

}  // namespace rcsim
