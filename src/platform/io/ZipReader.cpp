/*
 * Wraps one libzip handle and a table of its entries, built once by open and used for all later
 * checks. Lookups and limits work on that table; the archive is opened again per entry only as a
 * stream, which copyEntry pumps into a sink, either a vector or an AtomicFileWriter. The table
 * position doubles as libzip's entry index, so the table must keep archive order. The const
 * methods share the one handle, so calls on the same reader must not overlap between threads.
 */
#include "platform/io/ZipReader.h"

#include <sys/stat.h>
#include <zip.h>

#include <array>
#include <new>
#include <utility>

#include "platform/io/AtomicFileWriter.h"
#include "platform/io/Log.h"

namespace rcsim::platform {

namespace {

constexpr std::size_t chunkBytes = 64 * 1024;
constexpr std::uint32_t unixTypeMask = 0170000;

// Lets a unique_ptr close the stream on every way out of a read, before the archive it belongs to
// is closed.
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryStream = std::unique_ptr<zip_file_t, FileCloser>;

std::string errorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object and is freed by zip_error_fini, so it is copied first.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

ZipEntry describeEntry(zip_t* archive, zip_uint64_t index) {
    ZipEntry entry;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip marks in valid which fields it filled; a name or size it does not give stays empty or
    // 0.
    if (zip_stat_index(archive, index, 0, &stat) == 0) {
        if ((stat.valid & ZIP_STAT_NAME) && stat.name) entry.name = stat.name;
        if (stat.valid & ZIP_STAT_SIZE) entry.size = stat.size;
    }
    entry.isFolder = entry.name.ends_with('/');
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Attributes carry a unix mode only when the entry was made on unix. For other systems just
    // the trailing '/' tells a folder, and the link and special flags stay false.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
        // The unix mode lives in the high 16 bits; a type of 0 means "not given".
        const std::uint32_t type = (attributes >> 16) & unixTypeMask;
        // A mode of 0120777 leaves 0120000 after the mask, which is S_IFLNK; the permission bits
        // play no part.
        entry.isSymlink = type == S_IFLNK;
        entry.isFolder = entry.isFolder || type == S_IFDIR;
        entry.isSpecial = type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK;
    }
    return entry;
}

std::string describe(const ZipEntry& entry) {
    return "entry \"" + entry.name + "\"";
}

/// Copies the entry stream chunk by chunk, failing past `size` bytes or on a read (checksum) error.
template <typename Sink>
bool copyEntry(zip_file_t* stream, std::uint64_t size, Sink&& sink, std::string& error) {
    std::array<std::uint8_t, chunkBytes> chunk{};
    std::uint64_t total = 0;
    for (;;) {
        // Reading goes on until 0 comes back, even once size bytes have arrived: that shows
        // surplus data, and libzip compares the checksum only at the end of the stream. For
        // 100,000 bytes full reads give 65,536, then 34,464, then 0.
        const zip_int64_t n = zip_fread(stream, chunk.data(), chunk.size());
        if (n < 0) {
            error = std::string("cannot be read: ") + zip_error_strerror(zip_file_get_error(stream));
            return false;
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // Tested before the sink is called, so the sink never gets more than size bytes.
        if (total > size) {
            error = "holds more than its declared " + std::to_string(size) + " bytes";
            return false;
        }
        if (!sink(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(n)))) {
            error = "cannot be written";
            return false;
        }
    }
    // Catches a stream that ended early; too long a one has failed inside the loop.
    if (total != size) {
        error = "holds " + std::to_string(total) + " bytes, not its declared " + std::to_string(size);
        return false;
    }
    return true;
}

}  // namespace

void ZipReader::Closer::operator()(zip* archive) const {
    // Closes the archive without writing anything back, unlike zip_close.
    zip_discard(archive);
}

ZipReader::ZipReader(std::filesystem::path file, std::unique_ptr<zip, Closer> archive, std::vector<ZipEntry> entries)
    : file_(std::move(file)), archive_(std::move(archive)), entries_(std::move(entries)) {}

ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

