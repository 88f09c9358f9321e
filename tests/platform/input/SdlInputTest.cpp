/*
 * Drives the SDL input source with events pushed into SDL's queue and with virtual joysticks, then
 * reads the result through the input module. The window tests share a rig that builds engine,
 * window and input in a fixed order; the joystick tests need no window. For each, something is
 * injected, a frame is run so that the source picks it up, and only then is the state checked. The
 * driver and configuration folder are chosen by environment variables, which must be set before
 * the objects that read them exist.
 */
#include "platform/input/SdlInput.h"

#include "platform/input/Input.h"
#include "platform/input/SdlWindow.h"
#include "platform/scene/Engine.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pf = rcsim::platform;
using pf::KeyCode;

namespace {

/// An engine with an off-screen window, the input module and the SDL source, in the app's order.
struct WindowRig {
    WindowRig() {
        // SDL picks its video driver when video starts, so this has to come before the window
        // module is added.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window = &engine.addModule<pf::SdlWindow>(pf::WindowSettings{"input", 320, 240});
        input = &engine.addModule<pf::Input>();
        input->addSource(std::make_unique<pf::SdlInput>());
    }
    // Finds the window through the GL context current on this thread, so the rig's window must
    // have opened first; the tests assert hasContext for that reason.
    Uint32 windowId() const { return SDL_GetWindowID(SDL_GL_GetCurrentWindow()); }
    // SDL copies the event into its queue, so the local may go. A failed ASSERT leaves only this
    // function, not the calling test.
    void push(SDL_Event event) const { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void frame() { engine.runFrame(0.01f); }

    pf::Engine engine;
    pf::SdlWindow* window = nullptr;
    pf::Input* input = nullptr;
};

// Fields not set here stay zero, the window id included; a nonzero repeat marks a key held down
// rather than newly pressed.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.repeat = repeat;
    return event;
}

/// SDL's joystick support, for attaching virtual pads before the source opens them.
struct JoystickSubsystem {
    JoystickSubsystem() { started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0; }
    // SDL counts starts of a subsystem, so only a successful start is paired with a quit.
    ~JoystickSubsystem() {
        if (started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    bool started = false;
};

/// "<guid>,Test Pad,a:b0,...,platform:Linux," for the virtual pad at deviceIndex. SDL matches mappings
/// without the GUID's checksum field (hex digits 4 to 7) and reads file lines only with a platform.
std::string mappingFor(int deviceIndex) {
    // 32 hex digits and the terminating null.
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof guid);
    // Copies four characters without a terminator, so the digits after them stay part of the
    // string.
    std::memcpy(guid + 4, "0000", 4);
    return std::string(guid) + ",Test Pad,a:b0,b:b1,leftx:a0,lefty:a1,rightx:a2,righty:a3,platform:Linux,\n";
}

}  // namespace

TEST(SdlInput, KeysAndTextArriveFromTheWindow) {
    WindowRig rig;
    ASSERT_TRUE(rig.window->hasContext());
    rig.push(key(SDL_KEYDOWN, SDLK_SPACE));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The two UTF-8 bytes of one accented letter, which must arrive together and unchanged.
    std::strcpy(text.text.text, "\xC3\xA9");
    rig.push(text);
    rig.frame();
    EXPECT_TRUE(rig.input->getKeyDown(KeyCode::Space));
    EXPECT_EQ(rig.input->inputString(), "\xC3\xA9");

    // A repeat must keep the key held without reporting a second press.
    rig.push(key(SDL_KEYDOWN, SDLK_SPACE, 1));  // key repeat
    rig.frame();
    EXPECT_FALSE(rig.input->getKeyDown(KeyCode::Space));
    EXPECT_TRUE(rig.input->getKey(KeyCode::Space));
    rig.push(key(SDL_KEYUP, SDLK_SPACE));
    rig.frame();
    EXPECT_TRUE(rig.input->getKeyUp(KeyCode::Space));
}

TEST(SdlInput, MouseAndFingersArriveInPixelsFromTheBottomLeft) {
    WindowRig rig;
    ASSERT_TRUE(rig.window->hasContext());
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.windowID = rig.windowId();
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.x = 10;
    mouse.button.y = 20;  // from the top
    rig.push(mouse);
    SDL_Event synthetic = mouse;  // SDL's mouse copy of a touch: the finger below already counts
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    synthetic.button.button = SDL_BUTTON_RIGHT;
    rig.push(synthetic);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.windowID = rig.windowId();
    finger.tfinger.touchId = 1;
    finger.tfinger.fingerId = 5;
    // Finger positions are fractions of the window from the top left: 0.25 * 320 = 80 across and
    // (1 - 0.75) * 240 = 60 from the bottom.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    rig.push(finger);
    rig.frame();

    // Pixel row 20 from the top of a window 240 high is row 240 - 1 - 20 = 219 from the bottom.
    EXPECT_EQ(rig.input->mousePosition(), pf::Vec2(10, 219));
    EXPECT_TRUE(rig.input->getMouseButtonDown(0));
    // Button 1 is the right one, which only the synthetic event pressed, so that event must have
    // been dropped.
    EXPECT_FALSE(rig.input->getMouseButton(1));
    // The pressed left button counts as a touch of its own, next to the real finger.
    ASSERT_EQ(rig.input->touchCount(), 2);
    EXPECT_EQ(rig.input->touches()[0].fingerId, 0);  // the mouse came first
    EXPECT_EQ(rig.input->touches()[0].position, pf::Vec2(10, 219));
    EXPECT_EQ(rig.input->touches()[1].fingerId, 1);
    EXPECT_EQ(rig.input->touches()[1].position, pf::Vec2(80, 60));
}

TEST(SdlInput, UnmappedPadFeedsTheRawAxes) {
    rcsim::test::TempDir config;  // no user mapping file here
    // Points at an empty folder before the source is made, so a mapping file of the person running
    // the test cannot turn this pad into a controller.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    JoystickSubsystem joysticks;
    ASSERT_TRUE(joysticks.started) << SDL_GetError();
    pf::Engine engine;
    pf::Input& input = engine.addModule<pf::Input>();
    input.addSource(std::make_unique<pf::SdlInput>());
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // SDL_JoystickFromInstanceID below finds only opened joysticks, so a frame must run first for
    // the source to open this one.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    engine.runFrame(0.01f);
    ASSERT_EQ(input.joystickNames().size(), 1u);
    EXPECT_EQ(input.joystickNames()[0], "Virtual Joystick");

    // Half of the 16-bit range: 16384 / 32767 is about 0.50002, which the tolerance allows for.
    SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(id), 2, 16384);
    engine.runFrame(0.01f);
    EXPECT_NEAR(input.getAxis("X3"), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(input.padAxis(pf::PadAxis::RightX), 0.0f);  // no mapping, no mapped axes

    SDL_JoystickDetachVirtual(index);
    engine.runFrame(0.01f);
    EXPECT_TRUE(input.joystickNames().empty());
    // An unplugged pad must not leave its last value of 0.5 behind.
    EXPECT_FLOAT_EQ(input.getAxis("X3"), 0.0f);
}

TEST(SdlInput, UsersMappingFileMakesAPadAController) {
    // Declared before the engine and so destroyed after it, which keeps joystick support up until
    // the source is gone.
    JoystickSubsystem joysticks;
    ASSERT_TRUE(joysticks.started) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    rcsim::test::TempDir config;
    // The mapping line holds the pad's GUID, so the pad is attached first, and the file must exist
    // before the source is made.
    config.write("rcsim/gamecontrollerdb.txt", mappingFor(index));
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    EXPECT_EQ(pf::SdlInput::userMappingFile(), config / "rcsim/gamecontrollerdb.txt");

    pf::Engine engine;
    pf::Input& input = engine.addModule<pf::Input>();
    input.addSource(std::make_unique<pf::SdlInput>());
    engine.runFrame(0.01f);
    ASSERT_EQ(input.joystickNames().size(), 1u);
    // The name comes from the mapping line, not from SDL's joystick name, which shows that the
    // file was read.
    EXPECT_EQ(input.joystickNames()[0], "Test Pad");

    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    SDL_JoystickSetVirtualAxis(joystick, 1, -32768);  // left stick pushed up
    SDL_JoystickSetVirtualButton(joystick, 0, 1);     // a
    engine.runFrame(0.01f);
    EXPECT_FLOAT_EQ(input.padAxis(pf::PadAxis::LeftY), -1.0f);
    // SDL counts up as negative, while the Vertical axis counts it as positive, so the sign flips
    // between the two.
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1.0f);
    EXPECT_TRUE(input.getButtonDown("Fire1"));
    EXPECT_NEAR(input.getAxis("X2"), -1.0f, 1e-6f);  // the raw axis too
    SDL_JoystickDetachVirtual(index);
}
