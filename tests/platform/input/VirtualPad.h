#pragma once
// A virtual game pad for tests: an SDL virtual joystick that the SDL input source opens as if it were
// plugged in, so tests outside the platform folder can drive the real pad path without including SDL.
// A Mapped pad has SDL's built-in mapping of virtual controllers (axes 0..5: left x, left y, right x,
// right y, left trigger, right trigger); a Bare one is a joystick SDL knows no mapping for.

namespace rcsim::test {

class VirtualPad {
public:
    enum class Kind { Mapped, Bare };

    /// Starts SDL's joystick support; nothing is plugged in yet.
    VirtualPad();
    /// Unplugs the pad if it is still in.
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    /// Plugs a pad of that kind in; false (with SDL's reason on stderr) when SDL refuses.
    bool plugIn(Kind kind);
    /// Unplugs it; nothing when none is in.
    void unplug();
    bool pluggedIn() const { return deviceIndex_ >= 0; }
    /// Moves raw axis 0..5 to value (-1..1); false while no pad is in.
    bool setAxis(int axis, float value);

private:
    bool started_ = false;
    int deviceIndex_ = -1;
};

}  // namespace rcsim::test
