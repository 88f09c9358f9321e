#pragma once
// The main-menu screen: when the screen starts it builds the current field
// behind the interface and shows the titles of the current model and field;
// every frame it ticks the advertisement scheduler.

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <memory>

namespace rcsim::platform {
class Node;
}

namespace rcsim {

namespace pf = rcsim::platform;

class UIUtil;

class MainMenuTitles : public pf::Component {
public:
    MainMenuTitles();
    ~MainMenuTitles() override;
    /// A copy starts without interface of its own.
    std::unique_ptr<pf::Component> clone() const override;

    void start() override;
    void update() override;

    pf::Handle<pf::Node> modelTitle;  ///< the text with the model's title
    pf::Handle<pf::Node> fieldTitle;  ///< the text with the field's title

private:
    std::unique_ptr<UIUtil> ui_;
};

}  // namespace rcsim
