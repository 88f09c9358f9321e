#pragma once
// The shipped physics material of the small sphere a gear leg or a wheel part puts around its wheel, so
// the hub never sinks into the ground when the suspension bottoms out.

namespace rcsim {

namespace platform {
class Engine;
class SphereCollider;
}  // namespace platform

inline constexpr const char* kWheelSphereMaterial = "Common/Materials/WheelColMat";

/// Gives sphere the wheel material from the engine's resources; without it logs the failure line and the
/// sphere keeps its default material.
void applyWheelSphereMaterial(platform::Engine& engine, platform::SphereCollider& sphere);

}  // namespace rcsim
