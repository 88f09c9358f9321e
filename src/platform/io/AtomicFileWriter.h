#pragma once
// Streams data into a temp file beside the target and renames it over the
// target on commit, so readers see the old file or the complete new one, never
// a partial one. Used by FileIO::replaceAtomically and zip extraction; meant
// for downloads too. A writer destroyed without a successful commit removes its temp
// file. Failures return false and log.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace rcsim::platform {

enum class CommitSync {
    Durable,  ///< fsync the file before the rename and the folder after it
    Fast,     ///< rename only (bulk extraction, where a crash just means extracting again)
};

class AtomicFileWriter {
public:
    /// Creates the temp file (".<name>.tmp-<random hex>") in the target's folder, which must exist.
    static std::optional<AtomicFileWriter> create(const std::filesystem::path& target);

    /// Removes the temp files of this naming below `folder` (all sub-folders) last written at
    /// least `minAge` ago: what a killed process left behind. A writer still at work writes often
    /// enough to stay younger. Links are neither followed nor removed. Returns the count removed.
    static std::size_t removeStaleTemps(const std::filesystem::path& folder, std::chrono::seconds minAge);

    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    /// Appends; after a failed write every later write and the commit fail.
    bool write(std::span<const std::uint8_t> bytes);
    bool write(std::string_view text);
    std::uint64_t bytesWritten() const { return written_; }  ///< bytes

    /// Ends the writing: syncs (Durable) and closes the temp file, which stays until
    /// commit() or destruction, so many files can be written before any is renamed
    /// into place. Fails, removing the temp file, after a failed write.
    bool finishWriting(CommitSync sync = CommitSync::Durable);
    /// Renames the temp file over the target (replacing a file or a symlink, never
    /// following it), finishing the writing first when that is still due. Fails,
    /// removing the temp file, after a failed write or when the target is a directory.
    bool commit(CommitSync sync = CommitSync::Durable);
    /// Removes the temp file; the target stays as it was.
    void discard();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& tempPath() const { return temp_; }

private:
    AtomicFileWriter(int fd, std::filesystem::path target, std::filesystem::path temp);
    void closeAndRemove();

    int fd_ = -1;
    bool failed_ = false;
    std::uint64_t written_ = 0;
    std::filesystem::path target_;
    std::filesystem::path temp_;
};

}  // namespace rcsim::platform

namespace pf = rcsim::platform;
