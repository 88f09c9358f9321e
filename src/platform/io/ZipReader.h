#pragma once
// Read access to a zip archive (libzip), opened once: the entry table, one
// entry into memory, one entry streamed to a file. Entry names are UTF-8 (names
// not flagged as UTF-8 are taken as CP437 and converted). Failures return
// false / nullopt and log.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace rcsim::platform {

class AtomicFileWriter;

struct ZipEntry {
    std::string name;        ///< as stored; folders end with '/'
    std::uint64_t size = 0;  ///< bytes, uncompressed as declared by the archive
    bool isFolder = false;   ///< trailing '/' or a unix folder mode
    bool isSymlink = false;  ///< unix symlink mode in the external attributes
    bool isSpecial = false;  ///< another unix file type (device, fifo, socket)
};

class ZipReader {
public:
    static constexpr std::uint64_t defaultMaxEntryBytes = std::uint64_t{1} << 30;  ///< bytes (1 GiB)

    static std::optional<ZipReader> open(const std::filesystem::path& zipFile);

    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;
    ~ZipReader();

    const std::filesystem::path& file() const { return file_; }
    /// In archive order; the index into this table is the entry index.
    const std::vector<ZipEntry>& entries() const { return entries_; }
    std::optional<std::size_t> findEntry(std::string_view name) const;

    /// The whole entry in memory; refuses an entry declared larger than maxBytes (bytes).
    std::optional<std::vector<std::uint8_t>> readEntry(std::string_view name,
                                                       std::uint64_t maxBytes = defaultMaxEntryBytes) const;

    /// Streams the entry into `file` through an AtomicFileWriter (fast commit): the
    /// file is replaced only when exactly the declared size was read and the
    /// checksum matched. Refuses folders, links and entries over maxBytes (bytes).
    /// On failure `error` (when given) says why.
    bool extractEntry(std::size_t index, const std::filesystem::path& file, std::uint64_t maxBytes,
                      std::string* error = nullptr) const;
    /// The same into a writer the caller commits (or drops); the writer is left as it is.
    bool extractEntry(std::size_t index, AtomicFileWriter& writer, std::uint64_t maxBytes,
                      std::string* error = nullptr) const;

private:
    struct Closer {
        void operator()(zip* archive) const;
    };
    ZipReader(std::filesystem::path file, std::unique_ptr<zip, Closer> archive, std::vector<ZipEntry> entries);

    std::filesystem::path file_;
    std::unique_ptr<zip, Closer> archive_;
    std::vector<ZipEntry> entries_;
};

}  // namespace rcsim::platform

namespace pf = rcsim::platform;
