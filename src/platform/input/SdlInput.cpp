/*
 * Turns SDL's event queue into the input module's own events. Each poll pumps SDL, takes input
 * events off the queue in batches and passes them one by one to Devices::translate, which picks
 * the keyboard, mouse, finger, pad or sensor handling; this converts units and ids and calls
 * Input::apply. Devices also owns the opened pads and accelerometers: the constructor starts the
 * subsystems, loads user mappings and opens sensors, while pads open and close as their events
 * arrive. Mouse and finger positions need a window, because its size turns SDL's top-left origin
 * into a bottom-left one.
 */
#include "platform/input/SdlInput.h"

#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/input/SdlKeyMap.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/MathUtil.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace rcsim::platform {

namespace {

// Used for both starting and quitting, so the two stay paired. The game controller flag brings in
// SDL's joystick subsystem too.
constexpr Uint32 kPadSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;
constexpr float kAxisScale = 1.0f / 32767.0f;  ///< SDL axis units to -1..1
// Size of the buffer for one read, not a limit on events per frame.
constexpr int kPeekBatch = 64;

// These counts back the plain casts from SDL's axis and button numbers to ours. They do not notice
// two entries in a different order. SDL's buttons after the d-pad have no PadButton, so the second
// check stops at DPAD_RIGHT.
static_assert(SDL_CONTROLLER_AXIS_MAX == kPadAxisCount, "pad axes follow SDL's order");
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1 == kPadButtonCount, "pad buttons follow SDL's order");

float axisValue(Sint16 raw) {
    // Sint16 reaches one step further down than up: -32768 would give about -1.00003, so the clamp
    // keeps the range at -1..1.
    return mathf::clamp(static_cast<float>(raw) * kAxisScale, -1.0f, 1.0f);
}

/// SDL's mouse button numbers (1 left, 2 middle, 3 right, 4, 5) to ours (0 left, 1 right, 2 middle, 3, 4).
int mouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            // Marks a button without a number of ours; translateMouse drops the event.
            return -1;
    }
}

// Falls back to the window under the mouse, then the one with keyboard focus, when the id names no
// window. The result can still be null.
SDL_Window* windowOf(Uint32 windowId) {
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) return window;
    if (SDL_Window* window = SDL_GetMouseFocus()) return window;
    return SDL_GetKeyboardFocus();
}

struct WindowPixels {
    int width = 0;       ///< pixels
    int height = 0;      ///< pixels
    float scale = 1.0f;  ///< pixels per window point
};

std::optional<WindowPixels> pixelsOf(Uint32 windowId) {
    SDL_Window* window = windowOf(windowId);
    if (window == nullptr) return std::nullopt;
    int points = 0, pointsHigh = 0;
    WindowPixels pixels;
    SDL_GetWindowSize(window, &points, &pointsHigh);
    SDL_GetWindowSizeInPixels(window, &pixels.width, &pixels.height);
    // Zero points would divide by zero in the scale, and a position in a window without pixels
    // means nothing.
    if (points <= 0 || pixels.width <= 0 || pixels.height <= 0) return std::nullopt;
    // Taken from the width and used for both directions: 1600 pixels over 800 points gives 2.
    pixels.scale = static_cast<float>(pixels.width) / static_cast<float>(points);
    return pixels;
}

/// A window point (top-left origin) as pixels from the bottom-left.
std::optional<Vec2> fromPoint(Uint32 windowId, int x, int y) {
    const std::optional<WindowPixels> pixels = pixelsOf(windowId);
    if (!pixels) return std::nullopt;
    // The last pixel row is height - 1, so the y axis flips around that. At scale 2 in a window
    // 1200 pixels high, point (10, 100) becomes (20, 1199 - 200) = (20, 999).
    return Vec2(static_cast<float>(x) * pixels->scale,
                static_cast<float>(pixels->height - 1) - static_cast<float>(y) * pixels->scale);
}

/// A finger position (0..1 of the window, top-left origin) as pixels from the bottom-left.
std::optional<Vec2> fromNormalized(Uint32 windowId, float x, float y) {
    const std::optional<WindowPixels> pixels = pixelsOf(windowId);
    if (!pixels) return std::nullopt;
    // Finger positions are fractions of the window, so they need its pixel size but not the scale:
    // (0.25, 0.25) in 1600 x 1200 becomes (400, 900).
    return Vec2(x * static_cast<float>(pixels->width), (1.0f - y) * static_cast<float>(pixels->height));
}

