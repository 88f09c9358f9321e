/*
 * Reads and writes whole files through POSIX calls and answers simple questions about paths.
 * Reading is layered: readLines() takes its text from readText(), which takes its bytes from
 * readBytes(), so a failure is logged once at the bottom and passed up as nullopt. Writing goes
 * through writeBytes() in place, or through AtomicFileWriter when the old content has to survive a
 * failure. The queries share statusOf(), which follows links. No state is kept between calls.
 */
#include "platform/io/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <new>
#include <system_error>

#include "platform/io/AtomicFileWriter.h"
#include "platform/io/LineCursor.h"
#include "platform/io/Log.h"

namespace rcsim::platform {

namespace {

constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";
constexpr std::size_t readChunkBytes = 64 * 1024;

// Reads errno, so call it before anything else can change it.
std::string errnoText() {
    return std::error_code(errno, std::generic_category()).message();
}

/// Reads until end of file, straight into out for the expected size (the file's size when opened), then in
/// chunks should the file have grown; false on a read error.
bool readAll(int fd, std::vector<std::uint8_t>& out, std::size_t expected) {
    out.resize(expected);
    std::size_t done = 0;
    while (done < expected) {
        const ssize_t n = ::read(fd, out.data() + done, expected - done);
        // A signal interrupted the call before any data moved, so trying again loses nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // The file got shorter since its size was taken; what was read is kept.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    // End of file was already met above. When the expected size was reached, even if it is 0, the
    // chunk loop looks for more: a file of 100 bytes that grew to 150 yields the last 50 there.
    if (done < expected) return true;
    std::array<std::uint8_t, readChunkBytes> chunk{};
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the bytes, so done moves on by n. A result of 0 counts as
        // failure, or the loop could spin forever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// Status of the path, logging errors other than "does not exist".
std::filesystem::file_status statusOf(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec && status.type() != std::filesystem::file_type::not_found)
        Log::warning("cannot inspect " + path.string() + ": " + ec.message());
    return status;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> FileIO::readBytes(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Log::warning("cannot open " + file.string() + ": " + errnoText());
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> result;
    struct stat info {};
    // The buffer for a huge file may not fit in memory; catching that here lets the close below
    // run and leaves the result nullopt.
    try {
        // Asks the open descriptor, so size and type belong to the file being read even if the
        // path is replaced meanwhile.
        if (::fstat(fd, &info) != 0) {
            Log::warning("cannot inspect " + file.string() + ": " + errnoText());
        } else if (!S_ISREG(info.st_mode)) {
            Log::warning("cannot read " + file.string() + ": not a regular file");
        } else {
            std::vector<std::uint8_t> bytes;
            if (readAll(fd, bytes, static_cast<std::size_t>(info.st_size)))
                result = std::move(bytes);
            else
                Log::warning("cannot read " + file.string() + ": " + errnoText());
        }
    } catch (const std::bad_alloc&) {
        Log::error("cannot read " + file.string() + ": out of memory");
    }
    ::close(fd);
    return result;
}

std::optional<std::string> FileIO::readText(const std::filesystem::path& file) {
    const std::optional<std::vector<std::uint8_t>> bytes = readBytes(file);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // Only a mark at the very start is dropped; the same three bytes later in the text stay.
    if (text.starts_with(utf8Bom)) text.erase(0, utf8Bom.size());
    return text;
}

std::optional<std::vector<std::string>> FileIO::readLines(const std::filesystem::path& file) {
    const std::optional<std::string> text = readText(file);
    if (!text) return std::nullopt;
    return LineCursor::allLines(*text);
}

bool FileIO::writeBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, WriteMode mode) {
    // O_EXCL makes the open itself fail when the file exists, so no other process can slip in
    // between a check and the creation. O_TRUNC empties an existing file at once, so a later
    // failure has already lost the old content.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == WriteMode::CreateNew ? O_EXCL : O_TRUNC);
    const int fd = ::open(file.c_str(), flags, 0666);
    if (fd < 0) {
        Log::warning("cannot create " + file.string() + ": " + errnoText());
        return false;
    }
    const bool written = writeAll(fd, bytes);
    // Saved now because close() may change errno.
    const std::string writeError = written ? std::string() : errnoText();
    // Some filesystems report a failed write only on close, so its result counts too.
    const bool closed = ::close(fd) == 0;
    if (written && closed) return true;
    Log::error("cannot write " + file.string() + ": " + (written ? errnoText() : writeError));
    // A file this call created is not left behind half written.
    if (mode == WriteMode::CreateNew) ::unlink(file.c_str());
    return false;
}

bool FileIO::writeText(const std::filesystem::path& file, std::string_view text, WriteMode mode) {
    return writeBytes(file, asBytes(text), mode);
}

bool FileIO::replaceAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::optional<AtomicFileWriter> writer = AtomicFileWriter::create(file);
    // Stops at the first step that fails; the writer's destructor then removes the temp file.
    return writer && writer->write(bytes) && writer->commit(CommitSync::Durable);
}

bool FileIO::replaceAtomically(const std::filesystem::path& file, std::string_view text) {
    return replaceAtomically(file, asBytes(text));
}

bool FileIO::exists(const std::filesystem::path& path) {
    return std::filesystem::exists(statusOf(path));
}

bool FileIO::isFile(const std::filesystem::path& path) {
    return std::filesystem::is_regular_file(statusOf(path));
}

bool FileIO::isDirectory(const std::filesystem::path& path) {
    return std::filesystem::is_directory(statusOf(path));
}

std::optional<std::uintmax_t> FileIO::fileSize(const std::filesystem::path& file) {
    const std::filesystem::file_status status = statusOf(file);
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (!std::filesystem::is_regular_file(status)) {
        Log::warning("cannot get the size of " + file.string() + ": not a regular file");
        return std::nullopt;
    }
    std::error_code ec;
    // The file can vanish after the status check, so this call's own error is still handled.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        Log::warning("cannot get the size of " + file.string() + ": " + ec.message());
        return std::nullopt;
    }
    return size;
}

}  // namespace rcsim::platform