std::optional<ZipReader> ZipReader::open(const std::filesystem::path& zipFile) {
    int code = 0;
    std::unique_ptr<zip, Closer> archive(zip_open(zipFile.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        Log::warning("cannot open zip " + zipFile.string() + ": " + errorText(code));
        return std::nullopt;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<ZipEntry> entries;
    try {
        // A negative count is raised to 0 here, as the cast would otherwise ask for an enormous
        // table; the loop then does not run.
        entries.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
        for (zip_int64_t i = 0; i < count; ++i)
            entries.push_back(describeEntry(archive.get(), static_cast<zip_uint64_t>(i)));
    } catch (const std::bad_alloc&) {
        // The size of the table is set by the archive, so running out of memory is treated as a
        // failed open; the handle is closed by its unique_ptr.
        Log::error("cannot open zip " + zipFile.string() + ": out of memory for its entry table");
        return std::nullopt;
    }
    return ZipReader(zipFile, std::move(archive), std::move(entries));
}

std::optional<std::size_t> ZipReader::findEntry(std::string_view name) const {
    // Exact, case-sensitive comparison in archive order; of several entries with one name the
    // first is found.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return i;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ZipReader::readEntry(std::string_view name, std::uint64_t maxBytes) const {
    const std::optional<std::size_t> index = findEntry(name);
    if (!index) {
        Log::warning("zip " + file_.string() + " has no entry \"" + std::string(name) + "\"");
        return std::nullopt;
    }
    const ZipEntry& entry = entries_[*index];
    std::string error;
    std::vector<std::uint8_t> bytes;
    // Each branch either sets error or goes on to the next condition, so the stream is opened only
    // for a plain file within the limit. All failures meet at the warning below.
    if (entry.isFolder || entry.isSymlink || entry.isSpecial) {
        error = "is not a file";
    } else if (entry.size > maxBytes) {
        error = "declares " + std::to_string(entry.size) + " bytes, over the limit of " + std::to_string(maxBytes);
    } else if (EntryStream stream(zip_fopen_index(archive_.get(), *index, 0)); !stream) {
        error = std::string("cannot be opened: ") + zip_error_strerror(zip_get_error(archive_.get()));
    } else {
        // The size has been held against maxBytes above, which bounds this allocation.
        bytes.reserve(static_cast<std::size_t>(entry.size));
        const auto append = [&](std::span<const std::uint8_t> chunk) {
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
            return true;
        };
        if (copyEntry(stream.get(), entry.size, append, error)) return bytes;
    }
    Log::warning("zip " + file_.string() + ": " + describe(entry) + " " + error);
    return std::nullopt;
}

bool ZipReader::extractEntry(std::size_t index, const std::filesystem::path& file, std::uint64_t maxBytes,
                             std::string* error) const {
    std::string reason;
    std::optional<AtomicFileWriter> writer;
    // The index is tested first because the later branches look the entry up to describe it. The
    // file's writer is created next, and the other overload does the remaining checks and the
    // copying.
    if (index >= entries_.size()) {
        reason = "entry #" + std::to_string(index) + " does not exist";
    } else if (writer = AtomicFileWriter::create(file); !writer) {
        reason = describe(entries_[index]) + " cannot be written to " + file.string();
    } else if (!extractEntry(index, *writer, maxBytes, &reason)) {
        // Drops the partly written data, so `file` keeps its former content.
        writer->discard();
    } else if (writer->commit(CommitSync::Fast)) {
        return true;
    } else {
        reason = describe(entries_[index]) + " cannot be written to " + file.string();
    }
    Log::warning("zip " + file_.string() + ": " + reason);
    if (error) *error = reason;
    return false;
}

// Does not log, unlike the overload above: the caller gets the reason and reports it.
bool ZipReader::extractEntry(std::size_t index, AtomicFileWriter& writer, std::uint64_t maxBytes,
                             std::string* error) const {
    std::string reason;
    if (index >= entries_.size()) {
        reason = "entry #" + std::to_string(index) + " does not exist";
    } else if (const ZipEntry& entry = entries_[index]; entry.isFolder || entry.isSymlink || entry.isSpecial) {
        reason = describe(entry) + " is not a file";
    } else if (entry.size > maxBytes) {
        reason = describe(entry) + " declares " + std::to_string(entry.size) + " bytes, over the limit of " +
                 std::to_string(maxBytes);
    } else if (EntryStream stream(zip_fopen_index(archive_.get(), index, 0)); !stream) {
        reason = describe(entry) + " cannot be opened: " + zip_error_strerror(zip_get_error(archive_.get()));
    } else {
        const auto write = [&](std::span<const std::uint8_t> chunk) { return writer.write(chunk); };
        // On failure the writer may already hold some chunks, so the caller must not commit it.
        // copyEntry gives only the second half of the sentence; the entry's name is added after
        // it.
        if (copyEntry(stream.get(), entry.size, write, reason)) return true;
        reason = describe(entry) + " " + reason;
    }
    if (error) *error = reason;
    return false;
}

}  // namespace rcsim::platform
