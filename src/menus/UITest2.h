#pragma once
// Three pages of the retained-UI toolkit that open and close one another
// through their page flags: page 1 (a styled panel, text and the button
// "Menu1", which closes it), page 3 (a text and the button "Menu2", which
// closes it) and page 5 (the button "ButtonName3" labelled "Menu3", which
// opens all three). Pages 1 and 5 start open. The pages are built before the
// first frame and ticked in each GUI pass against their own flags.
//
// The buttons live on the builder's canvas, a root node of their own, so they
// reach the component through a handle: pressed after it is gone, they do
// nothing.

#include "platform/scene/Component.h"

#include <array>
#include <functional>
#include <memory>

namespace rcsim {

namespace pf = rcsim::platform;

class UIMenu;
class UIUtil;

class UITest2 : public pf::Component {
public:
    static constexpr int menuNum = 3;
    static constexpr const char* kPanelTemplate = "UIPrefabs/ReviewPanel1";

    UITest2();
    ~UITest2() override;
    std::unique_ptr<pf::Component> clone() const override;

    void start() override;
    void onGui() override;

    /// The page in slot i (0 to menuNum − 1: ids 1, 3 and 5), or null before set-up or without a UI.
    UIMenu* page(int i) const;

private:
    void createMenu1(UIMenu& p);
    void createMenu2(UIMenu& p);
    void createMenu3(UIMenu& p);
    /// The per-tick update of pages 1 and 3: the pages keep no state to refresh.
    void updateMenu(UIMenu& p);
    void destroyMenu(UIMenu& p);

    void menu1Pressed();
    void menu2Pressed();
    void menu3Pressed();
    /// A click handler that calls action on this component while it exists and is not being removed.
    std::function<void()> guarded(void (UITest2::*action)());

    std::unique_ptr<UIUtil> ui_;
    std::array<std::unique_ptr<UIMenu>, menuNum> mn_;
};

}  // namespace rcsim
