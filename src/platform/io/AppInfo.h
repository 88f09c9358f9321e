#pragma once
// Application and device information, filled once at start.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace rcsim::platform {

/// What the command line may set; empty fields are detected.
struct AppInfoOverrides {
    std::string identifier;                 ///< edition id (--app-id); empty = desktop all-models edition
    std::filesystem::path dataFolder;       ///< --data-dir
    std::filesystem::path resourcesFolder;  ///< --resources
};

struct AppInfo {
    std::string identifier;  ///< edition id; empty = desktop all-models edition
    std::string version;     ///< the CMake project version, "major.minor.patch"
    std::string productName = "rcsim";
    std::filesystem::path dataFolder;       ///< $XDG_DATA_HOME/rcsim, else $HOME/.local/share/rcsim
    std::filesystem::path resourcesFolder;  ///< <exe dir>/resources, else <exe dir>/../share/rcsim/resources
    bool runningInEditor = false;
    std::int64_t systemMemoryMb = 0;    ///< MiB of physical memory
    std::int64_t graphicsMemoryMb = 0;  ///< MiB; 0 when unknown
    std::string deviceModel;            ///< uname machine and system, e.g. "x86_64 Linux"
    std::string deviceName;             ///< host name
    std::string deviceType = "Desktop";

    /// Detects everything not overridden and creates the data folder when missing.
    /// Nullopt (and a log line) when no data folder can be found or created.
    static std::optional<AppInfo> detect(const AppInfoOverrides& overrides = {});
};

}  // namespace rcsim::platform

namespace pf = rcsim::platform;
