#pragma once
// The model import job: imports models made of files from a web address into
// the user-model folder "UserModels" below the data folder, on its own thread.
//
// Address (url): an http(s) address ending in ".zip" (one archive) or ".lst"
// (case-insensitive). A ".lst" file holds one import per line, words separated
// by spaces: the archive's http(s) address, optionally followed by exactly two
// words that become, joined by a space, the new first line of the model's
// "params.txt". An archive of a list line must hold one main folder with
// "params.txt" directly in it; one that does not is not unpacked at all.
// Archives are fetched to a temporary name beside their final name in
// "UserModels" (an HTTP error body is never kept), unpacked by the zip
// extractor (which refuses "..", absolute names, links and the like as a
// whole) and deleted, also when unpacking fails.
//
// retCode: 0 done; 1 the address's last '/' is its first character, or (list)
// the archive holds no "params.txt"; 2 (list) "params.txt" is not inside a main
// folder; 3 (list) the patched "params.txt" could not be read; 4 any failure:
// no http(s) address, neither ".zip" nor ".lst", a list that cannot be read, an
// archive that cannot be fetched or unpacked. A later list line overwrites the
// code only with an error of its own.
//
// Threads: Start and Finish on the main thread; ThreadFunction touches only the
// job's fields, the network and files below "UserModels". OnFinish has the
// context rescan the imported models. Abort and the destructor cancel a
// running transfer (list or archive) at once and join the thread; a later Start
// transfers again.

#include "core/ThreadedJob.h"
#include "platform/net/HttpOptions.h"
#include "platform/net/TransferControl.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pf = rcsim::platform;

namespace rcsim {

class Context;

class Job : public ThreadedJob {
public:
    Job();
    ~Job() override;

    void setURL(std::string u);

    /// The import (file comment).
    void ThreadFunction() override;
    /// Logs "Import Started", takes the context, sets and creates path.
    void OnStart() override;
    /// Logs "Import Ended" and has the context rescan the imported models.
    void OnFinish() override;
    void OnAbort() override;

    /// Appends s to tlist and writes it to the log.
    void Log(const std::string& s);
    /// Fetches path + name from folderAddress + "/" + name unless it is there, unpacks it below path and
    /// deletes it; the entry names, or nullopt when the name does not end in ".zip". With modelFolderOnly an
    /// archive that is not one main folder holding "params.txt" is not unpacked (its listed entries are
    /// returned). Throws when the archive cannot be read or unpacked.
    std::optional<std::vector<std::string>> loadZip(const std::string& folderAddress, const std::string& name,
                                                    bool modelFolderOnly);
    /// Streams the address into destination through a temporary file; a failure logs "*** Error 8".
    void readWebFile(const std::string& address, const std::filesystem::path& destination);
    /// Every entry of the archive below folder; the entry names. Throws when the archive is refused.
    std::vector<std::string> Unzip(const std::filesystem::path& folder, const std::filesystem::path& archive);

    std::string path;                ///< data folder + "/UserModels/", set by OnStart
    std::string url;                 ///< the address to import
    std::string zipFileName;         ///< last part of the address
    float retCode = 0;               ///< result (file comment); read after Finish returned true
    Context* ctx = nullptr;          ///< the context, taken by OnStart
    std::vector<std::string> tlist;  ///< the job's log lines in order

private:
    enum class Layout { NoParams, NoMainFolder, MainFolder };
    /// Where the first "params.txt" of the entries lies; mainFolder receives its folder.
    static Layout layoutOf(const std::vector<std::string>& entries, std::string* mainFolder);

    void importList();
    void importListLine(std::size_t index, const std::string& line, bool& endOfList);
    void patchParams(const std::string& mainFolder, const std::string& firstLine);
    void removeArchive(const std::filesystem::path& archive);

protected:
    /// Cancels the running transfer.
    void CancelWork() override;

private:
    pf::HttpOptions options_;  ///< copied from the context by OnStart
    /// Of the run's transfers; cancelled by Abort and the destructor, made anew by OnStart.
    std::optional<pf::TransferControl> transfer_{std::in_place};
};

}  // namespace rcsim
