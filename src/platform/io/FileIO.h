#pragma once
// Whole-file helpers. Every call returns false / nullopt and writes a log line
// on failure; no exception escapes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

enum class WriteMode {
    CreateNew,  ///< fails when the file already exists (and leaves it untouched)
    Replace,    ///< creates or truncates in place (not atomic; see replaceAtomically)
};

class FileIO {
public:
    /// The whole file as text; a leading UTF-8 byte-order mark is skipped.
    static std::optional<std::string> readText(const std::filesystem::path& file);
    /// Lines of the text; CR, LF and CRLF each end a line. A final line without a
    /// newline is kept; a final newline adds no empty line.
    static std::optional<std::vector<std::string>> readLines(const std::filesystem::path& file);
    static std::optional<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& file);

    /// Writes the file; its folder must exist.
    static bool writeText(const std::filesystem::path& file, std::string_view text, WriteMode mode);
    static bool writeBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, WriteMode mode);

    /// Temp file in the same folder, fsync, rename over `file`, fsync the folder.
    /// On failure the old file is intact and the temp file removed.
    static bool replaceAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
    static bool replaceAtomically(const std::filesystem::path& file, std::string_view text);

    /// Queries follow symlinks; a missing path is a quiet false / nullopt.
    static bool exists(const std::filesystem::path& path);
    static bool isFile(const std::filesystem::path& path);
    static bool isDirectory(const std::filesystem::path& path);
    /// Size of a regular file, bytes.
    static std::optional<std::uintmax_t> fileSize(const std::filesystem::path& file);
};

}  // namespace rcsim::platform

namespace pf = rcsim::platform;
