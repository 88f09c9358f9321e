// Context: catalogue building. The catalogue joins, in this order, the items
// shipped in the resources (two indexes, "models/models" and
// "landscapes/landscapes", one item folder per line), the items the content
// server lists (read at start-up into storeModList / storeLanList) and the
// models imported into "UserModels".
//
// A shipped model folder without a Prefab but with its meshes in "data/" is a model made of files: it is
// built from that folder like an imported model, and listed only by the editions that offer its kind (the
// all-models edition every kind, each other edition its own).
//
// Server list line: "productId location [format]" separated by spaces; one word
// is both id and location; words after the third are ignored. The id must be
// one safe path component and the location a safe relative path (checked join):
// any other line is skipped with a log line.

#include "core/Context.h"
#include "model/ModelControl.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/io/Preferences.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"
#include "platform/render/Cubemap.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "platform/res/AssetType.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/res/TextAsset.h"
#include "radio/ControlerData.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace rcsim {

namespace {

/// Present local date and time as "YYYY-MM-DDTHH:MM:SS+hhmm".
std::string localTimeText() {
    // The text is 24 characters long, so the buffer of 40 has room. strftime returns 0 when its
    // result does not fit, and the function would then return an empty string. localtime_r fills
    // the caller's own struct instead of the shared static one that localtime uses, so another
    // thread cannot overwrite the result.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[40];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S%z", &local);
    return std::string(buffer, length);
}

/// A relative path that the checked join accepts.
bool isSafeRelative(std::string_view part) {
    return pf::joinChecked("root", part).has_value();
}

/// One safe path component (a folder name): no '/' and accepted by the checked join.
bool isSafeName(std::string_view part) {
    // "." has no slash but names the parent folder itself, so it is refused by its own test.
    return part.find('/') == std::string_view::npos && part != "." && isSafeRelative(part);
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

/// Kind of a server item from its location; the parameter file, once read, replaces it.
void takeKindFromLocation(GameItem& item) {
    const std::string& location = item.productLocation;
    // The tests are separate ifs, so the last match wins: a location holding both "ModelHelis" and
    // "ModelCars" ends with 4. A location that matches none leaves the fields as the item was
    // made.
    if (contains(location, "ModelHelis")) item.mType = 1;
    if (contains(location, "ModelPlanes")) item.mType = 2;
    if (contains(location, "ModelBoats")) item.mType = 3;
    if (contains(location, "ModelCars")) item.mType = 4;
    if (contains(location, "Landscapes")) {
        item.landBoatFlag = 0;
        item.landHeliFlag = 1;
        item.landPlaneFlag = 1;
    }
}

}  // namespace

// --- shipped resources -----------------------------------------------------------------------------

namespace {

/// True when the resources hold a file of that type at path (so optional resources are not logged
/// as missing).
bool hasResource(const pf::Resources& resources, pf::AssetType type, std::string_view path) {
    // A resource path carries no extension, so each one the asset type allows is tried in turn. A
    // path the checked join refuses counts as not found.
    for (std::string_view extension : pf::assetExtensions(type)) {
        std::string file(path);
        file += extension;
        const std::optional<fs::path> full = pf::joinChecked(resources.root(), file);
        if (full && pf::FileIO::isFile(*full)) return true;
    }
    return false;
}

/// A shipped model made of files: its folder holds the meshes in "data/" (and no Prefab).
bool hasModelFiles(const pf::Resources* resources, std::string_view folder) {
    if (resources == nullptr) return false;
    // The folder must already end with '/', since "data" is appended directly. The error_code form
    // of is_directory gives false for a missing folder instead of throwing.
    const std::optional<fs::path> data = pf::joinChecked(resources->root(), std::string(folder) + "data");
    std::error_code error;
    return data && fs::is_directory(*data, error);
}

/// Whether the edition (APP_*) offers models of a kind (M_*, the model type + 1): each single-kind edition
/// its own kind, the all-models edition every kind.
bool editionOffers(int edition, int kind) {
    // The default branch refuses, so an edition added later offers no model made of files until it
    // gets its own case here.
    switch (edition) {
        case Context::APP_ALL:
            return true;
        case Context::APP_PLANE:
            return kind == ModelControl::M_PLANE;
        case Context::APP_HELI:
            return kind == ModelControl::M_HELI;
        case Context::APP_BOATS:
            return kind == ModelControl::M_BOAT;
        default:
            return false;
    }
}

/// Makes item a model built from its files inside the shipped resources (as an imported one is) with the
/// kind its instantiation gives it; false when the edition does not offer that kind.
bool takeModelFiles(GameItem& item, const pf::Resources& shipped, int edition) {
    // The params must be read before this call. The parameter counts from 0 and mType from 1: a
    // modelType of 2 gives 3, 2.9 is cut to 2 and also gives 3, and a missing one counts as 0 and
    // gives 1.
    item.mType = static_cast<int>(std::trunc(item.getParamNum("modelType", 0))) + 1;
    if (!editionOffers(edition, item.mType)) return false;
    // The same load method as readImportedModel sets; it replaces the one loadResource chose
    // before this call.
    item.loadMethod = 1;
    // Until here appDataPath is relative to the resources; model files are read from disk, so it
    // becomes a path below the resource root. The closing '/' is kept because names are appended
    // to this folder.
    item.appDataPath = (shipped.root() / item.appDataPath).string();
    if (!item.appDataPath.ends_with('/')) item.appDataPath += '/';
    return true;
}

// The asset type to look for follows from T, so the existence check and the load cannot disagree
// about it. The result is null when there are no resources or no such file.
template <class T>
std::shared_ptr<T> loadIfPresent(pf::Resources* resources, std::string_view path) {
    if (resources == nullptr || !hasResource(*resources, pf::AssetTraits<T>::kType, path)) return nullptr;
    return resources->load<T>(path);
}

}  // namespace

// A file without lines counts as missing, so a caller that gets a value may use front() or [0]
// without a check of its own, as loadResource does with productId.
std::optional<TextLines> Context::readResourceText(std::string_view path) {
    const std::shared_ptr<pf::TextAsset> text = loadIfPresent<pf::TextAsset>(resources(), path);
    if (!text || text->lines().empty()) return std::nullopt;
    return text->lines();
}

std::shared_ptr<pf::Texture2D> Context::readResourceImage(std::string_view path) {
    return loadIfPresent<pf::Texture2D>(resources(), path);
}

std::shared_ptr<pf::Material> Context::readResourceMaterial(std::string_view path) {
    return loadIfPresent<pf::Material>(resources(), path);
}

// Builds one shipped item from its folder, or returns null when a required part is missing. Every
// item needs desc, productId, image and params; a model (type 1) also needs a Prefab or its own
// mesh files. The crashed prefab, sky, cube map and object prefabs are optional. readShippedIndex
// skips a null result, so one incomplete folder does not stop the others.
std::shared_ptr<GameItem> Context::loadResource(std::string_view resourcePath, int type) {
    const std::string folder = std::string(resourcePath) + "/";
    const auto debugLine = [&](std::string_view what) {
        if (debugFlag) pf::Log::debug("111 loadResource for " + folder + std::string(what));
    };
    // Lets each failed check log its reason and leave in one statement. The reason shows only with
    // debugFlag on; in a normal run the item is simply absent.
    const auto drop = [&](std::string_view why) -> std::shared_ptr<GameItem> {
        debugLine(why);
        return nullptr;
    };
    try {
        auto item = std::make_shared<GameItem>();
        // Splits at the last slash and keeps it on the left part: "a/b/c" gives appDataPath "a/b/"
        // and modelDirName "c". Without a slash both fields stay as they were made.
        if (const std::size_t slash = resourcePath.rfind('/'); slash != std::string_view::npos) {
            item->appDataPath = resourcePath.substr(0, slash + 1);
            item->modelDirName = resourcePath.substr(slash + 1);
        }
        item->path = resourcePath;

        const std::optional<TextLines> desc = readResourceText(folder + "desc");
        if (!desc) return drop(" desc missing");
        if (desc->size() < 3) return drop(" desc less than 3 lines");
        const std::optional<TextLines> productId = readResourceText(folder + "productId");
        if (!productId) return drop(" productId missing");
        item->productIdentifier = productId->front();
        item->title = (*desc)[0];
        item->description = (*desc)[1];
        item->formattedPrice = (*desc)[2];
        // Shipped content is ready at once. Any state other than 0 also places the item in the
        // front group of reorder.
        item->state = 1;
        item->localContent = 1;
        item->showState = 1;

        item->texture = readResourceImage(folder + "image");
        if (!item->texture) return drop(" image missing");
        item->type = type;
        pf::Resources* shipped = resources();
        item->gobj = loadIfPresent<pf::Prefab>(shipped, folder + "Prefab");
        // Mesh files are considered only when there is no Prefab, so a folder holding both uses
        // the Prefab. A landscape (type 2) may lack both and is still accepted.
        const bool madeOfFiles = !item->gobj && type == 1 && hasModelFiles(shipped, folder);
        if (!item->gobj && type == 1 && !madeOfFiles) return drop(" Prefab missing");
        item->gobj1 = loadIfPresent<pf::Prefab>(shipped, folder + "PrefabCrashed");
        // Without a crashed version the intact one is shown after a crash too. For a model made of
        // files both stay null.
        if (!item->gobj1) item->gobj1 = item->gobj;
        item->skyMat = readResourceMaterial(folder + "SkyMat");
        item->cubeMap = loadIfPresent<pf::Cubemap>(shipped, folder + "CubeMap");

        // The params must be in place before getParamNum, loadParams and the template lookup
        // below, which starts from their first line.
        item->paramLines = readResourceText(folder + "params");
        if (!item->paramLines) return drop(" params missing");
        // A missing modelType counts as 0 and gives method 2; -1 gives 0. Truncation comes first,
        // so -0.5 still gives 2.
        item->loadMethod = std::trunc(item->getParamNum("modelType", 0)) >= 0 ? 2.0f : 0.0f;
        item->loadParams();
        // modelType here is the edition held by the context, not the parameter of the same name
        // read above. The call comes after loadParams so that the kind, load method and path it
        // sets are the final ones.
        if (madeOfFiles && !takeModelFiles(*item, *shipped, modelType))
            return drop(" kind not offered by this edition");
        // The returned lines are not kept. What stays on the item is secondParamName, which
        // templateOf sets on the way.
        getSecondParamLines(0, item.get());

        item->intObjBase = loadIfPresent<pf::Prefab>(shipped, folder + "ObjectsBase");
        if (!item->intObjBase) debugLine(" ObjectBase not found");
        item->intObjAir = loadIfPresent<pf::Prefab>(shipped, folder + "ObjectsAir");
        if (!item->intObjAir) debugLine(" ObjectAir not found");
        item->intObjWater = loadIfPresent<pf::Prefab>(shipped, folder + "ObjectsWater");
        if (!item->intObjWater) debugLine(" ObjectWater not found");

        // Rebuilds read the same folders again: only another folder with a known id is a duplicate.
        if (const auto [entry, added] = resourceTable.try_emplace(item->productIdentifier, folder);
            !added && entry->second != folder)
            pf::Log::warning("************* duplicate product id " + item->productIdentifier + " for name " + folder);
        // A duplicate id is only logged: the item still joins the catalogue, and resourceTable
        // keeps the folder that came first.
        return item;
    } catch (const std::exception& error) {
        pf::Log::warning("**************loadResource exception for " + folder +
                         " type=" + pf::TextNumbers::format(type) + ": " + error.what());
        // The exception ends here so that a single broken folder costs one item and not the whole
        // catalogue.
        return nullptr;
    }
}

std::shared_ptr<GameItem> Context::loadResource(int number, int type) {
    const std::string numberText = pf::TextNumbers::format(number);
    if (type == 1) return loadResource("Model" + numberText + "/", type);
    if (type == 2) return loadResource("Landscape" + numberText + "/", type);
    if (debugFlag) pf::Log::debug("loadResource for none type=" + pf::TextNumbers::format(type) + " - invalid type");
    return nullptr;
}

std::optional<TextLines> Context::readTemplateResource(const std::string& folder, const std::string& name) {
    return readResourceText("models/Templates/" + folder + "/" + name);
}

// Reads the template reference from the first parameter line, which must start with '$': "$Common
// small" gives folder "Common" and name "small". Further words are ignored. It also stores the
// name in the item, which is why the item is not const; when nothing is returned, secondParamName
// is left alone.
std::optional<std::pair<std::string, std::string>> Context::templateOf(GameItem& item) {
    if (!item.paramLines || item.paramLines->empty()) return std::nullopt;
    const std::string& firstLine = item.paramLines->front();
    if (firstLine.empty() || firstLine.front() != '$') return std::nullopt;
    // Dropping empty pieces makes several spaces between the words count as one.
    const std::vector<std::string> words = pf::TextTokens::splitCopies(firstLine, " ", pf::EmptyPieces::Drop);
    if (words.size() < 2) return std::nullopt;
    std::string folder(pf::TextTokens::trim(std::string_view(words[0]).substr(1)));
    std::string name(pf::TextTokens::trim(words[1]));
    // The template names become resource and file paths: only plain names pass.
    if (!isSafeRelative(folder) || !isSafeName(name)) {
        pf::Log::warning("getSecondParamLines: refused template " + folder + "/" + name + " of " +
                         item.productIdentifier);
        return std::nullopt;
    }
    item.secondParamName = name;
    return std::pair{std::move(folder), std::move(name)};
}

// The polled counterpart of getSecondParamLines mode 2: shipped template first, then the item's
// folder on the server or its cached copy. The item is held by value so that it survives the
// suspension, but lines is a reference, so the caller must keep it alive until the task ends.
pf::Task Context::fetchSecondParamLines(std::shared_ptr<GameItem> item, std::optional<TextLines>& lines) {
    lines.reset();
    const std::optional<std::pair<std::string, std::string>> named = item ? templateOf(*item) : std::nullopt;
    if (!named) co_return;
    lines = readTemplateResource(named->first, named->second);
    if (lines) co_return;
    co_await fetchFile(apath, webAddress, appID, item->productIdentifier, item->productLocation, named->second + ".txt",
                       deleteCache, lines);
}

// Finds the template lines for an item. The shipped template folder wins in every mode; the mode
// only chooses where to look when it has no such file: 0 in the item's own resource folder, 1 in
// its folder on disk, 2 through the cache and the server, any other value nowhere. Mode 2 may
// block on a request.
std::optional<TextLines> Context::getSecondParamLines(int mode, GameItem* item) {
    const std::optional<std::pair<std::string, std::string>> named = item != nullptr ? templateOf(*item) : std::nullopt;
    if (!named) return std::nullopt;
    const auto& [folder, name] = *named;

    std::optional<TextLines> lines = readTemplateResource(folder, name);
    switch (mode) {
        case 0: {
            if (lines) {
                pf::Log::info("getSecondParamLines: mode 0 (local): use " + name + ".txt from the template folder " +
                              folder);
                return lines;
            }
            pf::Log::info("getSecondParamLines: mode 0 (local): NOT FOUND " + name + ".txt from models/Templates/" +
                          folder + "/" + name);
            // No ".txt" is added, because readResourceText takes a resource path without its
            // extension. The name has already passed isSafeName in templateOf.
            const std::string own = item->path + "/" + name;
            lines = readResourceText(own);
            pf::Log::info("getSecondParamLines: mode 0 (local): loading " + name + ".txt from " + own);
            pf::Log::info(lines ? "Found! lines=" + pf::TextNumbers::format(lines->size()) : std::string("Not Found!"));
            return lines;
        }
        case 1:
            if (lines) return lines;
            // For an imported model these two fields name its folder below the user models.
            return FileUtils::ReadAllLines(item->appDataPath, item->modelDirName, name + ".txt");
        case 2:
            if (lines) return lines;
            return getFile(apath, webAddress, appID, item->productIdentifier, item->productLocation, name + ".txt");
        default:
            return lines;
    }
}

void Context::readShippedIndex(std::string_view index, int type, GameItemList& into) {
    const std::optional<TextLines> lines = readResourceText(index);
    // A missing index is an error, unlike a missing item: the throw leaves loadContent before the
    // joined lists are replaced.
    if (!lines) throw std::runtime_error("missing or empty resource index " + std::string(index));
    for (const std::string& rawLine : *lines) {
        const std::string line(pf::TextTokens::trim(rawLine));
        // A blank line or a remark ends the index instead of being skipped, so entries below it
        // are not loaded. A new entry has to go above the first such line.
        if (line.empty() || line.starts_with("//")) break;
        if (debugFlag) pf::Log::debug((type == 1 ? "load mod resource " : "load land resource ") + line);
        if (std::shared_ptr<GameItem> item = loadResource(line, type)) into.push_back(std::move(item));
    }
}

// --- server lists ----------------------------------------------------------------------------------

std::optional<std::vector<std::string>> Context::geTwoEntries(std::string_view line) {
    // Despite the two in the name, all words are returned: "a b c" gives three. Only a line with
    // fewer than two gives nothing.
    std::vector<std::string> words =
        pf::TextTokens::splitCopies(pf::TextTokens::trim(line), " ", pf::EmptyPieces::Drop);
    if (words.size() < 2) return std::nullopt;
    return words;
}

// Turns one line of a server list into an item, or returns null to skip it. words must not be
// empty; readGameItems has already dropped blank lines. State and type are not set here,
// loadContent assigns the state, and type 2 for landscapes, after joining.
std::shared_ptr<GameItem> Context::makeServerItem(const std::string& dataFolder, const std::string& url,
                                                  const std::string& contentId, const std::vector<std::string>& words) {
    const std::string& id = words[0];
    const std::string& location = words.size() >= 2 ? words[1] : words[0];
    if (debugFlag) {
        if (words.size() >= 2)
            pf::Log::debug("readGameItems: prodId=" + id + " prodLoc=" + location);
        else
            pf::Log::debug("readGameItems: prodId=prodLoc=" + id);
    }
    // This check must come before anything uses the words, since the id becomes a folder on disk
    // and the location a part of the web address.
    if (!isSafeName(id) || !isSafeRelative(location)) {
        pf::Log::warning("readGameItems: skipped item with an unsafe id or location: " + id + " " + location);
        return nullptr;
    }
    std::error_code error;
    // A failure here is not reported; it shows only through the file operations that follow.
    fs::create_directories(fs::path(dataFolder) / contentId / id, error);
    // Whether the cached copy or the server is asked first follows deleteCache, through the
    // shorter getFile overload.
    const std::optional<TextLines> desc = getFile(dataFolder, url, contentId, id, location, "desc.txt");
    if (!desc || desc->size() < 3) return nullptr;

    auto item = std::make_shared<GameItem>();
    item->productIdentifier = id;
    item->productLocation = location;
    if (words.size() >= 3) item->productFormat = words[2];
    item->title = (*desc)[0];
    item->description = std::string(pf::TextTokens::trim((*desc)[1]));
    item->formattedPrice = (*desc)[2];
    // Joined with appDataPath this names the item's cache folder: apath + "/" + contentId + "/" +
    // id, the place where getFile keeps its copies when dataFolder is apath.
    item->modelDirName = contentId + "/" + id;
    item->appDataPath = apath + "/";
    takeKindFromLocation(*item);
    if (debugFlag) pf::Log::debug("readGameItems: *** Adding prodId=" + id + " prodLoc=" + location);
    return item;
}

// An unavailable list gives an empty result, while nullopt means an exception was caught.
// loadContent relies on the difference: it passes over a null list and joins an empty one.
std::optional<GameItemList> Context::readGameItems(const std::string& dataFolder, const std::string& url,
                                                   const std::string& contentId, const std::string& listname) {
    try {
        GameItemList items;
        std::error_code error;
        fs::create_directories(fs::path(dataFolder) / contentId, error);
        // The last argument asks the web first, so a list is refreshed even when a copy exists.
        // With empty id and location the copy lands directly in the contentId folder, where
        // reloadContent later looks for it.
        const std::optional<TextLines> lines = getFile(dataFolder, url, contentId, "", "", listname, true);
        if (!lines) {
            if (debugFlag) pf::Log::debug("readGameItems: length=0 url=" + url + " listname=" + listname);
        } else {
            pf::Log::info("readGameItems: length=" + pf::TextNumbers::format(lines->size()) + " url=" + url +
                          " listname=" + listname);
            for (const std::string& line : *lines) {
                const std::vector<std::string> words =
                    pf::TextTokens::splitCopies(pf::TextTokens::trim(line), " ", pf::EmptyPieces::Drop);
                // Blank lines are skipped here and do not end the list as they do in a shipped
                // index.
                if (words.empty()) continue;
                if (debugFlag) pf::Log::debug("readGameItems: content name=" + line);
                if (std::shared_ptr<GameItem> item = makeServerItem(dataFolder, url, contentId, words))
                    items.push_back(std::move(item));
            }
        }
        pf::Log::info("readGameItems list name=" + listname + " items=" + pf::TextNumbers::format(items.size()));
        return items;
    } catch (const std::exception& error) {
        pf::Log::warning(std::string("readGameItems Exception ") + error.what());
        return std::nullopt;
    }
}

// --- joining ---------------------------------------------------------------------------------------

GameItemList Context::buildGameItems(const GameItemList* a, const GameItemList* b, const GameItemList* c) {
    // Only the shared pointers are copied, so a joined list and its sources hold the same items.
    // loadContent depends on this when it sets states through the server lists after joining.
    GameItemList items;
    for (const GameItemList* list : {a, b, c})
        if (list != nullptr) items.insert(items.end(), list->begin(), list->end());
    return items;
}

// On equal ids the shipped item wins. Entries are erased from the server list itself, so they stay
// gone for later rebuilds that use the same list.
void Context::prune(const GameItemList* local, GameItemList* server) {
    if (local == nullptr || server == nullptr) return;
    std::erase_if(*server, [local](const std::shared_ptr<GameItem>& item) {
        if (!GameItem::getItemById(local, item->productIdentifier)) return false;
        pf::Log::info("**** Remove Web Product " + item->modelDirName + "     productID=" + item->productIdentifier);
        return true;
    });
}

void Context::reorder(GameItemList& items) {
    // The partition is stable, so shipped items stay ahead of server items within each group:
    // states 1, 0, 5 become 1, 5, 0.
    std::stable_partition(items.begin(), items.end(),
                          [](const std::shared_ptr<GameItem>& item) { return item->state != 0; });
}

void Context::findCurrentItems(const std::string& modelId, const std::string& landId) {
    const auto indexOf = [](const GameItemList& items, const std::string& id) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->productIdentifier == id) return static_cast<int>(i);
        // An unknown id gives 0, the same answer as a match on the first item or an empty list. A
        // caller that must tell these apart has to look the id up first, as loadContent does.
        return 0;
    };
    curModel = modelId.empty() ? 0 : indexOf(modelItems, modelId);
    curLandscape = landId.empty() ? 0 : indexOf(landItems, landId);
}

