#pragma once
// The SDL input source (input.addSource(std::make_unique<SdlInput>())): keys, typed text, mouse, touch
// fingers, game pads and accelerometer sensors from SDL, as our events. Keys, mouse and touch arrive only
// with an SDL window (SdlWindow); pads and sensors work without one.
//
// Pads are opened as game controllers when SDL's controller mappings know them (its built-in list, the
// SDL_GAMECONTROLLERCONFIG variable, then the user's file userMappingFile()), else as plain joysticks;
// either way their raw axes feed "X1".."X20". Only the input event types are taken from SDL's queue;
// window events are left to SdlWindow.

#include "platform/input/InputSource.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace rcsim::platform {

class SdlInput final : public InputSource {
public:
    /// Starts SDL's pad and sensor support; without it (a log line) only keys, mouse and touch arrive.
    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    std::string_view name() const override { return "SDL input"; }
    void poll(Input& input) override;

    /// $XDG_CONFIG_HOME/rcsim/gamecontrollerdb.txt, else ~/.config/rcsim/gamecontrollerdb.txt; empty when
    /// neither variable is set.
    static std::filesystem::path userMappingFile();

private:
    struct Devices;
    std::unique_ptr<Devices> devices_;
};

}  // namespace rcsim::platform
