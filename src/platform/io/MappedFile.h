#pragma once
// A whole file mapped read-only into memory, for readers of large files: the
// pages come straight from the page cache, with no copy and no fresh memory to
// fault in. Files are only ever replaced by rename here (downloads and
// extraction write a temporary file first), so a mapped file never shrinks
// under its reader. Where a file cannot be mapped it is read into memory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class MappedFile {
public:
    /// The file's bytes, or none (with a log line) when it cannot be opened or read.
    static std::optional<MappedFile> open(const std::filesystem::path& file);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    /// The bytes as text, a leading UTF-8 byte-order mark skipped.
    std::string_view text() const;

private:
    MappedFile() = default;
    void release();

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;              ///< data_ is a mapping to undo
    std::vector<std::uint8_t> copy_;   ///< the bytes when the file could not be mapped
};

}  // namespace rcsim::platform

namespace pf = rcsim::platform;