namespace {
std::string idAt(const GameItemList& items, int index) {
    // Covers the first build, when the lists are still empty, as well as a stale index. The empty
    // id then means that nothing was selected.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return {};
    return items[static_cast<std::size_t>(index)]->productIdentifier;
}
}  // namespace

// Rebuilds the catalogue from the shipped indexes and the server lists read earlier, then restores
// the selection and the controller data. The order matters: prune, join, set states, reorder, add
// imported models, and only then look up the current items. It can run again at any time after the
// start.
void Context::loadContent() {
    try {
        pf::Log::info("loadContent start");
        // The selection is remembered by id because every index may change when the lists are
        // rebuilt.
        const std::string currentModel = idAt(modelItems, curModel);
        const std::string currentLand = idAt(landItems, curLandscape);
        if (preferences_) {
            preferences_->setString("loadContent", localTimeText());
            preferences_->save();
        }
        closeBundles();

        // readShippedIndex appends, so without clearing a second run would list every shipped item
        // twice. If an index is missing, these lists stay incomplete while modelItems and
        // landItems keep their former content.
        localModList.clear();
        localLanList.clear();
        readShippedIndex("models/models", 1, localModList);
        readShippedIndex("landscapes/landscapes", 2, localLanList);

        if (!storeModList) pf::Log::info("storeModList is null");
        if (!storeLanList) pf::Log::info("storeLanList is null");
        // These point into the stored lists, not at copies, so pruning and the state changes below
        // act on the originals.
        GameItemList* serverModels = storeModList ? &*storeModList : nullptr;
        GameItemList* serverFields = storeLanList ? &*storeLanList : nullptr;
        prune(&localModList, serverModels);
        prune(&localLanList, serverFields);

        modelItems = buildGameItems(&localModList, nullptr, serverModels);
        landItems = buildGameItems(&localLanList, nullptr, serverFields);
        // makeServerItem does not set the type, so the landscapes from the server get it here.
        for (const std::shared_ptr<GameItem>& item : landItems) item->type = 2;
        // Server items wait for the downloads; a cached one passes from 5 to 8 without a transfer.
        for (GameItemList* server : {serverModels, serverFields})
            if (server != nullptr)
                for (const std::shared_ptr<GameItem>& item : *server) item->state = 5;

        // Must follow the state assignment above; with the states the server items had before it
        // they could be sorted into the wrong group.
        reorder(modelItems);
        reorder(landItems);
        // A current model that is gone falls back to the first item of the shipped and server lists, also
        // when imported models go in front of it. It is looked up only once the imported models are back,
        // since the current model may be one of them.
        const std::string firstBuilt = idAt(modelItems, 0);
        // The join above has just dropped the imported models, so they are read from disk again
        // and put in front.
        if (loadFileModels == 1) addImportedModels();
        // The landscape needs no such fallback: nothing is put in front of landItems, so index 0
        // is already its first built item.
        findCurrentItems(GameItem::getItemById(&modelItems, currentModel) ? currentModel : firstBuilt, currentLand);

        cd = std::make_shared<ControlerData>();
        cd->initCtlChans();
        const std::string padText = preferences_ ? preferences_->getString(ControlerData::getKey(), "") : "";
        controllerDataExist = 1;
        cd->fromString(padText);
        if (winFlag > 0) cd->ctlConnected = 1;  // desktop editions use the calibrated pad
        // Set as the last step, so a run that fails on the way does not report completion.
        loadingAllContentFinished = 1;
    } catch (const std::exception& error) {
        pf::Log::warning(std::string("loadContent failed: ") + error.what());
        if (debugFlag) pf::Log::debug(std::string("loadOnlineContent: ") + error.what());
    }
}

