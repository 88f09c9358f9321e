/*
 * Maps each Hook value to the text that names it in log lines. The results are views of string
 * literals, so they stay valid for the whole run and nobody has to own or free them.
 */
#include "platform/scene/Hook.h"

namespace rcsim::platform {

std::string_view hookName(Hook hook) {
    switch (hook) {
        case Hook::Awake:
            return "awake";
        case Hook::Start:
            return "start";
        case Hook::Update:
            return "update";
        case Hook::FixedUpdate:
            return "fixedUpdate";
        case Hook::LateUpdate:
            return "lateUpdate";
        case Hook::PreCull:
            return "preCull";
        case Hook::Gui:
            return "gui";
        case Hook::Enable:
            return "onEnable";
        case Hook::Disable:
            return "onDisable";
        case Hook::Destroy:
            return "onDestroy";
        case Hook::ApplicationPause:
            return "onApplicationPause";
        case Hook::CollisionEnter:
            return "onCollisionEnter";
        case Hook::CollisionStay:
            return "onCollisionStay";
        case Hook::CollisionExit:
            return "onCollisionExit";
        case Hook::TriggerEnter:
            return "onTriggerEnter";
        case Hook::TriggerStay:
            return "onTriggerStay";
        case Hook::TriggerExit:
            return "onTriggerExit";
        // Message and Task read as plain descriptions rather than hook method names;
        // Node::deliverMessage, for instance, runs registered callables under Hook::Message.
        case Hook::Message:
            return "message handler";
        case Hook::Task:
            return "task";
        case Hook::PollInput:
            return "pollInput";
        case Hook::PhysicsStep:
            return "physicsStep";
        case Hook::Render:
            return "render";
        case Hook::EndOfFrame:
            return "endOfFrame";
        case Hook::NodeDestroyed:
            return "onNodeDestroyed";
    }
    // Reached only by a value outside the enumerators, such as a bad cast. With no default label
    // above, compilers can still warn when a new enumerator lacks a case.
    return "hook";
}

}  // namespace rcsim::platform