// Puts the device in the upper half and the finger in the lower: device 1, finger 3 gives 2^32 +
// 3. The shift is done unsigned so that a large or negative device id is well defined.
std::int64_t fingerSource(SDL_TouchID device, SDL_FingerID finger) {
    // Fingers of different touch devices stay apart; finger ids are small in practice.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(device) << 32) ^ static_cast<std::uint64_t>(finger));
}

// Typed text and key presses are separate events, so one keystroke can produce both. Keys without
// a KeyCode are dropped, and so are the repeated downs SDL sends while a key is held, which would
// otherwise look like new presses.
void translateKeyboard(const SDL_Event& event, Input& input) {
    if (event.type == SDL_TEXTINPUT) {
        input.apply(InputEvent::typed(event.text.text));
        return;
    }
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    const KeyCode key = keyCodeFromSdl(event.key.keysym.sym);
    if (key == KeyCode::None) return;
    if (event.type == SDL_KEYUP)
        input.apply(InputEvent::keyUp(key));
    else if (event.key.repeat == 0)
        input.apply(InputEvent::keyDown(key));
}

// Expects a motion or button event; whatever is not a motion is read as a button.
void translateMouse(const SDL_Event& event, Input& input) {
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which == SDL_TOUCH_MOUSEID) return;  // touches come as fingers
        if (auto position = fromPoint(event.motion.windowID, event.motion.x, event.motion.y))
            input.apply(InputEvent::mouseMove(*position));
        return;
    }
    // The clicks SDL makes up from a touch are dropped like its motion, or a tap would count both
    // as a finger and as a mouse button.
    if (event.button.which == SDL_TOUCH_MOUSEID) return;
    const int button = mouseButton(event.button.button);
    const auto position = fromPoint(event.button.windowID, event.button.x, event.button.y);
    if (button < 0 || !position) return;
    if (event.type == SDL_MOUSEBUTTONDOWN)
        input.apply(InputEvent::mouseDown(button, *position));
    else
        input.apply(InputEvent::mouseUp(button, *position));
}

void translateFinger(const SDL_Event& event, Input& input) {
    const SDL_TouchFingerEvent& finger = event.tfinger;
    if (finger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse is a touch of its own already
    const auto position = fromNormalized(finger.windowID, finger.x, finger.y);
    // Without a window there is no size to scale by, so the event is dropped.
    if (!position) return;
    const std::int64_t source = fingerSource(finger.touchId, finger.fingerId);
    if (event.type == SDL_FINGERDOWN)
        input.apply(InputEvent::touchDown(source, *position));
    else if (event.type == SDL_FINGERMOTION)
        input.apply(InputEvent::touchMove(source, *position));
    else
        input.apply(InputEvent::touchUp(source, *position));
}

}  // namespace

// Owns the SDL handles and the state that translation needs between events. Pads are known by
// SDL's instance id, which stays the same while the device is connected, unlike its device index.
struct SdlInput::Devices {
    struct Pad {
        SDL_JoystickID id = -1;
        SDL_GameController* controller = nullptr;  ///< null for a joystick SDL has no mapping for
        SDL_Joystick* joystick = nullptr;          ///< the controller's own when it has one
    };

    // Set once the subsystems have started; the destructor quits them only then, since SDL counts
    // starts and quits.
    bool padsStarted = false;
    std::vector<Pad> pads;
    std::vector<SDL_Sensor*> accelerometers;

    // Handles are closed before the subsystems they belong to are quit.
    ~Devices() {
        for (const Pad& pad : pads) close(pad);
        for (SDL_Sensor* sensor : accelerometers) SDL_SensorClose(sensor);
        if (padsStarted) SDL_QuitSubSystem(kPadSubsystems);
    }

    // A controller owns its joystick, so closing the controller releases both. Closing
    // pad.joystick as well would release it twice.
    static void close(const Pad& pad) {
        if (pad.controller != nullptr)
            SDL_GameControllerClose(pad.controller);
        else
            SDL_JoystickClose(pad.joystick);
    }

