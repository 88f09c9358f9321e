/*
 * Builds the names of stored files, reads, writes and deletes them, and fetches web text as lines.
 * The functions taking a data folder, a subfolder and a file join them through cPath1 and cPath,
 * while ReadAllBytes and GetDirectories take a finished path. Both deletions first turn the name
 * into a path relative to an allowed root with strictlyInside, and hand only that relative path to
 * a ConfinedDir. Failures surface differently: line and stream reads return nothing, WriteAllLines
 * logs, and the byte functions and GetDirectories throw.
 */
#include "core/FileUtils.h"

#include "platform/io/ConfinedDir.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/net/CurlTransfer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace rcsim {

namespace {

// Removes at most one character, so a caller that wants both a slash and a backslash gone has to
// nest two calls.
std::string_view withoutSuffix(std::string_view text, char c) {
    if (!text.empty() && text.back() == c) text.remove_suffix(1);
    return text;
}

std::string_view withoutPrefix(std::string_view text, char c) {
    if (!text.empty() && text.front() == c) text.remove_prefix(1);
    return text;
}

/// The path of target below root when it lies strictly inside it (lexically, both made absolute).
std::optional<std::string> strictlyInside(const fs::path& target, const fs::path& root) {
    // Both paths are normalised before the comparison, so ".." parts are resolved first:
    // "/d/a/../x" below "/d" gives "x", while "/d/../x" is refused. An empty root is refused
    // instead of standing for the current directory, and a target equal to the root gives "." and
    // is refused too, so a root can never be deleted itself.
    std::error_code error;
    const fs::path absoluteTarget = fs::absolute(target, error).lexically_normal();
    if (error) return std::nullopt;
    const fs::path absoluteRoot = fs::absolute(root, error).lexically_normal();
    if (error || root.empty()) return std::nullopt;
    if (!pf::isLexicallyWithin(absoluteTarget, absoluteRoot)) return std::nullopt;
    const fs::path relative = absoluteTarget.lexically_relative(absoluteRoot);
    const std::string text = relative.generic_string();
    if (text.empty() || text == ".") return std::nullopt;
    return text;
}

/// Lines of a text, CR, LF and CRLF ending a line; a leading byte-order mark skipped.
TextLines splitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    TextLines lines;
    std::size_t start = 0;
    // An empty line between two line ends is kept, but a line end at the very end adds no further
    // line: "a\r\nb\n\nc\n" gives "a", "b", "" and "c".
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // The LF of a CRLF pair is skipped here, otherwise each such pair would yield an extra
        // empty line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace

// An empty folder stays empty, so the joined name becomes relative instead of starting at "/".
// Otherwise one trailing slash, then one trailing backslash, is replaced by a single "/": "data",
// "data/" and "data\" all give "data/".
std::string FileUtils::cPath1(std::string_view appDataPath) {
    if (appDataPath.empty()) return {};
    std::string_view base = withoutSuffix(withoutSuffix(appDataPath, '/'), '\\');
    return std::string(base) + "/";
}

// Unlike cPath1, this also drops a leading separator, because the result is appended to a folder
// that already ends in "/": "/app/7/" becomes "app/7/".
std::string FileUtils::cPath(std::string_view path) {
    if (path.empty()) return {};
    std::string_view folder = withoutSuffix(withoutSuffix(path, '/'), '\\');
    folder = withoutPrefix(withoutPrefix(folder, '/'), '\\');
    return std::string(folder) + "/";
}

std::string FileUtils::getStoredFileName(std::string_view appDataPath, std::string_view path, std::string_view file) {
    return cPath1(appDataPath) + cPath(path) + std::string(file);
}

// An empty file gives the same result as a missing one, so a returned list holds at least one
// line.
std::optional<TextLines> FileUtils::ReadAllLines(std::string_view appDataPath, std::string_view path,
                                                 std::string_view file) {
    const fs::path name = getStoredFileName(appDataPath, path, file);
    if (!pf::FileIO::isFile(name)) return std::nullopt;
    std::optional<TextLines> lines = pf::FileIO::readLines(name);
    if (!lines || lines->empty()) return std::nullopt;
    return lines;
}

std::unique_ptr<std::istream> FileUtils::createStreamReader(std::string_view appDataPath, std::string_view path,
                                                            std::string_view file) {
    const fs::path name = getStoredFileName(appDataPath, path, file);
    if (!pf::FileIO::isFile(name)) return nullptr;
    auto reader = std::make_unique<std::ifstream>(name, std::ios::binary);
    if (!reader->is_open()) return nullptr;
    char mark[3] = {};
    reader->read(mark, 3);
    // Without a byte-order mark the three bytes belong to the content and must be read again. A
    // file shorter than three bytes has set the fail state by now, and seekg would do nothing
    // without the clear before it.
    if (reader->gcount() != 3 || std::string_view(mark, 3) != "\xEF\xBB\xBF") {
        reader->clear();
        reader->seekg(0);
    }
    return reader;
}

void FileUtils::WriteAllLines(std::string_view appDataPath, std::string_view path, std::string_view file,
                              const std::optional<TextLines>& lines) {
    // No list leaves the stored file untouched, whereas an empty list writes an empty file, which
    // ReadAllLines then reports as nothing.
    if (!lines) return;
    const std::string name = getStoredFileName(appDataPath, path, file);
    std::string text;
    for (const std::string& line : *lines) text.append(line).push_back('\n');
    if (pf::FileIO::replaceAtomically(name, std::string_view(text))) return;
    pf::Log::warning("FileUtils: WriteAllLines: filename=" + name);
    pf::Log::warning("write exception could not create or replace the file");
}

void FileUtils::WriteAllBytes(std::string_view appDataPath, std::string_view path, std::string_view file,
                              std::span<const std::uint8_t> bytes) {
    const std::string name = getStoredFileName(appDataPath, path, file);
    if (!pf::FileIO::writeBytes(name, bytes, pf::WriteMode::CreateNew))
        throw std::runtime_error("WriteAllBytes: cannot create " + name);
}

std::vector<std::uint8_t> FileUtils::ReadAllBytes(std::string_view file) {
    std::optional<std::vector<std::uint8_t>> bytes = pf::FileIO::readBytes(fs::path(file));
    if (!bytes) throw std::runtime_error("ReadAllBytes: cannot read " + std::string(file));
    return std::move(*bytes);
}

std::vector<std::string> FileUtils::GetDirectories(std::string_view folder) {
    std::error_code error;
    std::vector<std::string> folders;
    // Links are not listed: a link inside the data folder must not lead a scan out of it.
    for (fs::directory_iterator it(fs::path(folder), error), end; !error && it != end; it.increment(error))
        if (it->symlink_status(error).type() == fs::file_type::directory) folders.push_back(it->path().string());
    if (error) throw std::runtime_error("GetDirectories: cannot list " + std::string(folder) + ": " + error.message());
    // Directory iteration has no defined order; sorting gives callers the same sequence each time.
    std::sort(folders.begin(), folders.end());
    return folders;
}

bool FileUtils::FileExists(std::string_view appDataPath, std::string_view path, std::string_view file) {
    return pf::FileIO::isFile(getStoredFileName(appDataPath, path, file));
}

void FileUtils::DeleteFile(const DeleteRoots& roots, std::string_view appDataPath, std::string_view path,
                           std::string_view file) {
    const std::string name = getStoredFileName(appDataPath, path, file);
    pf::Log::info("DeleteFile " + name);
    // With an empty data folder every deletion is refused. The joined name may climb out through
    // "..": folder "/d/app", path "../.." and file "x" end at "/x", which is not below "/d".
    const std::optional<std::string> relative =
        roots.dataFolder.empty() ? std::nullopt : strictlyInside(name, roots.dataFolder);
    if (!relative) {
        pf::Log::warning("DeleteFile refused outside the data folder: " + name);
        return;
    }
    pf::ConfinedDir(roots.dataFolder).removeFile(*relative);
}

void FileUtils::DeleteDir(const DeleteRoots& roots, std::string_view appDataPath, std::string_view path) {
    const std::string name = cPath1(appDataPath) + cPath(path);
    // The first root that strictly contains the folder does the removal, and the rest are not
    // tried. Empty roots are skipped.
    for (const std::string& root : roots.folderRoots) {
        if (root.empty()) continue;
        if (const std::optional<std::string> relative = strictlyInside(name, root)) {
            pf::ConfinedDir(root).removeAll(*relative);
            return;
        }
    }
    pf::Log::warning("DeleteDir refused outside the cache and imported-model folders: " + name);
}

bool FileUtils::isWebAddress(std::string_view address) {
    return address.starts_with("http://") || address.starts_with("https://");
}

// Empty lines are dropped, so an index in the result need not match the line number in the text. A
// text of nothing but line ends gives nothing, while a line of spaces is kept.
std::optional<TextLines> FileUtils::webTextLines(std::string_view text) {
    TextLines lines = splitLines(text);
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    if (lines.empty()) return std::nullopt;
    return lines;
}

std::optional<TextLines> FileUtils::readWebFileLines(std::string_view address, const pf::HttpOptions& options,
                                                     pf::TransferControl* control, pf::HttpOutcome* outcome) {
    if (debugFlag) pf::Log::debug("readWebFileLines: " + std::string(address));
    if (!isWebAddress(address)) {
        if (debugFlag) pf::Log::debug("readWebFDileLines error: not a web address");
        if (outcome != nullptr) *outcome = pf::HttpOutcome{false, 0, "not a web address"};
        return std::nullopt;
    }
    // The whole body is collected before it is split, since a chunk may end in the middle of a
    // line or between CR and LF.
    std::string body;
    const auto sink = [&body](std::string_view chunk) {
        body.append(chunk);
        return true;
    };
    const pf::HttpOutcome result = pf::CurlTransfer(std::string(address), options).run(sink, control);
    // The outcome is stored before the result is judged, so a caller can tell a failed transfer
    // from a successful one without any non-empty line; both return nothing.
    if (outcome != nullptr) *outcome = result;
    if (!result.ok) {
        if (debugFlag) pf::Log::debug("readWebFDileLines error: " + result.error);
        return std::nullopt;
    }
    std::optional<TextLines> lines = webTextLines(body);
    if (!lines) {
        if (debugFlag) pf::Log::debug("readWebFileLines returns null");
        return std::nullopt;
    }
    if (debugFlag) pf::Log::debug("readWebFileLines returns lines #=" + std::to_string(lines->size()));
    return lines;
}

}  // namespace rcsim
