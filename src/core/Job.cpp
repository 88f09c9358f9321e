/*
 * Fetches model archives, named directly or through a list, and unpacks them into the user-model
 * folder. OnStart prepares the folder, the options and a fresh cancel control; ThreadFunction then
 * chooses by extension between loadZip and importList, whose lines go through loadZip too and may
 * end in patchParams. Problems are reported in two ways: some steps set retCode and go on, others
 * throw and ThreadFunction turns that into code 4. A failed download is only logged by readWebFile
 * and shows up when loadZip cannot open the archive.
 */
#include "core/Job.h"

#include "core/Context.h"
#include "core/FileUtils.h"
#include "platform/io/AtomicFileWriter.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"
#include "platform/io/ZipExtractor.h"
#include "platform/net/CurlTransfer.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace rcsim {

namespace {

void debugLine(const std::string& line) {
    if (Context::debugFlag) pf::Log::debug(line);
}

/// The last four characters in lower case ("" for a shorter text).
std::string lowerExtension(std::string_view name) {
    // The four characters include the dot, so "Plane.ZIP" gives ".zip".
    if (name.size() < 4) return {};
    std::string extension(name.substr(name.size() - 4));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool isWebAddress(std::string_view address) {
    // The comparison is case-sensitive: a scheme in capitals is refused.
    return address.starts_with("http://") || address.starts_with("https://");
}

}  // namespace

Job::Job() = default;

Job::~Job() {
    // The thread has to end here: once the base destructor runs, this class's fields and its
    // CancelWork override are already gone.
    joinThread();
}

void Job::CancelWork() {
    // transfer_ holds a control from construction on, so cancelling before the first start is
    // valid.
    transfer_->cancel();
}

void Job::setURL(std::string u) {
    url = std::move(u);
}

void Job::Log(const std::string& s) {
    // The list has no lock, and the job thread appends to it during a run; read it from elsewhere
    // only after the thread has ended.
    tlist.push_back(s);
    pf::Log::info(s);
}

void Job::OnStart() {
    Log("Import Started");
    transfer_.emplace();  // Start calls this only between runs: no transfer holds the old control
    ctx = Context::getContext();
    // On a first run without a data folder, path stays empty and ThreadFunction reports that as
    // code 4.
    if (ctx == nullptr || ctx->apath.empty()) return;
    path = ctx->apath + "/" + ctx->userModels + "/";
    options_ = ctx->importOptions;
    std::error_code error;
    fs::create_directories(path, error);
}

void Job::OnFinish() {
    Log("Import Ended");
    // The context may have been replaced during the import. The pointers are compared before ctx
    // is used, so an old one is not dereferenced.
    if (ctx != nullptr && Context::getContext() == ctx) ctx->loadDownloadedModels();
}

void Job::OnAbort() {
    Log("*** Error 7: Job Aborted");
}

void Job::ThreadFunction() {
    try {
        // Set ahead of the early return below, which leaves 1 as the result; it goes back to 0
        // once the name has been split off.
        retCode = 1;
        const std::size_t slash = url.rfind('/');
        if (slash == 0) return;
        std::string folderAddress;
        // "x/y/a.zip" splits into "x/y" and "a.zip". An address without a slash skips this and
        // ends with code 4 further down.
        if (slash != std::string::npos) {
            folderAddress = url.substr(0, slash);
            zipFileName = url.substr(slash + 1);
            debugLine("url=" + url + " zipName=" + zipFileName);
        }
        if (zipFileName.size() < 4) throw std::runtime_error("no archive or list name in " + url);
        const std::string extension = lowerExtension(zipFileName);
        retCode = 0;
        if (path.empty()) throw std::runtime_error("no data folder");
        if (!isWebAddress(url)) {
            Log("*** Error 9: not an http(s) address " + url);
            retCode = 4;
        } else if (extension == ".zip") {
            Log("Model zip file URL=" + url);
            loadZip(folderAddress, zipFileName, false);
        } else if (extension == ".lst") {
            Log("List (.lst) file URL=" + url);
            importList();
        } else {
            Log("*** Error 11: neither a .zip nor a .lst address " + url);
            retCode = 4;
        }
    } catch (const std::exception& failure) {
        Log(std::string("*** Eror 3: Exception=") + failure.what());
        retCode = 4;
    }
}

void Job::importList() {
    const std::optional<TextLines> lines = FileUtils::readWebFileLines(url, options_, &*transfer_);
    if (!lines) {
        debugLine("reading web file=" + url + " failed - not found");
        Log("*** Error 10: list file not read " + url);
        retCode = 4;
        return;
    }
    bool endOfList = false;
    // The abort flag is tested between lines, so no further archive is begun after an abort.
    for (std::size_t i = 0; i < lines->size() && !endOfList && !isAborted; ++i)
        importListLine(i, (*lines)[i], endOfList);
}

void Job::importListLine(std::size_t index, const std::string& line, bool& endOfList) {
    Log("Line #" + pf::TextNumbers::format(index) + " line=" + line);
    // Dropping empty pieces makes several spaces count as one, which the test for exactly three
    // words relies on.
    const std::vector<std::string> words =
        pf::TextTokens::splitCopies(pf::TextTokens::trim(line), " ", pf::EmptyPieces::Drop);
    if (words.empty()) return;
    const std::string& address = words[0];
    debugLine("Processing Line#=" + pf::TextNumbers::format(index) + " words[0]=" + address);
    const std::size_t slash = address.rfind('/');
    // A first word such as "/end" closes the list without an error; the lines after it are not
    // read.
    if (slash == 0) {
        debugLine("Line#=" + pf::TextNumbers::format(index) + " skipped  line=" + line);
        endOfList = true;
        return;
    }
    // A first word without any slash is passed over, and the list goes on.
    if (slash == std::string::npos) return;
    if (!isWebAddress(address)) {
        Log("*** Error 9: not an http(s) address " + address);
        retCode = 4;
        return;
    }
    const std::string folderAddress = address.substr(0, slash);
    const std::string name = address.substr(slash + 1);
    Log("Loading model zip url=" + folderAddress + " zip name=" + name);
    // An empty result means the name does not end in ".zip" and stops the list without setting a
    // code. An exception from here leaves the whole loop, so later lines are not imported either.
    const std::optional<std::vector<std::string>> entries = loadZip(folderAddress, name, true);
    if (!entries) {
        endOfList = true;
        return;
    }
    std::string mainFolder;
    switch (layoutOf(*entries, &mainFolder)) {
        case Layout::NoParams:
            Log("*** Error 1: improper model folder format");
            retCode = 1;
            return;
        case Layout::NoMainFolder:
            Log("*** Error 2: improper model folder format - no main folder");
            retCode = 2;
            return;
        case Layout::MainFolder:
            // With the words "x/plane.zip 3 7" the new first line is "3 7".
            if (words.size() == 3) patchParams(mainFolder, words[1] + " " + words[2]);
            return;
    }
}

Job::Layout Job::layoutOf(const std::vector<std::string>& entries, std::string* mainFolder) {
    static constexpr std::string_view kParams = "params.txt";
    for (const std::string& entry : entries) {
        // The first match decides. "Plane/params.txt" gives the folder "Plane", a bare
        // "params.txt" has no main folder, and "Plane/old_params.txt" is passed over because no
        // slash stands before the name.
        if (!entry.ends_with(kParams)) continue;
        const std::size_t start = entry.size() - kParams.size();
        if (start == 0) return Layout::NoMainFolder;
        if (entry[start - 1] != '/') continue;
        if (mainFolder != nullptr) *mainFolder = entry.substr(0, start - 1);
        return Layout::MainFolder;
    }
    return Layout::NoParams;
}

void Job::patchParams(const std::string& mainFolder, const std::string& firstLine) {
    Log("* Info 1: modifying params for dirName=" + mainFolder);
    std::optional<TextLines> lines;
    // The folder name comes out of the archive, so it is checked against path before it is used
    // for reading; a refused name ends with code 3.
    if (pf::joinChecked(path, mainFolder)) lines = FileUtils::ReadAllLines(path, mainFolder, "params.txt");
    if (!lines) {
        Log("* Info 1:param lines is null for " + path + mainFolder);
        retCode = 3;
        return;
    }
    // The line is put in front, so the former first line stays as the second.
    lines->insert(lines->begin(), firstLine);
    FileUtils::WriteAllLines(path, mainFolder, "params.txt", lines);
}

std::optional<std::vector<std::string>> Job::loadZip(const std::string& folderAddress, const std::string& name,
                                                     bool modelFolderOnly) {
    if (lowerExtension(name) != ".zip") return std::nullopt;
    const std::optional<fs::path> archive = pf::joinChecked(path, name);
    if (!archive) throw std::runtime_error("unsafe archive name " + name);
    // An archive already lying there is used without a transfer. readWebFile does not throw on
    // failure, so a missing file is noticed by the listing or unpacking below.
    if (!pf::FileIO::exists(*archive)) readWebFile(folderAddress + "/" + name, *archive);

    std::vector<std::string> entries;
    bool unpacked = false;
    try {
        // List imports read only the entry names first, so the folder layout is judged before
        // anything is written to disk.
        if (modelFolderOnly) {
            std::optional<std::vector<std::string>> listed = pf::ZipExtractor::listEntries(*archive);
            if (!listed) throw std::runtime_error("cannot read the archive " + name);
            entries = std::move(*listed);
        }
        if (!modelFolderOnly || layoutOf(entries, nullptr) == Layout::MainFolder) {
            entries = Unzip(path, *archive);
            unpacked = true;
        }
    } catch (const std::exception&) {
        // A later import of the same address fetches the archive anew.
        removeArchive(*archive);
        throw;
    }
    // Written after a successful unpack; the number is the count of entries.
    if (unpacked) Log("*** Error 4: loadZip ret dirFileName=" + pf::TextNumbers::format(entries.size()));
    removeArchive(*archive);
    return entries;
}

void Job::readWebFile(const std::string& address, const fs::path& destination) {
    try {
        if (!isWebAddress(address)) throw std::runtime_error("not an http(s) address " + address);
        std::optional<pf::AtomicFileWriter> file = pf::AtomicFileWriter::create(destination);
        if (!file) throw std::runtime_error("cannot create a file beside " + destination.string());
        // The sink returns false when the job is aborted or a write fails.
        const auto sink = [this, &file](std::string_view chunk) { return !isAborted && file->write(chunk); };
        const pf::HttpOutcome outcome = pf::CurlTransfer(address, options_).run(sink, &*transfer_);
        if (!outcome.ok) throw std::runtime_error(address + ": " + outcome.error);
        // Storing under the final name comes last, after the whole transfer succeeded, so a
        // partial download is not taken for an archive by a later import.
        if (!file->commit()) throw std::runtime_error("cannot store " + destination.string());
    } catch (const std::exception& failure) {
        Log(std::string("*** Error 8: readWebFile Exception ") + failure.what());
    }
}

std::vector<std::string> Job::Unzip(const fs::path& folder, const fs::path& archive) {
    pf::ZipExtractResult result = pf::ZipExtractor::extractAll(archive, folder);
    if (!result.ok) throw std::runtime_error("cannot unpack " + archive.filename().string() + ": " + result.error);
    // The explicit move is needed because a member of a local object is not moved by a plain
    // return.
    return std::move(result.entryNames);
}

void Job::removeArchive(const fs::path& archive) {
    pf::Log::info("DeleteFile " + archive.string());
    std::error_code error;
    // The error code form matters in loadZip's handler: a failed deletion must not replace the
    // exception being passed on. A file that does not exist is no error.
    fs::remove(archive, error);
    if (error) debugLine("*** Error 6: loadZip exception " + error.message());
}

}  // namespace rcsim
