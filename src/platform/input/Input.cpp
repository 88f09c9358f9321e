/*
 * Turns the events of the input sources into state that holds for one frame. Sources push events
 * into apply, which routes them by type to handlers that drop bad values before anything is
 * stored. Keys, mouse and merged pad buttons live in ButtonStates sets, while each pad also keeps
 * its own buttons and axes so that the merged view can be worked out again when one pad changes or
 * leaves. The named axes are stepped last and read that state back through this module's query
 * methods.
 */
#include "platform/input/Input.h"

#include "platform/input/DefaultAxes.h"
#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rcsim::platform {

namespace {

/// Touch source of the mouse's left button; SDL finger ids and script fingers never take it.
constexpr std::int64_t kMouseTouch = INT64_MIN;

// A NaN or infinity let through would stay in the stored positions until a later event replaced
// it.
bool finite(const Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

Input::Input(Engine& engine) : Input(engine, defaultAxes()) {}

// The ids are found in axes_, which is declared before them and therefore built first; moving the
// members would break this. A table without these names gives invalid ids, which read 0.
Input::Input(Engine& engine, std::vector<AxisSettings> axes)
    : EngineModule(engine),
      axes_(std::move(axes)),
      horizontal_(axes_.find("Horizontal")),
      vertical_(axes_.find("Vertical")) {}

Input::~Input() = default;

void Input::pollInput() {
    // Edges go before polling, or this frame's presses would be wiped; the axes come after it, or
    // they would lag one frame behind the buttons.
    beginFrame();
    for (const auto& source : sources_) source->poll(*this);
    axes_.update(engine().time().unscaledDeltaTime(), *this);
}

// Held buttons, the mouse position and pad axis values carry over, so a source has to send only
// changes.
void Input::beginFrame() {
    keys_.beginFrame();
    mouse_.beginFrame();
    padButtons_.beginFrame();
    typed_.clear();
    touches_.beginFrame();
}

void Input::addSource(std::unique_ptr<InputSource> source) {
    // A null source is dropped here, which lets the poll loop dereference each entry without a
    // check.
    if (source) sources_.push_back(std::move(source));
}

// --- events ----------------------------------------------------------------------------------

void Input::apply(const InputEvent& event) {
    using Type = InputEvent::Type;
    switch (event.type) {
        case Type::KeyDown:
        case Type::KeyUp:
            applyKey(event);
            break;
        case Type::Text:
            // Several text events in one frame join up: "a" and then "b" read as "ab".
            typed_ += event.text;
            break;
        case Type::MouseMove:
        case Type::MouseDown:
        case Type::MouseUp:
            applyMouse(event);
            break;
        case Type::TouchDown:
        case Type::TouchMove:
        case Type::TouchUp:
            applyTouch(event);
            break;
        case Type::PadConnected:
            connectPad(event);
            break;
        case Type::PadDisconnected:
            disconnectPad(event.source);
            break;
        case Type::PadAxisMoved:
        case Type::PadButtonDown:
        case Type::PadButtonUp:
        case Type::JoystickAxis:
            applyPad(event);
            break;
        case Type::Acceleration:
            // One bad component rejects the whole sample. The first good one sets the flag for
            // good, and acceleration() stops using the key axes.
            if (std::isfinite(event.acceleration.x) && std::isfinite(event.acceleration.y) &&
                std::isfinite(event.acceleration.z)) {
                acceleration_ = event.acceleration;
                hasAccelerometer_ = true;
            }
            break;
    }
}

void Input::applyKey(const InputEvent& event) {
    const int code = static_cast<int>(event.key);
    // ButtonStates asserts that its index is in range, so a bad code has to be stopped before
    // press or release.
    if (code <= 0 || code >= kKeyCodeCount) return;
    if (event.type == InputEvent::Type::KeyDown)
        keys_.press(keyIndex(event.key));
    else
        keys_.release(keyIndex(event.key));
}

void Input::applyMouse(const InputEvent& event) {
    if (!finite(event.position)) return;
    const bool moveOnly = event.type == InputEvent::Type::MouseMove;
    // The button number matters only for presses and releases; a bad one drops the event together
    // with its position.
    if (!moveOnly && (event.button < 0 || event.button >= kMouseButtonCount)) return;
    // Presses and releases also update the position, so a click without a preceding move is still
    // read at the right place.
    mousePosition_ = event.position;
    if (event.type == InputEvent::Type::MouseDown) {
        mouse_.press(mouseIndex(event.button));
        if (event.button == 0) touches_.down(kMouseTouch, event.position);
    } else if (event.type == InputEvent::Type::MouseUp) {
        mouse_.release(mouseIndex(event.button));
        if (event.button == 0) touches_.up(kMouseTouch, event.position);
    } else {
        touches_.move(kMouseTouch, event.position);
    }
}

void Input::applyTouch(const InputEvent& event) {
    // Refusing kMouseTouch keeps a finger event from moving or ending the touch that belongs to
    // the mouse.
    if (!finite(event.position) || event.source == kMouseTouch) return;
    if (event.type == InputEvent::Type::TouchDown)
        touches_.down(event.source, event.position);
    else if (event.type == InputEvent::Type::TouchMove)
        touches_.move(event.source, event.position);
    else
        touches_.up(event.source, event.position);
}

void Input::connectPad(const InputEvent& event) {
    // A repeated connect keeps the existing pad and its state. A second entry with the same id
    // would be out of reach, since findPad returns the first match.
    if (findPad(event.source) != nullptr) return;
    // The initialisers follow the field order of Pad. Growing the vector can move its elements, so
    // a Pad pointer must not be kept across a connect or disconnect.
    pads_.push_back(Pad{event.source, {}, {}, {}, event.mapped});
    padNames_.push_back(event.text);
    Log::info("Input: pad \"" + event.text + "\" connected");
}

void Input::disconnectPad(std::int64_t id) {
    Pad* pad = findPad(id);
    if (pad == nullptr) return;
    // Buttons are let go while the pad is still listed, so the merged state sees the releases and
    // reports them as edges. Erasing first would leave a button held with no pad to release it.
    for (std::size_t b = 0; b < kPadButtonCount; ++b)
        if (pad->held.test(b)) setPadButton(*pad, static_cast<PadButton>(b), false);
    // Taken before either erase, as the pointer is invalid afterwards and both vectors need the
    // same index.
    const auto index = static_cast<std::size_t>(pad - pads_.data());
    Log::info("Input: pad \"" + padNames_[index] + "\" disconnected");
    pads_.erase(pads_.begin() + static_cast<std::ptrdiff_t>(index));
    padNames_.erase(padNames_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Input::applyPad(const InputEvent& event) {
    Pad* pad = findPad(event.source);
    if (pad == nullptr || !std::isfinite(event.value)) return;
    using Type = InputEvent::Type;
    // An input of 1.2 is stored as 1. The read methods return stored values as they are and count
    // on this range.
    const float value = mathf::clamp(event.value, -1.0f, 1.0f);
    if (event.type == Type::PadAxisMoved) {
        const int axis = static_cast<int>(event.padAxis);
        if (axis >= 0 && axis < kPadAxisCount) pad->axes[static_cast<std::size_t>(axis)] = value;
    } else if (event.type == Type::JoystickAxis) {
        if (event.index >= 0 && event.index < kJoystickAxisCount)
            pad->raw[static_cast<std::size_t>(event.index)] = value;
    } else {
        const int button = static_cast<int>(event.padButton);
        if (button >= 0 && button < kPadButtonCount)
            setPadButton(*pad, event.padButton, event.type == Type::PadButtonDown);
    }
}

void Input::setPadButton(Pad& pad, PadButton button, bool held) {
    const auto index = static_cast<std::size_t>(button);
    if (pad.held.test(index) == held) return;
    // The pad's own bit changes first because heldOnAnyPad reads it; otherwise the releasing pad
    // would still count as holding. With two pads holding A, the first release leaves A held and
    // the second one releases it.
    pad.held.set(index, held);
    // The merged button changes only when the first pad presses it or the last one lets go.
    if (held)
        padButtons_.press(index);
    else if (!heldOnAnyPad(index))
        padButtons_.release(index);
}

Input::Pad* Input::findPad(std::int64_t id) {
    for (Pad& pad : pads_)
        if (pad.id == id) return &pad;
    return nullptr;
}

bool Input::heldOnAnyPad(std::size_t button) const {
    return std::any_of(pads_.begin(), pads_.end(), [button](const Pad& pad) { return pad.held.test(button); });
}

// --- reading ---------------------------------------------------------------------------------

bool Input::isHeld(const InputButton& button) const {
    // A negative code turns into a huge index, which ButtonStates answers with false, so no range
    // check is needed here.
    const auto code = static_cast<std::size_t>(button.code);
    switch (button.kind) {
        case InputButton::Kind::Key:
            return keys_.held(code);
        case InputButton::Kind::Mouse:
            return mouse_.held(code);
        case InputButton::Kind::Pad:
            return padButtons_.held(code);
        case InputButton::Kind::None:
            break;
    }
    return false;
}

bool Input::wentDown(const InputButton& button) const {
    const auto code = static_cast<std::size_t>(button.code);
    switch (button.kind) {
        case InputButton::Kind::Key:
            return keys_.wentDown(code);
        case InputButton::Kind::Mouse:
            return mouse_.wentDown(code);
        case InputButton::Kind::Pad:
            return padButtons_.wentDown(code);
        case InputButton::Kind::None:
            break;
    }
    return false;
}

bool Input::wentUp(const InputButton& button) const {
    const auto code = static_cast<std::size_t>(button.code);
    switch (button.kind) {
        case InputButton::Kind::Key:
            return keys_.wentUp(code);
        case InputButton::Kind::Mouse:
            return mouse_.wentUp(code);
        case InputButton::Kind::Pad:
            return padButtons_.wentUp(code);
        case InputButton::Kind::None:
            break;
    }
    return false;
}

float Input::padAxis(PadAxis axis) const {
    const int index = static_cast<int>(axis);
    if (index < 0 || index >= kPadAxisCount) return 0.0f;
    float furthest = 0.0f;
    for (const Pad& pad : pads_) {
        const float value = pad.axes[static_cast<std::size_t>(index)];
        // Compares magnitudes but keeps the sign: 0.3 and -0.7 give -0.7. On a tie such as 0.8 and
        // -0.8 the pad that connected earlier wins.
        if (std::fabs(value) > std::fabs(furthest)) furthest = value;
    }
    return furthest;
}

float Input::joystickAxis(int index) const {
    // The empty test must come first, since front() on an empty vector is undefined. When the
    // first pad leaves, the next one in connection order takes its place.
    if (pads_.empty() || index < 0 || index >= kJoystickAxisCount) return 0.0f;
    return pads_.front().raw[static_cast<std::size_t>(index)];
}

bool Input::mappedPadConnected() const {
    return std::any_of(pads_.begin(), pads_.end(), [](const Pad& pad) { return pad.mapped; });
}

Vec3 Input::acceleration() const {
    if (hasAccelerometer_) return acceleration_;
    return {axes_.value(horizontal_), axes_.value(vertical_), -1.0f};
}

int Input::screenWidth() const {
    return engine().screen().width;
}

int Input::screenHeight() const {
    return engine().screen().height;
}

float Input::screenDpi() const {
    return engine().screen().dpi;
}

AxisId Input::axisId(std::string_view name) const {
    const AxisId id = axes_.find(name);
    // The set is mutable so that this const look-up can remember what it reported; without it, a
    // by-name read each frame would log each frame.
    if (!id.valid() && !reportedUnknownAxes_.contains(name)) {
        reportedUnknownAxes_.emplace(name);
        Log::warning("Input: no axis named \"" + std::string(name) + "\"; it reads 0");
    }
    return id;
}

}  // namespace rcsim::platform
