/*
 * Gathers what the program needs to know about itself and its machine through AppInfo::detect.
 * Overrides win over detection for the data and resources folders. An unusable data folder makes
 * detect fail and is checked first; trouble with the resources, memory or device name leaves a
 * fallback path, a 0 or empty text instead.
 */
#include "platform/io/AppInfo.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <system_error>

#include "platform/io/Log.h"

#ifndef RCSIM_VERSION
#error "RCSIM_VERSION must be defined by the build (the CMake project version)"
#endif

namespace rcsim::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t bytesPerMb = 1024 * 1024;

/// An absolute path from the environment, or empty (a relative XDG path is ignored, as XDG says).
fs::path absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    fs::path path(value);
    return path.is_absolute() ? path : fs::path();
}

fs::path defaultDataFolder() {
    if (fs::path xdg = absoluteFromEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg / "rcsim";
    if (fs::path home = absoluteFromEnv("HOME"); !home.empty()) return home / ".local" / "share" / "rcsim";
    return {};
}

fs::path executableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        Log::warning("cannot find the executable: " + ec.message());
        // The working folder stands in for the executable's. Passing ec means a second failure
        // gives an empty path rather than an exception.
        return fs::current_path(ec);
    }
    return exe.parent_path();
}

fs::path defaultResourcesFolder() {
    const fs::path exeFolder = executableFolder();
    std::error_code ec;
    const fs::path beside = exeFolder / "resources";
    if (fs::is_directory(beside, ec)) return beside;
    // For an executable in /usr/bin this is /usr/share/rcsim/resources; the ".." is resolved in
    // the text alone, without following links.
    const fs::path installed = (exeFolder / ".." / "share" / "rcsim" / "resources").lexically_normal();
    if (fs::is_directory(installed, ec)) return installed;
    Log::warning("no shipped resources beside " + exeFolder.string() + " nor in " + installed.string());
    // This path is returned although no folder was found there, so callers can't take its
    // existence for granted.
    return beside;
}

std::int64_t detectSystemMemoryMb() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return 0;
    const std::uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    // The product is formed in 64 bits because totalram can be a 32-bit type. 4194304 units of
    // 4096 bytes give 16384 MiB.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(info.totalram) * unit / bytesPerMb);
}

void fillDevice(AppInfo& info) {
    struct utsname names {};
    if (::uname(&names) != 0) {
        Log::warning("uname failed; device model and name unknown");
        return;
    }
    info.deviceModel = std::string(names.machine) + " " + names.sysname;
    info.deviceName = names.nodename;
}

}  // namespace

std::optional<AppInfo> AppInfo::detect(const AppInfoOverrides& overrides) {
    AppInfo info;
    info.identifier = overrides.identifier;
    info.version = RCSIM_VERSION;
    info.dataFolder = overrides.dataFolder.empty() ? defaultDataFolder() : overrides.dataFolder;
    if (info.dataFolder.empty()) {
        Log::error("no data folder: neither XDG_DATA_HOME nor HOME is set to an absolute path");
        return std::nullopt;
    }
    std::error_code ec;
    // A folder that already exists is no error here; the check below also refuses a path that is
    // not a folder.
    fs::create_directories(info.dataFolder, ec);
    if (ec || !fs::is_directory(info.dataFolder, ec)) {
        Log::error("cannot create the data folder " + info.dataFolder.string() + (ec ? ": " + ec.message() : ""));
        return std::nullopt;
    }
    info.resourcesFolder = overrides.resourcesFolder.empty() ? defaultResourcesFolder() : overrides.resourcesFolder;
    info.systemMemoryMb = detectSystemMemoryMb();
    fillDevice(info);
    return info;
}

}  // namespace rcsim::platform
