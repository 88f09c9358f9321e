/*
 * Writes fuzz input to files in a folder under the system's temporary directory. The folder is
 * made on first use and its path reused; the process id in its name keeps fuzzers running side by
 * side apart.
 */
#pragma once
// A per-process scratch folder for fuzzers whose readers take files.

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unistd.h>

namespace rcsim::fuzz {

inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("rcsim-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

inline std::filesystem::path writeScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const auto file = scratchFolder() / name;
    // Truncating drops the tail of a longer earlier input; the stream closes on return, so a
    // reader then finds the bytes written out.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

}  // namespace rcsim::fuzz
