#pragma once
// Stateless file operations of the system: the one way a stored file name is
// composed, whole-file text and byte reading and writing, folder listing and
// deletion, and a text file read from a web address with one blocking request.
// Every operation may run on any thread.
//
// Stored file name = cPath1(appDataPath) + cPath(path) + file. appDataPath is a
// base folder ("" when file is a full name), path a folder below it (may be "")
// and file a file name that may itself contain '/'. The composition is plain
// text: callers put every part that comes from outside input (product ids,
// locations, entry names) through pf::joinChecked before it gets here.
//
// Text files are UTF-8: a byte-order mark is skipped when read; LF, CR and CRLF
// end lines. Written lines are UTF-8 without a byte-order mark, each followed by
// one LF.
//
// Errors come in three groups:
//  - reported by result, never thrown: ReadAllLines, createStreamReader,
//    readWebFileLines (nullopt / null), FileExists (false);
//  - reported by a log line or not at all: WriteAllLines, DeleteFile, DeleteDir;
//  - thrown to the caller as std::runtime_error: WriteAllBytes (also when the
//    file exists), ReadAllBytes, GetDirectories.
//
// Deletion is confined to roots the caller passes (Context::deletionRoots()
// gives the context's; a worker thread keeps a copy): DeleteFile removes only
// files strictly inside the data folder, DeleteDir only folders strictly inside
// one of the folder roots (the cache folder data folder / appID and the
// imported-model folder data folder / "UserModels"); anything else is refused
// with a log line. Links are removed, never followed.

#include "platform/net/HttpOptions.h"
#include "platform/net/HttpResult.h"
#include "platform/net/TransferControl.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pf = rcsim::platform;

namespace rcsim {

/// Lines of a text file, without their terminators.
using TextLines = std::vector<std::string>;

class FileUtils {
public:
    /// Where deletions may happen.
    struct DeleteRoots {
        std::string dataFolder;                ///< DeleteFile: files strictly inside it
        std::vector<std::string> folderRoots;  ///< DeleteDir: folders strictly inside one of them
    };

    /// Enables the trace lines of readWebFileLines.
    static inline bool debugFlag = false;

    /// "" for ""; otherwise one trailing '/' removed, then one trailing '\', and '/' appended.
    static std::string cPath1(std::string_view appDataPath);
    /// "" for ""; otherwise one trailing '/', one trailing '\', one leading '/' and one leading '\'
    /// removed (each when present), and '/' appended.
    static std::string cPath(std::string_view path);
    static std::string getStoredFileName(std::string_view appDataPath, std::string_view path, std::string_view file);

    /// Every line, empty ones included; nullopt when the file cannot be opened or holds no line.
    static std::optional<TextLines> ReadAllLines(std::string_view appDataPath, std::string_view path,
                                                 std::string_view file);
    /// A text reader on the file, null when it cannot be opened.
    static std::unique_ptr<std::istream> createStreamReader(std::string_view appDataPath, std::string_view path,
                                                            std::string_view file);
    /// Creates or replaces the file (atomically) with the lines; nothing for nullopt. A failure writes
    /// "FileUtils: WriteAllLines: filename=" + name and "write exception " + reason to the log.
    static void WriteAllLines(std::string_view appDataPath, std::string_view path, std::string_view file,
                              const std::optional<TextLines>& lines);
    /// Creates a new file with the bytes; throws when it exists or cannot be written (an existing file
    /// is never touched).
    static void WriteAllBytes(std::string_view appDataPath, std::string_view path, std::string_view file,
                              std::span<const std::uint8_t> bytes);
    /// The whole file; throws when it cannot be read.
    static std::vector<std::uint8_t> ReadAllBytes(std::string_view file);
    /// Full names of the immediate sub-folders, sorted by name; throws when the folder cannot be listed.
    static std::vector<std::string> GetDirectories(std::string_view folder);

    /// True when a regular file (or a link to one) of the composed name exists.
    static bool FileExists(std::string_view appDataPath, std::string_view path, std::string_view file);
    /// Logs "DeleteFile " + name, then deletes the file; a missing file or a failure is ignored. Refused
    /// (with a log line) outside roots.dataFolder.
    static void DeleteFile(const DeleteRoots& roots, std::string_view appDataPath, std::string_view path,
                           std::string_view file);
    /// Deletes the folder cPath1(appDataPath) + cPath(path) with everything in it; a missing folder is
    /// ignored. Refused (with a log line) outside roots.folderRoots.
    static void DeleteDir(const DeleteRoots& roots, std::string_view appDataPath, std::string_view path);

    /// The non-empty lines of the text at an http:// or https:// address, fetched with one blocking
    /// request (a status >= 400 is a failure); nullopt when none remains or on any failure. control (may be
    /// null) lets another thread cancel the request; outcome (may be null) receives how the transfer ended.
    static std::optional<TextLines> readWebFileLines(std::string_view address, const pf::HttpOptions& options = {},
                                                     pf::TransferControl* control = nullptr,
                                                     pf::HttpOutcome* outcome = nullptr);
    /// True for an address readWebFileLines may fetch ("http://" or "https://").
    static bool isWebAddress(std::string_view address);
    /// The non-empty lines of a text as readWebFileLines gives them (CR, LF, CRLF; a byte-order mark
    /// skipped); nullopt when none remains.
    static std::optional<TextLines> webTextLines(std::string_view text);
};

}  // namespace rcsim
