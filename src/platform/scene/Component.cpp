/*
 * Forwards a component's requests to its engine, which holds the running state, the tasks and the
 * message ids. Before attachment node_ is null: setEnabled() then just stores the flag, and the
 * task calls do nothing.
 */
#include "platform/scene/Component.h"

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace rcsim::platform {

Node& Component::node() const {
    RCSIM_ASSERT(node_ != nullptr);
    return *node_;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (node_ != nullptr) engine().updateRunning(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && node_ != nullptr && node_->activeInHierarchy();
}

TaskId Component::startTask(Task task) {
    // The engine stops a component's tasks during removal, so no new one is accepted from then on.
    if (node_ == nullptr || removing_) {
        Log::warning("startTask: the component is not attached or is being removed; task not started");
        return {};
    }
    return engine().tasks().start(*this, std::move(task));
}

bool Component::stopTask(TaskId id) {
    return node_ != nullptr && engine().tasks().stop(id);
}

void Component::stopAllTasks() {
    if (node_ != nullptr) engine().tasks().stopAll(*this);
}

// Needs an attached component, since the id comes from the engine.
void Component::registerMessage(std::string_view name, MessageHandler handler) {
    const MessageId id = engine().messageId(name);
    for (auto& [registered, existing] : messageHandlers_) {
        if (registered == id) {
            existing = std::move(handler);
            return;
        }
    }
    messageHandlers_.emplace_back(id, std::move(handler));
}

}  // namespace rcsim::platform