    void loadUserMappings() {
        const std::filesystem::path file = SdlInput::userMappingFile();
        std::error_code error;
        // Having no mapping file is normal and stays silent. The error_code overload keeps a
        // failed file check from throwing, and such a file counts as absent.
        if (file.empty() || !std::filesystem::is_regular_file(file, error)) return;
        const int added = SDL_GameControllerAddMappingsFromFile(file.string().c_str());
        if (added < 0)
            Log::warning("SdlInput: controller mappings in " + file.string() + " not read: " + SDL_GetError());
        else
            Log::info("SdlInput: " + TextNumbers::format(added) + " controller mappings from " + file.string());
    }

    // Sensors are listed once, at construction; a sensor that fails to open is left out.
    void openAccelerometers() {
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
            if (SDL_Sensor* sensor = SDL_SensorOpen(i)) accelerometers.push_back(sensor);
        }
    }

    // Sensor events carry an instance id, not the index used for opening, so the open handles are
    // compared by that id.
    bool isAccelerometer(SDL_SensorID id) const {
        for (SDL_Sensor* sensor : accelerometers)
            if (SDL_SensorGetInstanceID(sensor) == id) return true;
        return false;
    }

    Pad* find(SDL_JoystickID id) {
        for (Pad& pad : pads)
            if (pad.id == id) return &pad;
        return nullptr;
    }

    // Opens a device as a controller if SDL has a mapping for it, otherwise as a bare joystick,
    // then announces it and its resting axes.
    void open(int deviceIndex, Input& input) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        // A negative id means the index no longer names a device. A device that is already open is
        // not opened or announced again.
        if (id < 0 || find(id) != nullptr) return;
        Pad pad;
        pad.id = id;
        if (SDL_IsGameController(deviceIndex)) {
            pad.controller = SDL_GameControllerOpen(deviceIndex);
            if (pad.controller != nullptr) pad.joystick = SDL_GameControllerGetJoystick(pad.controller);
        } else {
            pad.joystick = SDL_JoystickOpen(deviceIndex);
        }
        // Covers a failed open of either kind, as joystick stays null in both.
        if (pad.joystick == nullptr) {
            Log::warning(std::string("SdlInput: pad not opened: ") + SDL_GetError());
            if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
            return;
        }
        pads.push_back(pad);
        const char* name =
            pad.controller != nullptr ? SDL_GameControllerName(pad.controller) : SDL_JoystickName(pad.joystick);
        // The connection goes out before the resting values, so the input module hears of the pad
        // before its axes. The last argument tells a mapped controller from a bare joystick.
        input.apply(InputEvent::padConnected(id, name != nullptr ? name : "", pad.controller != nullptr));
        reportResting(pad, input);
    }

    /// SDL reports axes only when they move; a trigger or throttle may rest away from 0.
    static void reportResting(const Pad& pad, Input& input) {
        // Limits the raw axes to those the input module has. If SDL reports an error as a negative
        // count, the loop does not run.
        const int axes = std::min(SDL_JoystickNumAxes(pad.joystick), Input::kJoystickAxisCount);
        for (int axis = 0; axis < axes; ++axis)
            input.apply(InputEvent::joystickAxis(pad.id, axis, axisValue(SDL_JoystickGetAxis(pad.joystick, axis))));
        // A mapped pad reports its raw axes above and its mapped axes below; a bare joystick has
        // just the raw ones.
        if (pad.controller == nullptr) return;
        for (int axis = 0; axis < kPadAxisCount; ++axis) {
            const Sint16 raw = SDL_GameControllerGetAxis(pad.controller, static_cast<SDL_GameControllerAxis>(axis));
            input.apply(InputEvent::padAxisMoved(pad.id, static_cast<PadAxis>(axis), axisValue(raw)));
        }
    }

    /// Wheel, gestures and raw joystick buttons are not used.
    void translate(const SDL_Event& event, Input& input) {
        switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_TEXTINPUT:
                translateKeyboard(event, input);
                break;
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                translateMouse(event, input);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                translateFinger(event, input);
                break;
            case SDL_JOYDEVICEADDED:
                // For an added device, which is a device index; for a removed one it is the
                // instance id. That is why open and remove take different numbers.
                open(event.jdevice.which, input);
                break;
            case SDL_JOYDEVICEREMOVED:
                remove(event.jdevice.which, input);
                break;
            case SDL_JOYAXISMOTION:
                input.apply(
                    InputEvent::joystickAxis(event.jaxis.which, event.jaxis.axis, axisValue(event.jaxis.value)));
                break;
            case SDL_CONTROLLERAXISMOTION:
                // Keeps the cast within PadAxis.
                if (event.caxis.axis < kPadAxisCount)
                    input.apply(InputEvent::padAxisMoved(event.caxis.which, static_cast<PadAxis>(event.caxis.axis),
                                                         axisValue(event.caxis.value)));
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                translateButton(event.cbutton, input);
                break;
            case SDL_SENSORUPDATE:
                translateSensor(event.sensor, input);
                break;
            default:
                break;
        }
    }

    static void translateButton(const SDL_ControllerButtonEvent& event, Input& input) {
        // Drops SDL's extra buttons, such as paddles, whose numbers lie past DpadRight.
        if (event.button >= kPadButtonCount) return;
        const auto button = static_cast<PadButton>(event.button);
        if (event.type == SDL_CONTROLLERBUTTONDOWN)
            input.apply(InputEvent::padButtonDown(event.which, button));
        else
            input.apply(InputEvent::padButtonUp(event.which, button));
    }

    void translateSensor(const SDL_SensorEvent& event, Input& input) const {
        if (!isAccelerometer(event.which)) return;
        // SDL: m/s², +y up when held upright; ours: g, a device lying face up reads (0, 0, -1).
        const Vec3 acceleration(event.data[0], event.data[1], event.data[2]);
        // At rest SDL reports the push against gravity, so the sign flips along with the unit: (0,
        // 0, 9.80665) becomes (0, 0, -1).
        input.apply(InputEvent::accelerated(acceleration * (-1.0f / SDL_STANDARD_GRAVITY)));
    }

    // A device that was never opened is not in the list, so no disconnection is sent for it.
    void remove(SDL_JoystickID id, Input& input) {
        for (auto it = pads.begin(); it != pads.end(); ++it) {
            if (it->id != id) continue;
            // Pad holds plain pointers and does not close them itself, so this must come before
            // the erase.
            close(*it);
            pads.erase(it);
            input.apply(InputEvent::padDisconnected(id));
            return;
        }
    }
};