// --- imported models -------------------------------------------------------------------------------

int Context::getModelType(const std::string& appDataPath, const std::string& folder, const std::string& pName) {
    pf::Log::info("getModelType: read params from " + pName);
    const std::optional<TextLines> lines = FileUtils::ReadAllLines(appDataPath, folder, pName);
    if (!lines) return -1;
    for (const std::string& rawLine : *lines) {
        std::string_view line = pf::TextTokens::trim(rawLine);
        if (line.empty() || line.starts_with("//")) continue;
        // Cuts a trailing remark before splitting, so "modelType 2 // boat" and "modelType
        // 2//boat" both give 2.
        if (const std::size_t remark = line.find("//"); remark != std::string_view::npos) line = line.substr(0, remark);
        const std::vector<std::string> words = pf::TextTokens::splitCopies(line, " ", pf::EmptyPieces::Drop);
        if (words.size() < 2 || words[0] != "modelType") continue;
        const std::optional<float> value = pf::TextNumbers::parseFloat(words[1], pf::Trim::Exact);
        if (!value) {
            pf::Log::warning("loadParams: e=modelType is not a number: " + words[1]);
            return -1;
        }
        return static_cast<int>(*value);
    }
    return -2;
}

// Makes an item from one folder below the user models. The folder name serves as id, directory
// name and default title. Only image.jpg is required: without a readable picture the result is
// null and the folder is left out. Description and parameters have fallbacks.
std::shared_ptr<GameItem> Context::readImportedModel(const fs::path& folder) {
    const std::string dir = apath + "/" + userModels + "/";
    const std::string name = folder.filename().string();
    auto item = std::make_shared<GameItem>();
    item->productIdentifier = name;
    item->appDataPath = dir;
    item->modelDirName = name;
    item->productLocation = folder.string();
    item->title = name;
    item->description = "Imported model";
    if (const std::optional<TextLines> desc = FileUtils::ReadAllLines(dir, name, "desc.txt");
        desc && desc->size() >= 2) {
        item->title = (*desc)[0] + " (Usr)";
        item->description = (*desc)[1];
    }
    item->importedContent = 1;
    item->state = 1;
    item->formattedPrice = "";
    const int probedType = getModelType(dir, name, "params.txt");
    // 0 to 3 become 1 to 4. Anything else, including the error codes -1 and -2 and a value such as
    // 7, becomes 2, the kind that "ModelPlanes" also gives.
    item->mType = probedType >= 0 && probedType <= 3 ? probedType + 1 : 2;
    item->loadMethod = 1;

    const std::string picture = FileUtils::getStoredFileName(dir, name, "image.jpg");
    if (!FileUtils::FileExists(dir, name, "image.jpg")) {
        pf::Log::info(" image not found " + picture);
        return nullptr;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = pf::FileIO::readBytes(picture);
    if (!bytes) {
        pf::Log::warning("getWWW: read file error cannot read " + picture);
        return nullptr;
    }
    item->texture = pf::ImageCodec::decode(*bytes, name);
    if (!item->texture) {
        pf::Log::warning("getWWW: read file error not a picture: " + picture);
        return nullptr;
    }
    item->showState = 1;
    pf::Log::info("model added " + item->title);
    return item;
}

// Adds newly arrived models while the program runs. They go in front, so the indexes shift: with
// three additions a current index of 2 must become 5. The lookup by id does this; when nothing was
// added the old indexes still hold.
void Context::loadDownloadedModels() {
    const std::string currentModel = idAt(modelItems, curModel);
    const std::string currentLand = idAt(landItems, curLandscape);
    if (addImportedModels() && !currentModel.empty()) findCurrentItems(currentModel, currentLand);
}

bool Context::addImportedModels() {
    try {
        const fs::path dir = fs::path(apath) / userModels;
        std::error_code error;
        // Creating the folder first lets a start without any imports find an empty folder instead
        // of a missing one.
        fs::create_directories(dir, error);
        GameItemList kept;
        for (const std::string& folder : FileUtils::GetDirectories(dir.string())) {
            try {
                const std::string name = fs::path(folder).filename().string();
                // Skips a folder whose name is already an id in the list. This makes repeated
                // calls harmless, and it also means that a shipped or server item keeps its place
                // against an import of the same name.
                if (GameItem::getItemById(&modelItems, name)) continue;
                if (std::shared_ptr<GameItem> item = readImportedModel(folder)) kept.push_back(std::move(item));
            } catch (const std::exception& failure) {
                // Caught per folder, so one unreadable model does not keep the remaining ones out.
                pf::Log::warning(std::string("loadDownloadedModels: load ") + failure.what());
            }
        }
        if (kept.empty()) return false;
        // Inserted in one step after the loop, which keeps the imports in directory order;
        // inserting each at the front would reverse them.
        modelItems.insert(modelItems.begin(), kept.begin(), kept.end());
        return true;
    } catch (const std::exception& failure) {
        pf::Log::warning(std::string("loadDownloadedModels: ") + failure.what());
        return false;
    }
}

// --- change test -----------------------------------------------------------------------------------

int Context::reloadContent() {
    if (!internetConnect) return 0;
    // A value is a final answer, nullopt means that this list has the same number of lines and the
    // next one must be tested. Twelve lines served against eleven cached gives 1.
    const auto changed = [this](const std::string& listName) -> std::optional<int> {
        const std::optional<TextLines> cached = FileUtils::ReadAllLines(apath, appID, listName);
        if (!cached) return 1;
        const std::optional<TextLines> served = FileUtils::readWebFileLines(webAddress + "/" + listName, webOptions);
        // No answer from the server ends the test with 0, so a lost connection does not trigger a
        // reload.
        if (!served) return 0;
        if (served->size() != cached->size()) return 1;
        return std::nullopt;
    };
    // The condition tests whether an answer exists, not whether it is 1: a 0 from the model list
    // is returned too, and the landscape list is then not requested.
    if (const std::optional<int> models = changed(modelList)) return *models;
    return changed(landscapeList).value_or(0);
}

// The same rule as reloadContent, polled instead of blocking. result is written through a
// reference and must outlive the task; it is final only when the task has ended.
pf::Task Context::fetchReloadContent(int& result) {
    result = 0;
    if (!internetConnect) co_return;
    // The names are copied into the coroutine, so the loop does not depend on the members staying
    // unchanged while a request is pending.
    const std::array<std::string, 2> lists{modelList, landscapeList};
    for (const std::string& listName : lists) {
        const std::optional<TextLines> cached = FileUtils::ReadAllLines(apath, appID, listName);
        if (!cached) {
            result = 1;
            co_return;
        }
        std::optional<TextLines> served;
        co_await fetchWebFileLines(webAddress + "/" + listName, served);
        if (!served) co_return;
        if (served->size() != cached->size()) {
            result = 1;
            co_return;
        }
    }
}

}  // namespace rcsim
