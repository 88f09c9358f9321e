// Context: the content cache and the start-up preload.
//
// Server text files (lists, "desc.txt", "params.txt", templates, options) are
// fetched through getFile, which keeps a copy below the data folder P:
//   list / options:  P/appID/<name>            from webAddress/<name>
//   item file:       P/appID/<prodId>/<name>   from webAddress/<prodLoc>/<name>
// Web first: a fetch that brings lines replaces the copy; otherwise the copy is
// returned. Cache first: the copy when it has lines, else a fetch that is
// stored. A failed fetch (no connection, HTTP status >= 400) writes nothing, so
// an error page never becomes a cached list or description. getFile blocks
// (the start-up worker and the start-up steps use it); fetchFile is the same
// rule as a task whose request the frame loop polls (the downloads use it).
//
// Start-up: the first request that times out marks the server unreachable for
// the rest of the start-up, so a server that accepts connections and never
// answers costs one time-out, not one per request.
//
// The initial content archive shipped with the app is unpacked into P once per
// application identifier and version; the version is stored (at start-up stage
// 9) only after an extraction that succeeded.

#include "core/Context.h"
#include "core/UpdateProducts.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/io/Preferences.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/ZipExtractor.h"
#include "platform/net/RequestPool.h"
#include "platform/net/WebRequest.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace rcsim {

namespace {

/// A part that may be empty, else one the checked join accepts.
bool isSafeOptional(const std::string& part) {
    return part.empty() || pf::joinChecked("root", part).has_value();
}

/// The places one fetch of the rule reads and writes.
struct FetchPlaces {
    std::string address;      ///< source folder + "/" + name
    std::string cacheFolder;  ///< appID, or appID + "/" + prodId
};

FetchPlaces placesOf(const std::string& url, const std::string& appID, const std::string& prodId,
                     const std::string& prodLoc, const std::string& name) {
    const std::string source = prodLoc.empty() ? url : url + "/" + prodLoc;
    return {source + "/" + name, prodId.empty() ? appID : appID + "/" + prodId};
}

/// Every part from a list or a parameter file names a place below P and below the content address.
bool safeParts(const std::string& prodId, const std::string& prodLoc, const std::string& name) {
    return isSafeOptional(prodId) && isSafeOptional(prodLoc) && pf::joinChecked("root", name).has_value();
}

void storeCopy(const std::string& p, const std::string& cacheFolder, const std::string& name,
               const std::optional<TextLines>& lines) {
    std::error_code error;
    fs::create_directories(fs::path(p) / cacheFolder, error);
    FileUtils::WriteAllLines(p, cacheFolder, name, lines);
}

void traceStart(const std::string& url, const std::string& appID, const std::string& prodId, const std::string& prodLoc,
                const std::string& name, bool webFirst) {
    if (Context::debugFlag)
        pf::Log::debug("getFile: " + url + " appID=" + appID + " prodId=" + prodId + " prodLoc=" + prodLoc +
                       " name=" + name + " cache=" + (webFirst ? "True" : "False"));
}

void traceEnd(const std::string& address, const std::optional<TextLines>& lines) {
    if (Context::debugFlag)
        pf::Log::debug("getFile: " + address + (lines ? " #lines=" + pf::TextNumbers::format(lines->size()) : " is NULL"));
}

void refuse(const FetchPlaces& places, const std::string& prodLoc, const std::string& name) {
    pf::Log::warning("getFile: refused unsafe path " + places.cacheFolder + " / " + prodLoc + " / " + name);
}

}  // namespace

std::optional<TextLines> Context::getFile(const std::string& p, const std::string& url, const std::string& appID,
                                          const std::string& prodId, const std::string& prodLoc,
                                          const std::string& name, bool webFirst) {
    const FetchPlaces places = placesOf(url, appID, prodId, prodLoc, name);
    traceStart(url, appID, prodId, prodLoc, name, webFirst);
    try {
        if (!safeParts(prodId, prodLoc, name)) {
            refuse(places, prodLoc, name);
            return std::nullopt;
        }
        std::optional<TextLines> lines;
        if (!webFirst) lines = FileUtils::ReadAllLines(p, places.cacheFolder, name);
        if (!lines) {
            lines = readWebFileLines(places.address);
            if (lines)
                storeCopy(p, places.cacheFolder, name, lines);
            else if (webFirst)
                lines = FileUtils::ReadAllLines(p, places.cacheFolder, name);
        }
        traceEnd(places.address, lines);
        return lines;
    } catch (const std::exception& failure) {
        if (debugFlag) {
            pf::Log::debug(std::string("getFile exeption=") + failure.what());
            pf::Log::debug("file " + places.address);
        }
        return std::nullopt;
    }
}

