#pragma once
// Opens http, https and mailto URLs in the user's browser or mail program.
// With a display (DISPLAY or WAYLAND_DISPLAY set) the launcher runs
// "xdg-open <url>", the URL being one argument and no shell involved; without
// one the URL is only logged. Tests inject a launcher so no process starts.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class UrlOpener {
public:
    /// Starts the program argv[0] with these arguments, without waiting for it; false when it cannot.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    /// The desktop: xdg-open through spawnDetached, when a display exists.
    UrlOpener();
    UrlOpener(Launcher launcher, bool displayAvailable);

    /// False (with a log line) for another scheme, control characters, no display or a failed launch.
    bool open(std::string_view url) const;

    static bool isAllowed(std::string_view url);
    static bool hasDisplay();
    /// Runs argv (argv[0] looked up in PATH) in a grandchild, so nothing is left to reap.
    static bool spawnDetached(const std::vector<std::string>& argv);

private:
    Launcher launcher_;
    bool displayAvailable_;
};

}  // namespace rcsim::platform
