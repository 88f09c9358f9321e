#pragma once
// What every control-value source of a model answers: its identity (section
// name and type word), its parameter section, and its numbered output
// channels, read on demand. Radio parts answer their channels; physical parts
// answer none, so radio parts can look them up the same way.
//
// Channels are numbered from 1 and passed as floats:
//   1 aileron, 2 elevator, 3 throttle (-1 idle, 1 full), 4 rudder,
//   5-8 auxiliary (6: collective pitch of helicopter transmitters),
//   11-14 raw sticks (aileron, elevator, throttle, rudder) as sampled,
//   56 throttle hold (1 on), 65 = 1 - ch 56, 78 idle-up (1 on), 87 = 1 - ch 78.
// Channels 100-159 belong to no part: a servo fed from there reads the model's
// transformation channel (channel - 100). Values run -1..1 unless a part says
// otherwise.

#include <optional>
#include <string>
#include <vector>

namespace rcsim {

class ParamsRecord;

class ControlDataInterface {
public:
    virtual ~ControlDataInterface() = default;

    virtual const std::string& name() const = 0;  ///< section name in the parameter file
    virtual void setName(std::string name) = 0;
    virtual const std::string& type() const = 0;  ///< type word of the section ("servo", "liftsurface", ...)
    virtual void setType(std::string type) = 0;
    virtual ParamsRecord* pr() const = 0;  ///< the part's parameter section; owned by the model's parameters
    virtual void setPr(ParamsRecord* pr) = 0;

    virtual float getNumberOfChannels() const = 0;
    virtual float getControlData(float channel) const = 0;

protected:
    ControlDataInterface() = default;
    ControlDataInterface(const ControlDataInterface&) = default;
    ControlDataInterface& operator=(const ControlDataInterface&) = default;
};

/// One kind of a model's parts as candidates for linking, in the model's order; none when the model has
/// no part of that kind (linking against none changes nothing).
using ControlSources = std::optional<std::vector<ControlDataInterface*>>;

/// The candidates of an optional array of owning or weak pointers (unique_ptr, Handle): anything with
/// get() giving a pointer to a ControlDataInterface. Entries that read null are left out.
template <class Ptr>
ControlSources controlSources(const std::optional<std::vector<Ptr>>& parts) {
    if (!parts) return std::nullopt;
    std::vector<ControlDataInterface*> sources;
    sources.reserve(parts->size());
    for (const Ptr& part : *parts) {
        if (ControlDataInterface* source = part.get(); source != nullptr) sources.push_back(source);
    }
    return sources;
}

}  // namespace rcsim