pf::Task Context::fetchFile(std::string p, std::string url, std::string appID, std::string prodId, std::string prodLoc,
                            std::string name, bool webFirst, std::optional<TextLines>& lines) {
    lines.reset();
    const FetchPlaces places = placesOf(url, appID, prodId, prodLoc, name);
    traceStart(url, appID, prodId, prodLoc, name, webFirst);
    if (!safeParts(prodId, prodLoc, name)) {
        refuse(places, prodLoc, name);
        co_return;
    }
    if (!webFirst) lines = FileUtils::ReadAllLines(p, places.cacheFolder, name);
    if (!lines) {
        std::optional<TextLines> fetched;
        co_await fetchWebFileLines(places.address, fetched);
        if (fetched)
            storeCopy(p, places.cacheFolder, name, fetched);
        else if (webFirst)
            fetched = FileUtils::ReadAllLines(p, places.cacheFolder, name);
        lines = std::move(fetched);
    }
    traceEnd(places.address, lines);
}

std::optional<TextLines> Context::getFile(const std::string& p, const std::string& url, const std::string& appID,
                                          const std::string& prodId, const std::string& prodLoc,
                                          const std::string& name) {
    return getFile(p, url, appID, prodId, prodLoc, name, deleteCache);
}

std::optional<TextLines> Context::readWebFileLines(const std::string& address) {
    if (serverUnreachable.load(std::memory_order_acquire)) {
        if (debugFlag) pf::Log::debug("readWebFileLines: " + address + " skipped, the server is unreachable");
        return std::nullopt;
    }
    pf::HttpOutcome outcome;
    std::optional<TextLines> lines = FileUtils::readWebFileLines(address, webOptions, nullptr, &outcome);
    if (outcome.timedOut && startingUp_.load(std::memory_order_acquire) &&
        !serverUnreachable.exchange(true, std::memory_order_acq_rel))
        pf::Log::warning("Context: " + address +
                         " timed out; the rest of the start-up takes the server as unreachable and uses the "
                         "cached and shipped content");
    return lines;
}

pf::Task Context::fetchWebFileLines(std::string address, std::optional<TextLines>& lines) {
    lines.reset();
    if (!FileUtils::isWebAddress(address)) co_return;
    const std::shared_ptr<pf::WebRequest> request = requestPool().get(address, webOptions);
    co_await pf::awaitPoll(*request);  // the local keeps the request alive
    if (request->succeeded()) lines = FileUtils::webTextLines(request->text());
}

FileUtils::DeleteRoots Context::deletionRoots() const {
    FileUtils::DeleteRoots roots;
    if (apath.empty()) return roots;
    roots.dataFolder = apath;
    for (const std::string& area : {appID, userModels})
        if (!area.empty()) roots.folderRoots.push_back((fs::path(apath) / area).string());
    return roots;
}

std::optional<TextLines> Context::readFileLines(const std::string& appPath, const std::string& path,
                                                const std::string& name) {
    if (debugFlag) pf::Log::debug("readFileLines: appPath=" + appPath + " path=" + path + " name=" + name);
    return FileUtils::ReadAllLines(appPath, path, name);
}

void Context::preloadFiles(const std::string& p) {
    pf::Log::info("preloadFiles start");
    extractCachedFiles();
    try {
        storeModList = GameItemList{};
        storeLanList = GameItemList{};
        if (useRemoteContent) {
            storeModList = readGameItems(p, webAddress, appID, modelList);
            storeLanList = readGameItems(p, webAddress, appID, landscapeList);
            UpdateProducts().update(this);
        }
        pf::Log::info("preloadFiles end");
    } catch (const std::exception& failure) {
        pf::Log::warning(std::string("preloadFiles failed: exception: ") + failure.what());
    }
}

void Context::extractCachedFiles() {
    pf::Log::info("******************* extract cache files start, look for " + cacheDataVersion);
    if (foundDataVersion == cacheDataVersion) {
        pf::Log::info("******************* extract not needed, found " + foundDataVersion);
        cacheExtracted = true;
        return;
    }
    pf::Log::info("******************* proceed to extract " + streamingAssetsPath + " " + apath);
    const fs::path copy = fs::path(apath) / cacheFileName;
    try {
        // On the desktop the shipped files are plain files: the copy is a file copy.
        const fs::path source = fs::path(streamingAssetsPath) / cacheFileName;
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        pf::ZipExtractOptions options;
        options.createEmptyFolders = false;
        const pf::ZipExtractResult unpacked = pf::ZipExtractor::extractAll(copy, apath, options);
        if (!unpacked.ok) throw std::runtime_error("cannot unpack " + copy.string() + ": " + unpacked.error);
        cacheExtracted = true;
        pf::Log::info("**************** extract on andorid systems completed! ***********");
    } catch (const std::exception& failure) {
        pf::Log::warning(std::string("********** extract cache files exeption ") + failure.what());
    }
    std::error_code error;
    fs::remove(copy, error);
}

void Context::extractCachedFilesDelete() {
    if (!cacheExtracted) {
        pf::Log::warning("******************* extract cache files failed, cache ver " + cacheDataVersion +
                         " not stored; the next start extracts again");
        return;
    }
    preferences().setString(cacheDataVersionName, cacheDataVersion);
    preferences().save();
    pf::Log::info("******************* extract cache files end, wrote cache ver=" + cacheDataVersion);
}

}  // namespace rcsim
