/*
 * Drives one menu page: each tick compares onFlag with the page's own id and opens, refreshes or
 * closes it, with state 0 for closed and 1 for open. The callbacks supply the content, and goList
 * holds the nodes that the name lookups, text setters and banner scaling walk through and that
 * closing destroys. The rect helpers place buttons in fractions, where 1 is the full width or
 * height.
 */
#include "core/UIMenu.h"

#include "core/AddManager.h"
#include "core/Context.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace rcsim {

namespace {

constexpr float kShrunkPivotX = 0.51f;  ///< pivot x marking a node shrunk under a banner
constexpr float kPlainPivotX = 0.5f;    ///< pivot x of every builder wrapper

void logFailure(std::string_view message) {
    pf::Log::error("UIMenu update Exeption ex=" + std::string(message));
}

/// Runs one callback, logging what it throws; false when it threw.
bool runCallback(const UIMenu::Callback& callback, UIMenu& page) {
    if (!callback) return true;
    try {
        callback(page);
        return true;
    } catch (const std::exception& error) {
        logFailure(error.what());
    } catch (...) {
        logFailure("unknown error");
    }
    return false;
}

void scaleAnchorsY(pf::RectTransform& rect, float factor) {
    const pf::Vec2 min = rect.anchorMin();
    const pf::Vec2 max = rect.anchorMax();
    rect.setAnchorMin({min.x, min.y * factor});
    rect.setAnchorMax({max.x, max.y * factor});
}

}  // namespace

UIMenu::UIMenu(int onValue, Callback c, Callback u, Callback d)
    : myid(onValue), createPtr(std::move(c)), updatePtr(std::move(u)), destroyPtr(std::move(d)) {}

void UIMenu::update(int f) {
    onFlag = f;
    update();
}

void UIMenu::update() {
    try {
        tick();
    } catch (const std::exception& error) {
        logFailure(error.what());
    } catch (...) {
        logFailure("unknown error");
    }
}

void UIMenu::tick() {
    const bool requested = myid == onFlag;
    // Opening takes a whole tick: banner scaling and the update callback first run on the
    // following one.
    if (requested && state == 0) {
        open();
    } else if (requested) {
        const Context* context = Context::getContext();
        if (context != nullptr && context->addMan != nullptr) scaleUIForBanner(*this, context->addMan->bannerShown);
        if (updatePtr) updatePtr(*this);
    } else if (state != 0) {
        close();
    }
}

void UIMenu::open() {
    // Set before the callback, so a create callback that throws still leaves the page open: the
    // next tick updates it instead of creating it again, and a later close removes what was built.
    state = 1;
    if (createPtr) createPtr(*this);
}

void UIMenu::close() {
    state = 0;
    // A failing destroy callback must not leave the page's elements on screen.
    runCallback(destroyPtr, *this);
    ht.clear();
    // The destroy callback has run by now, so it could still find these nodes by name. Handles
    // whose node is already gone are skipped.
    for (const pf::Handle<pf::Node>& handle : goList)
        if (pf::Node* node = handle.get()) node->engine().destroy(*node);
    goList.clear();
}

// The pivot records per node whether it is shrunk, so calling this every tick scales only once.
// With addScale 0.9, anchors 0.2 to 0.4 become 0.18 to 0.36 and pivot x 0.51; when the banner
// goes, dividing by 0.9 brings them back. Nodes with any other pivot x are left alone.
void UIMenu::scaleUIForBanner(UIMenu& uim, float showAdds) {
    for (const pf::Handle<pf::Node>& handle : uim.goList) {
        pf::Node* node = handle.get();
        if (node == nullptr) continue;
        auto* rect = node->getComponentInChildren<pf::RectTransform>(true);
        if (rect == nullptr) continue;
        const float pivotX = rect->pivot().x;
        // The exact comparison relies on the pivot being stored just as written, from the same two
        // constants.
        if (showAdds == 1 && pivotX == kPlainPivotX) {
            scaleAnchorsY(*rect, uim.addScale);
            rect->setPivot({kShrunkPivotX, 0.5f});
        } else if (showAdds == 0 && pivotX == kShrunkPivotX && uim.addScale != 0) {
            scaleAnchorsY(*rect, 1.0f / uim.addScale);
            rect->setPivot({kPlainPivotX, 0.5f});
        }
    }
}

