#pragma once
// Names of the hooks the loop calls on components and engine modules; used to
// log a failing hook once per object and hook.

#include <cstdint>
#include <string_view>

namespace rcsim::platform {

enum class Hook : std::uint8_t {
    // Component hooks.
    Awake,
    Start,
    Update,
    FixedUpdate,
    LateUpdate,
    PreCull,
    Gui,
    Enable,
    Disable,
    Destroy,
    ApplicationPause,
    CollisionEnter,
    CollisionStay,
    CollisionExit,
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    Message,
    Task,
    // Engine-module hooks (PreCull, Gui and EndOfFrame are shared with components).
    PollInput,
    PhysicsStep,
    Render,
    EndOfFrame,
    NodeDestroyed,
};

/// Stable name for log lines ("update", "fixedUpdate", ...).
std::string_view hookName(Hook hook);

/// One bit per hook, for the "already logged" masks.
constexpr std::uint32_t hookBit(Hook hook) {
    return std::uint32_t{1} << static_cast<unsigned>(hook);
}

}  // namespace rcsim::platform
