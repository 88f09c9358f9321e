/*
 * Replaces a file in one step: the bytes go into a hidden temp file in the target's folder, which
 * is then renamed over the target. The order is create, any number of writes, then commit;
 * finishWriting may be called ahead of commit to close the file early. An fd_ of 0 or more means
 * the temp file is open, and a non-empty temp_ means there is one to remove, which the destructor
 * does unless commit succeeded. removeStaleTemps clears those left behind by a program that ended
 * without such cleanup.
 */
#include "platform/io/AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/io/Log.h"

namespace rcsim::platform {

namespace {

constexpr int createAttempts = 16;
// With the leading dot, 200 bytes of name, ".tmp-" and up to 16 digits, the longest temp name is
// 222 bytes.
constexpr std::size_t maxNameBytesInTemp = 200;  // keeps the temp name under the 255-byte limit

std::string errnoText() {
    return std::error_code(errno, std::generic_category()).message();
}

std::string randomSuffix(std::random_device& random) {
    const std::uint64_t value = (std::uint64_t{random()} << 32) ^ random();
    // Sixteen characters hold any 64-bit value in hex, so to_chars can't run out of room. Leading
    // zeros are not written: 255 gives "ff".
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return std::string(digits.data(), end);
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        Log::warning("cannot sync folder " + folder.string() + " after a rename: " + errnoText());
    if (fd >= 0) ::close(fd);
}

constexpr std::string_view tempMark = ".tmp-";
constexpr std::size_t maxSuffixDigits = 16;  // a 64-bit value in hex

/// ".<name>.tmp-<hex>" as create() makes it.
bool isTempName(std::string_view name) {
    const std::size_t mark = name.rfind(tempMark);
    // A mark at 2 or later leaves room for a name after the dot: ".a.tmp-1f" passes, ".tmp-1f"
    // does not.
    if (!name.starts_with('.') || mark == std::string_view::npos || mark < 2) return false;
    const std::string_view suffix = name.substr(mark + tempMark.size());
    const auto isHexDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    return !suffix.empty() && suffix.size() <= maxSuffixDigits && std::all_of(suffix.begin(), suffix.end(), isHexDigit);
}

}  // namespace

std::size_t AtomicFileWriter::removeStaleTemps(const std::filesystem::path& folder, std::chrono::seconds minAge) {
    namespace fs = std::filesystem;
    const fs::file_time_type cutoff = fs::file_time_type::clock::now() - minAge;
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // is_regular_file follows links, so the second test is what leaves links alone.
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
        if (!isTempName(it->path().filename().string())) continue;
        const fs::file_time_type written = it->last_write_time(entryError);
        // With a minAge of 3600 seconds, a file written 4000 seconds ago goes and one written 3000
        // seconds ago stays, since a writer may still be filling it.
        if (entryError || written > cutoff) continue;
        if (fs::remove(it->path(), entryError)) {
            ++removed;
        } else {
            Log::warning("cannot remove the stale temp file " + it->path().string() + ": " + entryError.message());
        }
    }
    if (ec && ec != std::errc::no_such_file_or_directory)
        Log::warning("cannot look through " + folder.string() + " for stale temp files: " + ec.message());
    return removed;
}

AtomicFileWriter::AtomicFileWriter(int fd, std::filesystem::path target, std::filesystem::path temp)
    : fd_(fd), target_(std::move(target)), temp_(std::move(temp)) {}

// Emptying fd_ and temp_ leaves the source nothing to close or unlink; otherwise its destructor
// would delete the file the new owner is writing. The path goes through std::exchange because a
// moved-from path need not be empty.
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      failed_(other.failed_),
      written_(other.written_),
      target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})) {}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        closeAndRemove();
        fd_ = std::exchange(other.fd_, -1);
        failed_ = other.failed_;
        written_ = other.written_;
        target_ = std::move(other.target_);
        temp_ = std::exchange(other.temp_, {});
    }
    return *this;
}

AtomicFileWriter::~AtomicFileWriter() {
    closeAndRemove();
}

std::optional<AtomicFileWriter> AtomicFileWriter::create(const std::filesystem::path& target) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        Log::error("cannot write " + target.string() + ": it names no file");
        return std::nullopt;
    }
    const std::filesystem::path folder = folderOf(target);
    std::string prefix = ".";
    prefix.append(name, 0, maxNameBytesInTemp).append(".tmp-");
    std::random_device random;
    for (int attempt = 0; attempt < createAttempts; ++attempt) {
        std::filesystem::path temp = folder / (prefix + randomSuffix(random));
        // O_EXCL refuses a name that exists, so two writers never share a temp file. That clash is
        // retried with a new suffix; any other error ends the loop.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return AtomicFileWriter(fd, target, std::move(temp));
        if (errno != EEXIST) break;
    }
    Log::error("cannot create a temp file in " + folder.string() + " for " + name + ": " + errnoText());
    return std::nullopt;
}

bool AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (failed_ || fd_ < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The system may take fewer bytes than offered, so the loop goes on from done. A real
        // error sets failed_ for good, and finishWriting then refuses to let a partial file be
        // committed.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Log::error("cannot write " + temp_.string() + ": " + errnoText());
            failed_ = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    written_ += done;
    return true;
}

bool AtomicFileWriter::write(std::string_view text) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool AtomicFileWriter::finishWriting(CommitSync sync) {
    if (failed_ || temp_.empty()) {
        closeAndRemove();
        return false;
    }
    // An earlier finishWriting has closed the file already; the rename is still to come.
    if (fd_ < 0) return true;
    // The data must reach the disk before the rename, or a power loss could leave the target's
    // name on an incomplete file.
    if (sync == CommitSync::Durable && ::fsync(fd_) != 0) {
        Log::error("cannot sync " + temp_.string() + ": " + errnoText());
        closeAndRemove();
        return false;
    }
    // fd_ is given up before the close, so closeAndRemove won't close the same descriptor again if
    // this one reports an error.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        Log::error("cannot close " + temp_.string() + ": " + errnoText());
        closeAndRemove();
        return false;
    }
    return true;
}

bool AtomicFileWriter::commit(CommitSync sync) {
    if (!finishWriting(sync)) return false;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        Log::error("cannot replace " + target_.string() + ": " + errnoText());
        closeAndRemove();
        return false;
    }
    temp_.clear();
    // The rename changes the folder, which needs a sync of its own. A failure there is only
    // logged, as the target has already been replaced.
    if (sync == CommitSync::Durable) syncFolder(folderOf(target_));
    return true;
}

void AtomicFileWriter::discard() {
    closeAndRemove();
}

void AtomicFileWriter::closeAndRemove() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (temp_.empty()) return;
    if (::unlink(temp_.c_str()) != 0 && errno != ENOENT)
        Log::warning("cannot remove temp file " + temp_.string() + ": " + errnoText());
    temp_.clear();
}

}  // namespace rcsim::platform