// Returns the first live node of that name, or null, which callers must check.
pf::Node* UIMenu::getObject(std::string_view name) const {
    for (const pf::Handle<pf::Node>& handle : goList)
        if (pf::Node* node = handle.get(); node != nullptr && node->name() == name) return node;
    return nullptr;
}

pf::Text* UIMenu::getTextObject(std::string_view name) const {
    pf::Node* node = getObject(name);
    return node != nullptr ? node->getComponentInChildren<pf::Text>(true) : nullptr;
}

pf::Button* UIMenu::getButtonObject(std::string_view name) const {
    pf::Node* node = getObject(name);
    return node != nullptr ? node->getComponentInChildren<pf::Button>(true) : nullptr;
}

// Unlike getObject, this goes on after a match, so several nodes sharing a name all change; an
// unknown name does nothing.
template <class F>
void UIMenu::forEachNamed(std::string_view name, F&& apply) const {
    for (const pf::Handle<pf::Node>& handle : goList) {
        pf::Node* node = handle.get();
        if (node == nullptr || node->name() != name) continue;
        if (auto* text = node->getComponentInChildren<pf::Text>(true)) apply(*text);
    }
}

void UIMenu::setTText(std::string_view tname, std::string_view btext) {
    forEachNamed(tname, [&](pf::Text& text) { text.setText(std::string(btext)); });
}

void UIMenu::setBText(std::string_view bname, std::string_view btext) {
    forEachNamed(bname, [&](pf::Text& text) { text.setText(std::string(btext)); });
}

void UIMenu::setBColor(std::string_view bname, const pf::Color& cl) {
    forEachNamed(bname, [&](pf::Text& text) { text.setColor(cl); });
}

// bInd counts from 1, and lower values count as 1. With both margins 0.1, width 0.2 and three
// buttons, the gap is (0.8 - 0.6) / 2 = 0.1 and x is 0.1, 0.4 and 0.7. A single button is centred
// between the margins, which also avoids dividing by n - 1 = 0.
pf::Rect UIMenu::getHorSpaced(int bInd, int totNum) const {
    const float i = static_cast<float>(std::max(bInd, 1) - 1);
    float x = lMargin + (1 - lMargin - rMargin - bXSize) / 2;
    if (totNum > 1) {
        const float n = static_cast<float>(totNum);
        const float gap = (1 - lMargin - rMargin - n * bXSize) / (n - 1);
        x = lMargin + i * (bXSize + gap);
    }
    return {x, topMargin, bXSize, bYSize};
}

pf::Rect UIMenu::getVerSpaced(int bInd, int totNum) const {
    const float i = static_cast<float>(std::max(bInd, 1) - 1);
    float y = topMargin + (1 - topMargin - botMargin - bYSize) / 2;
    if (totNum > 1) {
        const float n = static_cast<float>(totNum);
        // Turns negative when the buttons need more than the space between the margins, and they
        // then overlap.
        const float gap = (1 - topMargin - botMargin - n * bYSize) / (n - 1);
        y = topMargin + i * (bYSize + gap);
    }
    return {(1 - bXSize) / 2, y, bXSize, bYSize};
}

// Stacks downwards at a fixed pitch without knowing the total, so a long column can run past the
// bottom margin. A pos other than 0 or 1 leaves x at 0.
pf::Rect UIMenu::getVRect(int bInd, int pos) const {
    const float i = static_cast<float>(std::max(bInd, 1) - 1);
    float x = 0;
    if (pos == 0) x = lMargin;
    if (pos == 1) x = 1 - rMargin - vbXSize;
    return {x, topMargin + i * (vbYSize + vbSpace), vbXSize, vbYSize};
}

pf::Rect UIMenu::getHRect(int bInd, int pos) const {
    const float n = static_cast<float>(std::max(bInd, 1));
    const float i = n - 1;
    float x = 0;
    if (pos == 0) x = lMargin + i * (hbXSize + hbSpace);
    // Counts from the right edge: with rMargin 0.05, width 0.2 and space 0.05, button 1 starts at
    // 0.75 and button 2 to its left at 0.5.
    if (pos == 1) x = 1 - rMargin - n * hbXSize - i * hbSpace;
    return {x, 1 - botMargin - hbYSize, hbXSize, hbYSize};
}

}  // namespace rcsim
