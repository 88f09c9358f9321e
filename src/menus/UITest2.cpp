/*
 * Runs three small UI pages whose buttons show and hide them by writing page flags. start()
 * creates the UI builder and the pages, and onGui() ticks the pages, which call back into the
 * createMenu methods to fill themselves. The press handlers change flags and log, so the opening
 * and closing is left to the page ticks. If the builder fails to start, no page exists and the GUI
 * pass does nothing.
 */
#include "menus/UITest2.h"

#include "core/UIMenu.h"
#include "core/UIStyle.h"
#include "core/UIUtil.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <cstddef>
#include <functional>

namespace rcsim {

namespace {

constexpr int kPage1 = 0;  ///< slot of page id 1
constexpr int kPage3 = 1;  ///< slot of page id 3
constexpr int kPage5 = 2;  ///< slot of page id 5

/// Keeps a built element in the page's list, so that closing the page removes it.
void keep(UIMenu& p, pf::Node* node) {
    if (node != nullptr) p.goList.push_back(node->handle());
}

}  // namespace

UITest2::UITest2() = default;
// Defined here, where UIMenu and UIUtil are complete types; the header only declares them, and the
// unique_ptr members need the full types to delete their objects.
UITest2::~UITest2() = default;

std::unique_ptr<pf::Component> UITest2::clone() const {
    // The copy starts empty and builds its own pages in start(). The existing pages could not be
    // shared, as their callbacks hold this component's address.
    return std::make_unique<UITest2>();
}

UIMenu* UITest2::page(int i) const {
    if (i < 0 || i >= menuNum) return nullptr;
    return mn_[static_cast<std::size_t>(i)].get();
}

void UITest2::start() {
    ui_ = std::make_unique<UIUtil>(engine());
    if (const float state = ui_->CreateUI(); state > 0) {
        pf::Log::error("Unable to init UI - state=" + pf::TextNumbers::format(state));
        // Dropping the builder is what switches the component off: onGui() tests it, and the page
        // slots stay null, so page() returns null as well.
        ui_.reset();
        return;
    }
    // The pages belong to this component and only its GUI pass ticks them, so their callbacks may hold `this`.
    const auto bind = [this](void (UITest2::*callback)(UIMenu&)) -> UIMenu::Callback {
        return [this, callback](UIMenu& p) { (this->*callback)(p); };
    };
    mn_[kPage1] = std::make_unique<UIMenu>(1, bind(&UITest2::createMenu1), bind(&UITest2::updateMenu),
                                           bind(&UITest2::destroyMenu));
    mn_[kPage3] = std::make_unique<UIMenu>(3, bind(&UITest2::createMenu2), bind(&UITest2::updateMenu),
                                           bind(&UITest2::destroyMenu));
    // Page 5 has no update or destroy callback, so closing it would not write the log line that
    // destroyMenu() writes for the other two.
    mn_[kPage5] = std::make_unique<UIMenu>(5, bind(&UITest2::createMenu3), nullptr, nullptr);
    mn_[kPage1]->onFlag = 1;
    mn_[kPage3]->onFlag = 0;
    mn_[kPage5]->onFlag = 5;
}

void UITest2::onGui() {
    if (!ui_) return;
    for (const std::unique_ptr<UIMenu>& p : mn_)
        if (p) p->update();
}

void UITest2::createMenu1(UIMenu& p) {
    UIStyle style(engine());
    // Missing templates are logged and the page is still built with whatever the style holds.
    if (style.state > 0)
        pf::Log::error("UITest2: " + pf::TextNumbers::format(style.state) + " style templates missing");
    // The style is a local object changed before the calls that take its address; the panel is
    // built without it, from its own template.
    style.textColor = pf::Color::yellow();
    style.buttonTextColor = pf::Color::blue();
    style.buttonImageColor = pf::Color(1, 0, 0, 0.5f);
    style.spriteColor = pf::Color(0, 1, 0, 0.2f);
    keep(p, ui_->CreatePanel(0.2f, 0.2f, 0.6f, 0.6f, "panel1", kPanelTemplate));
    keep(p, ui_->CreateText(0.2f, 0, 0.6f, 0.4f, "text1", "Testing New UI 1", &style));
    keep(p, ui_->CreateButton(0, 0, 0.2f, 0.1f, "Menu1", "Menu1", &style, guarded(&UITest2::menu1Pressed)));
}

void UITest2::createMenu2(UIMenu& p) {
    keep(p, ui_->CreateText(0.4f, 0.2f, 0.2f, 0.1f, "text1", "Testing New UI 2"));
    keep(p, ui_->CreateButton(0.4f, 0.45f, 0.2f, 0.1f, "Menu2", "Menu2", guarded(&UITest2::menu2Pressed)));
}

void UITest2::createMenu3(UIMenu& p) {
    keep(p, ui_->CreateButton(0.8f, 0.9f, 0.2f, 0.1f, "ButtonName3", "Menu3", guarded(&UITest2::menu3Pressed)));
}

void UITest2::updateMenu(UIMenu& /*p*/) {}

void UITest2::destroyMenu(UIMenu& /*p*/) {
    pf::Log::info("User level destroy menu called");
}

void UITest2::menu1Pressed() {
    pf::Log::info(node().name() + "Menu1 button pressed");
    // The handler runs from a button that belongs to the page, so it writes the flag and leaves
    // the removal of the elements to the page.
    mn_[kPage1]->onFlag = 0;
}

void UITest2::menu2Pressed() {
    pf::Log::info(node().name() + "Menu2 button pressed");
    mn_[kPage3]->onFlag = 0;
}

void UITest2::menu3Pressed() {
    pf::Log::info(node().name() + "Menu3 button pressed");
    mn_[kPage1]->onFlag = 1;
    mn_[kPage3]->onFlag = 3;
    // The flag of the page that holds this button is written again, so that page stays open.
    mn_[kPage5]->onFlag = 5;
}

std::function<void()> UITest2::guarded(void (UITest2::*action)()) {
    return [self = handle<UITest2>(), action] {
        UITest2* owner = self.get();
        if (owner != nullptr && !owner->isDestroying()) (owner->*action)();
    };
}

}  // namespace rcsim