// If the subsystems do not start, the source still delivers keyboard, mouse and touch events.
SdlInput::SdlInput() : devices_(std::make_unique<Devices>()) {
    if (SDL_InitSubSystem(kPadSubsystems) != 0) {
        Log::warning(std::string("SdlInput: no game pads or sensors: ") + SDL_GetError());
        return;
    }
    devices_->padsStarted = true;
    // Pads are opened later, by poll, so mappings loaded here already count when
    // SDL_IsGameController is asked about a pad.
    devices_->loadUserMappings();
    devices_->openAccelerometers();
}

// Defined here because unique_ptr needs the complete Devices type to delete it.
SdlInput::~SdlInput() = default;

// Uses XDG_CONFIG_HOME, or .config under HOME when that is unset or empty. With neither, the path
// is empty and loadUserMappings reads nothing.
std::filesystem::path SdlInput::userMappingFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path folder;
    if (config != nullptr && *config != '\0') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') return {};
        folder = std::filesystem::path(home) / ".config";
    }
    return folder / "rcsim" / "gamecontrollerdb.txt";
}

void SdlInput::poll(Input& input) {
    // SDL_PeepEvents reads the queue without collecting new events, so the pump must come first.
    SDL_PumpEvents();
    auto drain = [&](Uint32 first, Uint32 last) {
        std::array<SDL_Event, kPeekBatch> batch;
        int count = 0;
        do {
            count = SDL_PeepEvents(batch.data(), kPeekBatch, SDL_GETEVENT, first, last);
            // A full batch means more may be waiting: 70 events come as 64 and then 6, which ends
            // the loop. An error gives a negative count, which translates nothing and also ends
            // it.
            for (int i = 0; i < count; ++i) devices_->translate(batch[static_cast<std::size_t>(i)], input);
        } while (count == kPeekBatch);
    };
    // This range runs from keyboard through mouse, joystick, controller and touch to gestures;
    // types in it that translate ignores are removed too. Sensor updates lie further up and need
    // their own call. Quit and window events are outside both ranges and stay queued.
    drain(SDL_KEYDOWN, SDL_MULTIGESTURE);
    drain(SDL_SENSORUPDATE, SDL_SENSORUPDATE);
}

}  // namespace rcsim::platform
