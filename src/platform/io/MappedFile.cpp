/*
 * Offers a file's content as read-only memory, mapped where possible and copied into a vector
 * otherwise. data_ and size_ describe the content in both cases, and mapped_ tells release()
 * whether there is a mapping to undo. Views from text() last only as long as that memory.
 */
#include "platform/io/MappedFile.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace rcsim::platform {

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Log::warning("cannot open " + file.string() + ": " + std::error_code(errno, std::generic_category()).message());
        return std::nullopt;
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    void* map = MAP_FAILED;
    // mmap refuses a length of 0, so an empty file takes the copying route.
    if (regular && info.st_size > 0) {
        // MAP_POPULATE reads the pages in now rather than on first access; the mapping outlives
        // the descriptor closed below.
        map = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    }
    ::close(fd);
    MappedFile result;
    if (map != MAP_FAILED) {
        result.data_ = static_cast<const std::uint8_t*>(map);
        result.size_ = static_cast<std::size_t>(info.st_size);
        result.mapped_ = true;
        return result;
    }
    // Empty, special or unmappable files: read them the ordinary way (which also reports the failure).
    std::optional<std::vector<std::uint8_t>> bytes = FileIO::readBytes(file);
    if (!bytes) return std::nullopt;
    result.copy_ = std::move(*bytes);
    result.data_ = result.copy_.data();
    result.size_ = result.copy_.size();
    return result;
}

MappedFile::MappedFile(MappedFile&& other) noexcept {
    *this = std::move(other);
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this == &other) return *this;
    release();
    // Clearing the other object's flag leaves one owner, or the mapping would be undone twice.
    mapped_ = std::exchange(other.mapped_, false);
    size_ = std::exchange(other.size_, 0);
    copy_ = std::move(other.copy_);
    const std::uint8_t* data = std::exchange(other.data_, nullptr);
    // A mapping keeps its address; for a copy the pointer is taken again from the vector now held
    // here.
    data_ = mapped_ ? data : copy_.data();
    other.copy_.clear();
    return *this;
}

MappedFile::~MappedFile() {
    release();
}

void MappedFile::release() {
    // Needs the address and size, so it comes before they are reset.
    if (mapped_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    mapped_ = false;
    data_ = nullptr;
    size_ = 0;
    copy_.clear();
}

std::string_view MappedFile::text() const {
    std::string_view text(reinterpret_cast<const char*>(data_), size_);
    // Shortens only the view; data_ and size_ still cover the mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

}  // namespace rcsim::platform
