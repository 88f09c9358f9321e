/*
 * Turns the actions of a user into input events and finds the places to aim them at. Lookups bring
 * the layout up to date, then scan the selectables in draw order and keep the last match, which is
 * the topmost. Touches and keys become short scripts that play() adds as new input sources, while
 * typed text goes through one TypedText source that the constructor installs. Events act when a
 * frame runs: taps, press() and type() run frames themselves, keyDown() and keyUp() leave that to
 * the caller.
 */
#include "menus/ScreenUser.h"

#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputSource.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputUiSource.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace rcsim::test {

/// Hands the text typed for the next frame to the input module.
class TypedText : public pf::InputSource {
public:
    std::string_view name() const override { return "typed text"; }
    void poll(pf::Input& input) override {
        if (!next.empty()) input.apply(pf::InputEvent::typed(std::move(next)));
        // A moved-from string has unspecified content, so it is cleared explicitly; otherwise a
        // text could go in again on the next poll.
        next.clear();
    }
    std::string next;
};

namespace {

pf::Input& inputOf(pf::Engine& engine) {
    pf::Input* input = engine.module<pf::Input>();
    if (input == nullptr) throw std::runtime_error("the screen user needs the Input module");
    return *input;
}

pf::UiSystem& uiOf(pf::Engine& engine) {
    pf::UiSystem* ui = engine.module<pf::UiSystem>();
    if (ui == nullptr) throw std::runtime_error("the screen user needs the UiSystem module");
    // Laying out here gives the callers rects that include changes made since the last frame.
    ui->updateLayout();
    return *ui;
}

std::string whole(float pixels) {
    return std::to_string(std::lround(pixels));
}

}  // namespace

ScreenUser::ScreenUser(pf::Engine& engine) : engine_(engine), input_(inputOf(engine)) {
    auto typed = std::make_unique<TypedText>();
    // The plain pointer is taken before ownership moves to the input module, and is valid for as
    // long as that module keeps the source.
    typed_ = typed.get();
    input_.addSource(std::move(typed));
    uiOf(engine).setInputSource(std::make_unique<pf::InputUiSource>(input_));
}

pf::Button* ScreenUser::button(std::string_view label) {
    pf::Button* found = nullptr;
    for (const pf::UiSystem::LaidOutSelectable& entry : uiOf(engine_).selectables()) {
        auto* b = dynamic_cast<pf::Button*>(entry.selectable.get());
        if (b != nullptr && b->label() != nullptr && b->label()->text() == label) found = b;
    }
    return found;
}

std::string ScreenUser::buttonsShown() {
    std::string shown;
    for (const pf::UiSystem::LaidOutSelectable& entry : uiOf(engine_).selectables()) {
        const auto* b = dynamic_cast<const pf::Button*>(entry.selectable.get());
        if (b == nullptr || b->label() == nullptr) continue;
        shown += (shown.empty() ? "" : " | ") + b->label()->text();
    }
    return shown;
}

std::optional<pf::Rect> ScreenUser::buttonRect(std::string_view label) {
    pf::Button* wanted = button(label);
    for (const pf::UiSystem::LaidOutSelectable& entry : uiOf(engine_).selectables())
        if (wanted != nullptr && entry.selectable.get() == wanted) return entry.screenRect;
    return std::nullopt;
}

std::optional<pf::Rect> ScreenUser::control(std::string_view name) {
    std::optional<pf::Rect> found;
    for (const pf::UiSystem::LaidOutSelectable& entry : uiOf(engine_).selectables()) {
        const pf::Selectable* s = entry.selectable.get();
        if (s == nullptr) continue;
        // Walks up from the control to the root, so name may be that of a container; the last
        // control drawn below it wins.
        for (const pf::Node* node = &s->node(); node != nullptr; node = node->parent())
            if (node->name() == name) found = entry.screenRect;
    }
    return found;
}

bool ScreenUser::tap(std::string_view label) {
    const std::optional<pf::Rect> rect = buttonRect(label);
    if (!rect) {
        ADD_FAILURE() << "no button \"" << label << "\" on the screen, which shows: " << buttonsShown();
        return false;
    }
    tapAt(rect->center());
    return true;
}

bool ScreenUser::tapControl(std::string_view name, float across) {
    const std::optional<pf::Rect> rect = control(name);
    if (!rect) {
        ADD_FAILURE() << "no control \"" << name << "\" on the screen";
        return false;
    }
    // With x 100, width 200 and across 0.25 the touch lands at x 150. The fraction is not clamped.
    tapAt({rect->x + rect->width * across, rect->center().y});
    return true;
}

void ScreenUser::tapAt(const pf::Vec2& point) {
    const std::string at = whole(point.x) + " " + whole(point.y);
    // The point (399.6, 300) becomes "0 touch 0 down 400 300" and "1 touch 0 up 400 300": down in
    // the first frame, up in the second, and a third to react.
    play("0 touch 0 down " + at + "\n1 touch 0 up " + at + "\n");
    frames(3);
}

void ScreenUser::keyDown(pf::KeyCode key) {
    play("0 key down " + std::string(pf::keyCodeName(key)) + "\n");
}

void ScreenUser::keyUp(pf::KeyCode key) {
    play("0 key up " + std::string(pf::keyCodeName(key)) + "\n");
}

void ScreenUser::press(pf::KeyCode key) {
    keyDown(key);
    frames(1);
    keyUp(key);
    frames(1);
}

void ScreenUser::type(std::string text) {
    typed_->next = std::move(text);
    frames(1);
}

void ScreenUser::frames(int count) {
    for (int i = 0; i < count; ++i) engine_.runFrame();
}

bool ScreenUser::runUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        engine_.runFrame();
    }
    // Checked once more after the last frame, so a condition met by that frame still counts, and a
    // limit of 0 tests without running any.
    return done();
}

void ScreenUser::play(const std::string& script) {
    auto source = std::make_unique<pf::ScriptedInput>(pf::ScriptedInput::parse(script, "screen user"));
    EXPECT_TRUE(source->errors().empty()) << script;
    input_.addSource(std::move(source));
}

}  // namespace rcsim::test
