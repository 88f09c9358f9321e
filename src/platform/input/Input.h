#pragma once
// The input module (engine.addModule<Input>()): keys, mouse, touches, game pads, accelerometer, screen
// metrics and the named axes, as one frame sees them. In its pollInput hook (first thing in a frame) it
// clears last frame's edges, polls its sources in the order they were added (SDL, a script, a test),
// applies their events and steps the named axes by the frame's unscaled time. Everything read here stays
// the same for the whole frame, fixed steps included.
//
// Positions are pixels from the bottom-left of the screen. The mouse's left button is also a touch (the
// first one down gets finger id 0). Game pads: mapped axes and buttons merge over every pad connected (the
// axis pushed furthest, a button held on any pad); raw axes "X1".."X20" come from the first pad connected.

#include "platform/input/AxisTable.h"
#include "platform/input/ButtonStates.h"
#include "platform/input/InputButton.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputSource.h"
#include "platform/input/KeyCode.h"
#include "platform/input/PadAxis.h"
#include "platform/input/PadButton.h"
#include "platform/input/Touch.h"
#include "platform/input/TouchTracker.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scene/EngineModule.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class Input final : public EngineModule {
public:
    static constexpr int kJoystickAxisCount = 20;  ///< raw axes "X1".."X20"
    static constexpr int kMouseButtonCount = 5;    ///< left, right, middle, back, forward

    /// With the default axis table (defaultAxes()).
    explicit Input(Engine& engine);
    Input(Engine& engine, std::vector<AxisSettings> axes);
    ~Input() override;

    std::string_view name() const override { return "Input"; }
    void pollInput() override;

    // --- feeding ------------------------------------------------------------------------------
    void addSource(std::unique_ptr<InputSource> source);
    /// One event; sources call it from poll. Events naming an unknown pad or finger, a key, button or
    /// axis out of range, or a non-finite number are dropped.
    void apply(const InputEvent& event);

    // --- keys and text ------------------------------------------------------------------------
    bool getKey(KeyCode key) const { return keys_.held(keyIndex(key)); }
    bool getKeyDown(KeyCode key) const { return keys_.wentDown(keyIndex(key)); }  ///< pressed this frame
    bool getKeyUp(KeyCode key) const { return keys_.wentUp(keyIndex(key)); }      ///< released this frame
    /// Text typed this frame, UTF-8 (Backspace and Return come as keys, not here).
    const std::string& inputString() const { return typed_; }

    // --- mouse --------------------------------------------------------------------------------
    const Vec2& mousePosition() const { return mousePosition_; }  ///< pixels from the bottom-left
    bool getMouseButton(int button) const { return mouse_.held(mouseIndex(button)); }
    bool getMouseButtonDown(int button) const { return mouse_.wentDown(mouseIndex(button)); }
    bool getMouseButtonUp(int button) const { return mouse_.wentUp(mouseIndex(button)); }

    // --- any button (key, mouse or pad) -------------------------------------------------------
    bool isHeld(const InputButton& button) const;
    bool wentDown(const InputButton& button) const;
    bool wentUp(const InputButton& button) const;

    // --- touches ------------------------------------------------------------------------------
    /// This frame's touches in the order they began.
    std::span<const Touch> touches() const { return touches_.touches(); }
    int touchCount() const { return static_cast<int>(touches_.touches().size()); }

    // --- game pads ----------------------------------------------------------------------------
    /// Names of the connected pads and joysticks, in the order they connected.
    const std::vector<std::string>& joystickNames() const { return padNames_; }
    /// The mapped axis pushed furthest over every pad; 0 without a pad.
    float padAxis(PadAxis axis) const;
    /// Raw axis index (0 = "X1") of the first pad connected, -1..1; 0 without a pad or out of range.
    float joystickAxis(int index) const;
    /// True while a pad with a controller mapping (not a bare joystick) is connected.
    bool mappedPadConnected() const;

    // --- accelerometer ------------------------------------------------------------------------
    /// g, a device lying face up reads (0, 0, -1). Without a sensor a stand-in from the keys: x follows the
    /// "Horizontal" axis, y the "Vertical" axis, z is -1.
    Vec3 acceleration() const;
    /// True once a sensor reported.
    bool hasAccelerometer() const { return hasAccelerometer_; }

    // --- screen -------------------------------------------------------------------------------
    int screenWidth() const;   ///< pixels
    int screenHeight() const;  ///< pixels
    float screenDpi() const;   ///< dots per inch

    // --- named axes ---------------------------------------------------------------------------
    /// The id to read an axis with each frame or step; an unknown name gives an invalid id (reading 0)
    /// and one log line per name.
    AxisId axisId(std::string_view name) const;
    float getAxis(AxisId id) const { return axes_.value(id); }        ///< smoothed, -1..1 for keys
    float getAxisRaw(AxisId id) const { return axes_.rawValue(id); }  ///< keys -1, 0 or 1
    bool getButton(AxisId id) const { return axes_.buttonHeld(id); }
    bool getButtonDown(AxisId id) const { return axes_.buttonDown(id); }
    bool getButtonUp(AxisId id) const { return axes_.buttonUp(id); }
    /// By name: one look-up per call (fine per frame; keep an AxisId in per-step code).
    float getAxis(std::string_view name) const { return getAxis(axisId(name)); }
    float getAxisRaw(std::string_view name) const { return getAxisRaw(axisId(name)); }
    bool getButton(std::string_view name) const { return getButton(axisId(name)); }
    bool getButtonDown(std::string_view name) const { return getButtonDown(axisId(name)); }
    bool getButtonUp(std::string_view name) const { return getButtonUp(axisId(name)); }

private:
    struct Pad {
        std::int64_t id = 0;
        std::array<float, kPadAxisCount> axes{};
        std::array<float, kJoystickAxisCount> raw{};
        std::bitset<kPadButtonCount> held;
        bool mapped = true;
    };

    static std::size_t keyIndex(KeyCode key) { return static_cast<std::size_t>(key); }
    static std::size_t mouseIndex(int button) { return static_cast<std::size_t>(button); }

    void beginFrame();
    void applyKey(const InputEvent& event);
    void applyMouse(const InputEvent& event);
    void applyTouch(const InputEvent& event);
    void connectPad(const InputEvent& event);
    void disconnectPad(std::int64_t id);
    void applyPad(const InputEvent& event);
    void setPadButton(Pad& pad, PadButton button, bool held);
    Pad* findPad(std::int64_t id);
    bool heldOnAnyPad(std::size_t button) const;

    std::vector<std::unique_ptr<InputSource>> sources_;
    ButtonStates<kKeyCodeCount> keys_;
    ButtonStates<kMouseButtonCount> mouse_;
    ButtonStates<kPadButtonCount> padButtons_;  ///< merged over every pad
    std::string typed_;
    Vec2 mousePosition_;
    TouchTracker touches_;
    std::vector<Pad> pads_;              ///< in the order they connected
    std::vector<std::string> padNames_;  ///< parallel to pads_
    Vec3 acceleration_{0.0f, 0.0f, -1.0f};
    bool hasAccelerometer_ = false;
    AxisTable axes_;
    AxisId horizontal_;
    AxisId vertical_;
    mutable std::set<std::string, std::less<>> reportedUnknownAxes_;
};

}  // namespace rcsim::platform
