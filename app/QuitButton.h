#pragma once
// Quits the app when the Button on the same node is clicked.

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"

namespace rcsim::app {

namespace pf = rcsim::platform;

class QuitButton : public pf::Cloneable<QuitButton> {
public:
    void start() override {
        if (auto* button = node().getComponent<pf::Button>())
            button->onClick().addListener([this] { engine().requestQuit(); });
    }
};

}  // namespace rcsim::app
