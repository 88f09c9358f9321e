// Context: the content cache and the start-up preload.
//
// Server text files (lists, "desc.txt", "params.txt", templates, options) are
// fetched through getFile, which keeps a copy below the data folder P:
//   list / options:  P/appID/<name>            from webAddress/<name>
//   item file:       P/appID/<prodId>/<name>   from webAddress/<prodLoc>/<name>
// Web first: a fetch that brings lines replaces the copy; otherwise the copy is
// returned. Cache first: the copy when it has lines, else a fetch that is
// stored. A failed fetch (no connection, HTTP status >= 400) writes nothing, so
// an error page never becomes a cached list or description.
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

}  // namespace

std::optional<TextLines> Context::getFile(const std::string& p, const std::string& url, const std::string& appID,
                                          const std::string& prodId, const std::string& prodLoc,
                                          const std::string& name, bool webFirst) {
    const std::string source = prodLoc.empty() ? url : url + "/" + prodLoc;
    const std::string cacheFolder = prodId.empty() ? appID : appID + "/" + prodId;
    const std::string address = source + "/" + name;
    if (debugFlag)
        pf::Log::debug("getFile: " + url + " appID=" + appID + " prodId=" + prodId + " prodLoc=" + prodLoc +
                       " name=" + name + " cache=" + (webFirst ? "True" : "False"));
    try {
        // Every part from a list or a parameter file names a place below P and below the content address.
        if (!isSafeOptional(prodId) || !isSafeOptional(prodLoc) || !pf::joinChecked("root", name)) {
            pf::Log::warning("getFile: refused unsafe path " + cacheFolder + " / " + prodLoc + " / " + name);
            return std::nullopt;
        }
        std::optional<TextLines> lines;
        if (webFirst) {
            lines = readWebFileLines(address);
            if (lines) {
                std::error_code error;
                fs::create_directories(fs::path(p) / cacheFolder, error);
                FileUtils::WriteAllLines(p, cacheFolder, name, lines);
            } else {
                lines = FileUtils::ReadAllLines(p, cacheFolder, name);
            }
        } else {
            lines = FileUtils::ReadAllLines(p, cacheFolder, name);
            if (!lines) {
                lines = readWebFileLines(address);
                if (lines) {
                    std::error_code error;
                    fs::create_directories(fs::path(p) / cacheFolder, error);
                    FileUtils::WriteAllLines(p, cacheFolder, name, lines);
                }
            }
        }
        if (debugFlag)
            pf::Log::debug("getFile: " + address +
                           (lines ? " #lines=" + pf::TextNumbers::format(lines->size()) : " is NULL"));
        return lines;
    } catch (const std::exception& failure) {
        if (debugFlag) {
            pf::Log::debug(std::string("getFile exeption=") + failure.what());
            pf::Log::debug("file " + address);
        }
        return std::nullopt;
    }
}

std::optional<TextLines> Context::getFile(const std::string& p, const std::string& url, const std::string& appID,
                                          const std::string& prodId, const std::string& prodLoc,
                                          const std::string& name) {
    return getFile(p, url, appID, prodId, prodLoc, name, deleteCache);
}

std::optional<TextLines> Context::readWebFileLines(const std::string& address) {
    return FileUtils::readWebFileLines(address, webOptions);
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
