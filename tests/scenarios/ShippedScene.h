#pragma once
// A shipped model on a shipped field, flown headless through the real context: the catalogue's field is
// laid out, the model folder is built from its files by the context's instantiation, the sticks go in
// through the input hub the model's radio reads, and every frame is one physics step of the default
// length. A stick script is a list of timed stick settings; running it records the model's trajectory.

#include "core/StartupFixture.h"
#include "model/ModelControl.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Handle.h"

#include <functional>
#include <string>
#include <vector>

namespace rcsim {
class Controller;
}  // namespace rcsim

namespace rcsim::test {

/// Stick positions, -1..1: aileron, elevator, throttle, rudder (hub sticks 1 to 4).
struct Sticks {
    float aileron = 0;
    float elevator = 0;
    float throttle = 0;
    float rudder = 0;
};

/// Sticks held for a time.
struct StickStep {
    float seconds = 0;
    Sticks sticks{};
};

/// m, the distance between two points seen from above.
float horizontal(const pf::Vec3& a, const pf::Vec3& b);
/// The two trajectories are the same, step for step and bit for bit.
void expectSameTrajectory(const std::vector<pf::Vec3>& first, const std::vector<pf::Vec3>& second);

class ShippedScene {
public:
    /// fieldId: product id of a shipped field; modelFolder: a folder below resources/models.
    ShippedScene(const std::string& fieldId, const std::string& modelFolder);

    /// The model was built and is ready to fly (the first frame has run).
    bool ready() const { return model_ != nullptr; }
    ModelControl& model() { return *model_; }
    Context& ctx() { return fixture_.context(); }
    pf::Engine& engine() { return fixture_.engine(); }
    float dt() const { return dt_; }

    void setSticks(const Sticks& sticks);
    /// Runs whole steps for seconds, calling each (if any) after every step.
    void run(float seconds, const std::function<void()>& each = {});
    /// Runs the script and returns the model's position after every step.
    std::vector<pf::Vec3> fly(const std::vector<StickStep>& script);

    /// The model has crashed: its crash flag is up.
    bool crashed() const { return model_ != nullptr && model_->modelCrashFlag != 0; }
    /// The reset after a crash, as a fresh play screen does it: the model and every part that came off it
    /// are removed and the context places the current model again on the same field; one frame starts it.
    /// The sticks stay where they were.
    void reset();

    pf::Vec3 position();
    pf::Vec3 velocity();
    /// m/s, the largest speed the model's body reports while it runs for seconds.
    float fastestSpeedOver(float seconds);
    /// m, the model's height above the ground under it, from its own ground probe.
    float groundDistance();
    /// degrees, the model's heading: the angle of its nose (+z) from world +z towards +x, -180..180.
    float heading();

private:
    StartupFixture fixture_;
    Controller* hub_ = nullptr;
    ModelControl* model_ = nullptr;
    float dt_ = 0;
    std::vector<pf::Handle<pf::Node>> scenery_;  ///< the roots before the model: context, hub and field
};

}  // namespace rcsim::test
