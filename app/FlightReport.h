#pragma once
// What a headless run flew, for its one-line report: the current model's title, the time it flew
// uncrashed, its greatest height above the ground, the distance it covered over the ground and how many
// times it crashed. Read once per frame from the application context.

#include "platform/math/MathUtil.h"
#include "platform/math/Vec3.h"
#include "platform/scene/EngineModule.h"

#include <optional>
#include <string>

namespace rcsim::app {

namespace pf = rcsim::platform;

class FlightReport : public pf::EngineModule {
public:
    explicit FlightReport(pf::Engine& engine) : EngineModule(engine) {}
    std::string_view name() const override { return "FlightReport"; }

    void endOfFrame() override;
    /// "<model>: flown T s, greatest height H m, distance D m, crashes N" ("no model flew" before one did).
    std::string summary() const;

private:
    std::string title_;
    double flown_ = 0;
    float greatestHeight_ = 0;
    double distance_ = 0;
    int crashes_ = 0;
    bool crashed_ = false;
    const void* tracked_ = nullptr;  ///< identity of the model node last seen (never dereferenced)
    std::optional<pf::Vec3> last_;
};

}  // namespace rcsim::app
