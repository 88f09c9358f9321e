/*
 * Turns a tile name into a kind, loads the tile and lays it edge to edge with its neighbours. The
 * constructor parses the name; load then either instantiates one prefab and measures its floor, or
 * reads a text of sub-tile names and builds a child object for each. Placement rests on the edge
 * points measured while loading, so load has to come before the attach calls, and organize and
 * name lookups need the loaded objects too. A composite holds no geometry of its own: most calls
 * on it walk its children in course order, each child taking its place from the exit of the one
 * before. One guard travels through a whole nested load and carries the open composite names and
 * the tile budget.
 */
#include "play/TileObject.h"

#include "contact/FluidVolume.h"
#include "core/Context.h"
#include "model/ModelControl.h"
#include "play/TileText.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"
#include "platform/math/Bounds.h"
#include "platform/math/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace rcsim {

namespace {

/// Placement data of one kind: entry and exit edge, direction, following kinds, run.
struct KindRow {
    std::string_view code;
    // Edges are indices into lPos and wPos: 0 is +z, 1 is +x, 2 is -z and 3 is -x.
    int entry;
    int exit;
    float direction;
    std::array<int, 3> next;
    int run;
};

using T = TileObject;
// Rows stand in the order of TileType, because a row's index becomes the tile's type and is used
// to look the row up again. In the corner rows the first letter is the heading on entry, not the
// edge: UR runs toward +z, so it comes in at edge 2 and leaves at edge 1. Each following kind
// enters by the edge opposite this row's exit: DU leaves at 0, and DU, UR and UL all enter at 2.
constexpr std::array<KindRow, 12> kKinds{{
    {"DU", 2, 0, 1, {T::DU, T::UR, T::UL}, T::VER},
    {"UD", 0, 2, -1, {T::UD, T::DR, T::DL}, T::VER},
    {"LR", 3, 1, 1, {T::LR, T::RU, T::RD}, T::HOR},
    {"RL", 1, 3, -1, {T::RL, T::LU, T::LD}, T::HOR},
    {"UR", 2, 1, 1, {T::LR, T::RU, T::RD}, T::BAD1},
    {"UL", 2, 3, 1, {T::RL, T::LU, T::LD}, T::BAD1},
    {"DR", 0, 1, -1, {T::LR, T::RU, T::RD}, T::COR},
    {"DL", 0, 3, -1, {T::RL, T::LU, T::LD}, T::COR},
    {"LD", 1, 2, -1, {T::UD, T::DR, T::DL}, T::COR},
    {"RD", 3, 2, 1, {T::UD, T::DR, T::DL}, T::COR},
    {"LU", 1, 0, -1, {T::DU, T::UR, T::UL}, T::COR},
    {"RU", 3, 0, 1, {T::DU, T::UR, T::UL}, T::COR},
}};

// Indexed by kind, so the order has to match TileType as well.
constexpr std::array<std::string_view, 12> kDefaultNames{
    "DU-Ver1",      "UD-Ver1",      "LR-Hor1",      "RL-Hor1",      "UR-NWCorner1", "UL-NECorner1",
    "DR-SWCorner1", "DL-SECorner1", "LD-NWCorner1", "RD-NECorner1", "LU-SWCorner1", "RU-SECorner1"};

// The code BD matches no row of kKinds, so a tile given this name keeps the type BAD.
constexpr std::string_view kNoName = "BD_none";
// Two code characters, a separator and at least one character of FILE; this keeps substr(3) in
// range and its result non-empty.
constexpr std::size_t kShortestName = 4;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string upper(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: toupper is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

/// A FILE names one entry of the tile folder: no folders, nothing the checked join refuses.
bool isPlainName(std::string_view file) {
    // The folder given to the join is only a placeholder; what counts is whether the join accepts
    // the name at all.
    if (file.empty() || contains(file, "/")) return false;
    return pf::joinChecked("tiles", file).has_value();
}

bool debugOn() {
    return Context::debugFlag;
}

/// A prefab of the shipped resources, or null (quietly) when there is no such file.
std::shared_ptr<pf::Prefab> shippedPrefab(pf::Resources* resources, const std::string& path) {
    if (resources == nullptr) return nullptr;
    // The file is looked up with its extension, while load takes the resource path without it.
    // Testing for the file first keeps a missing tile an ordinary null result.
    const std::optional<std::filesystem::path> file = pf::joinChecked(resources->root(), path + ".prefab");
    if (!file || !pf::FileIO::isFile(*file)) return nullptr;
    return resources->load<pf::Prefab>(path);
}

/// "007", "1234": at least three digits.
std::string counterText(int value) {
    std::string digits = pf::TextNumbers::format(value);
    // The size test also guards the unsigned subtraction, which would wrap around for four digits
    // or more. 7 gets two zeros and becomes 007; 1234 stays as it is.
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits;
}

}  // namespace

TileObject::TileObject(std::string_view tileName) {
    std::string_view line = pf::TextTokens::trim(tileName);
    if (line.size() < kShortestName) line = kNoName;
    // Empty pieces are kept, so the step has to follow the name after exactly one blank:
    // "RU-SECorner1 0.5" gives the name and 0.5, while with two blanks parts[1] is empty.
    const std::vector<std::string_view> parts = pf::TextTokens::split(line, " ", pf::EmptyPieces::Keep);
    if (parts.size() >= 2) {
        const std::optional<float> step = pf::TextNumbers::parseFloat(parts[1], pf::Trim::Exact);
        // Text that is no number, or a step beyond kMaxStepY either way, counts as no step. NaN
        // fails the comparison and ends up as 0 too.
        stepY = step && std::fabs(*step) <= kMaxStepY ? *step : 0;
    }
    // The line can be long enough while its first piece is not, as in "LR 0.5", so the length is
    // tested again before the substr calls below.
    name = parts[0].size() < kShortestName ? std::string(kNoName) : std::string(parts[0]);
    camMode = contains(upper(name), "&C1") ? 1 : 0;
    filename = name.substr(3);
    const std::string_view code = std::string_view(name).substr(0, 2);
    // Codes are unique, so at most one row applies; without a match the member defaults stay, with
    // BAD as the type.
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        if (kKinds[i].code != code) continue;
        type = static_cast<int>(i);
        nextType = kKinds[i].next;
        type1 = kKinds[i].run;
        direction = kKinds[i].direction;
    }
}

int TileObject::entryEdge() const {
    // BAD equals the number of rows, so indexing the table with it would read past the end.
    return type < BAD ? kKinds[static_cast<std::size_t>(type)].entry : kNoEdge;
}

int TileObject::exitEdge() const {
    return type < BAD ? kKinds[static_cast<std::size_t>(type)].exit : kNoEdge;
}

// The axis lies along the entry edge, across the course: a tile entered at an x edge gives z, one
// entered at a z edge gives x. BAD falls into the default and gives x.
pf::Vec3 TileObject::getEntryAxis() const {
    switch (type) {
        case LR:
        case RL:
        case LD:
        case RD:
        case LU:
        case RU:
            return {0, 0, 1};
        default:
            return {1, 0, 0};
    }
}

pf::Vec3 TileObject::getExitAxis() const {
    switch (type) {
        case LR:
        case RL:
        case UR:
        case UL:
        case DR:
        case DL:
            return {0, 0, 1};
        default:
            return {1, 0, 0};
    }
}

std::string TileObject::genNextName(int tileType) {
    if (tileType < 0 || tileType >= static_cast<int>(kDefaultNames.size())) return "BAD";
    return std::string(kDefaultNames[static_cast<std::size_t>(tileType)]);
}

bool TileObject::namesComposite() const {
    return filename.size() > 6 && contains(filename, "Custom");
}

// --- loading ---------------------------------------------------------------------------------------

float TileObject::load(std::string_view path) {
    // A fresh guard for each outer call makes the depth limit and the tile budget count for the
    // whole tree of composites below this tile.
    LoadGuard guard;
    return load(path, guard);
}

float TileObject::refuse(std::string reason) {
    error_ = std::move(reason);
    return -1;
}

float TileObject::load(std::string_view path, LoadGuard& guard) {
    error_.clear();
    const std::string respath = std::string(path) + "/" + filename;
    if (debugOn()) pf::Log::debug("TileObject: load: filename=" + filename);
    Context* ctx = Context::getContext();
    if (ctx == nullptr || ctx->resources() == nullptr) return refuse("no context with resources to load " + respath);
    // Checked before the path is used for any lookup, for composite texts and prefabs alike. A
    // success does not write tileState, so callers have to go by the return value.
    if (!isPlainName(filename)) {
        tileState = ERR_LOAD;
        return refuse("tile file name is not a plain name: \"" + filename + "\"");
    }
    if (namesComposite()) return loadComposite(respath, path, guard);
    return loadResource(*ctx, respath, guard);
}

float TileObject::loadComposite(const std::string& respath, std::string_view path, LoadGuard& guard) {
    // Only composites still being loaded are in open, so a repeat means a cycle: A listing B
    // listing A is refused with the chain "A > B > A". The same composite twice side by side is
    // fine, since its name is popped once it has loaded.
    if (std::find(guard.open.begin(), guard.open.end(), filename) != guard.open.end() ||
        static_cast<int>(guard.open.size()) >= kMaxDepth) {
        std::string chain;
        for (const std::string& open : guard.open) chain += open + " > ";
        tileState = ERR_COMP;
        error_ = (static_cast<int>(guard.open.size()) >= kMaxDepth ? "composite tiles nest too deep: "
                                                                   : "composite tile names itself: ") +
                 chain + filename;
        return ERR_COMP;
    }
    // Reading the text can also replace scaleVector and the gate names, so it has to happen before
    // the sub-tiles are created.
    const std::optional<std::vector<std::string>> names = readResourceText(respath);
    if (!names) {
        error_ = "composite tile text missing or without tiles: " + respath;
        return -6;
    }
    tn = *names;
    numTiles = static_cast<int>(tn.size());
    to.clear();
    guard.open.push_back(filename);
    for (std::size_t i = 0; i < tn.size(); ++i) {
        auto sub = std::make_shared<TileObject>(tn[i]);
        if (i > 0) sub->scaleVector = scaleVector;
        // Stored before it is loaded, so that after a failure Destroy can still reach this
        // sub-tile and the ones already instantiated.
        to.push_back(sub);
        if (sub->load(path, guard) < 0) {
            tileState = ERR_COMP;
            error_ = sub->error().empty() ? "tile " + tn[i] + " failed" : sub->error();
            if (i > 0 && debugOn()) pf::Log::debug("Composite: ERROR Load tile name=" + tn[i]);
            guard.open.pop_back();
            return ERR_COMP;
        }
        // Placing happens inside the loop because the next sub-tile needs the exit point of this
        // one in its final position.
        if (i == 0)
            sub->setWorldPos(pf::Vec3());
        else
            sub->attachAtPos(to[i - 1]->getExitPos());
    }
    guard.open.pop_back();
    composite = true;
    destroyed = false;
    return 0;
}

float TileObject::loadResource(Context& ctx, const std::string& respath, LoadGuard& guard) {
    // The budget is shared by all nested composites and drops by one for each prefab found, just
    // before it is instantiated.
    if (guard.resourceTilesLeft <= 0) {
        tileState = ERR_COMP;
        error_ = "course too large: more than " + pf::TextNumbers::format(kMaxResourceTiles) + " tiles";
        return ERR_COMP;
    }
    tileObject = shippedPrefab(ctx.resources(), respath);
    if (!tileObject) {
        if (debugOn())
            pf::Log::debug("TileObject: load failed - tile prefab not found: " + respath + " *****************");
        tileState = ERR_LOAD;
        return refuse("tile not found: " + respath);
    }
    --guard.resourceTilesLeft;
    pf::Node& root = tileObject->instantiate(ctx.engine());
    // The root sits at the origin without rotation while the floor is measured below, so the world
    // bounds line up with the tile's own axes.
    root.setPosition(pf::Vec3());
    root.setRotation(pf::Quat::identity());
    // Kept before the floor check, so a tile refused with ERR_SIZE can still be removed through
    // Destroy.
    tile = root.handle();
    turnAndScale(root);
    if (Context::mTYPE == ModelControl::M_CAR) makeWaterSolidForCars(root);
    // The counter makes the name distinct among tiles with the same name, which getTileByName
    // relies on; the first tile of a run is "000_" plus its name.
    objectName = counterText(count) + "_" + name;
    ++count;
    root.setName(objectName);

    pf::Node* tilePart = root.find("Tile");
    pf::Node* floor = nullptr;
    if (tilePart != nullptr)
        for (std::size_t i = 0; i < tilePart->childCount(); ++i)
            if (tilePart->child(i)->name() == "Floor1x1sq") floor = tilePart->child(i);
    const pf::MeshRenderer* floorRenderer = floor != nullptr ? floor->getComponent<pf::MeshRenderer>() : nullptr;
    if (floorRenderer == nullptr) {
        tileState = ERR_SIZE;
        error_ = "tile without a floor square (Tile/Floor1x1sq): " + respath;
        return ERR_SIZE;
    }
    // Measured after turnAndScale, so the scale is included. Extents are half sizes: with 5 in x
    // and z, the +x edge point is (5, 0, 0). Only the extents are used, so the floor has to be
    // centred on the root and level with it.
    const pf::Vec3 e = floorRenderer->worldBounds().extents;
    lPos = {pf::Vec3(0, 0, e.z), pf::Vec3(e.x, 0, 0), pf::Vec3(0, 0, -e.z), pf::Vec3(-e.x, 0, 0)};
    wPos = {};
    destroyed = false;
    return 0;
}

void TileObject::turnAndScale(pf::Node& root) const {
    // A Hor file used for a vertical kind gets a quarter turn, -90 degrees for DU and 90 for UD.
    // The parts turn and the root does not, which leaves the edge points valid in the root's
    // frame.
    const bool turned = type1 == VER && startsWith(filename, "Hor");
    const float turn = type == DU ? -90.0f : 90.0f;
    for (const char* part : {"Tile", "TileObjects"}) {
        pf::Node* node = root.find(part);
        if (node == nullptr) continue;
        if (turned) node->setLocalRotation(pf::Quat::euler(0, turn, 0) * node->localRotation());
        const pf::Vec3 s = node->localScale();
        // Multiplies the prefab's own scale along the part's own axes: 1.5 with a factor of 2
        // becomes 3. On a turned part the x factor therefore acts along the tile's z.
        node->setLocalScale({s.x * scaleVector.x, s.y * scaleVector.y, s.z * scaleVector.z});
    }
}

void TileObject::makeWaterSolidForCars(pf::Node& root) const {
    pf::Node* water = root.find("Tile/Water");
    if (water == nullptr) return;
    if (auto* box = water->getComponent<pf::BoxCollider>()) box->setTrigger(false);
    if (auto* volume = water->getComponent<FluidVolume>()) volume->setEnabled(false);
}

std::optional<std::vector<std::string>> TileObject::readResourceText(std::string_view respath) {
    Context* ctx = Context::getContext();
    if (ctx == nullptr) return std::nullopt;
    const std::optional<TextLines> lines = ctx->readResourceText(respath);
    if (!lines) return std::nullopt;
    const TileText text = TileText::parse(*lines);
    // Values the text leaves out keep what the tile had. They are taken over even when the text
    // lists no tiles and the result is none.
    if (text.lGateName) lGateName = *text.lGateName;
    if (text.rGateName) rGateName = *text.rGateName;
    if (text.scale) scaleVector = *text.scale;
    if (text.names.empty()) return std::nullopt;
    return text.names;
}

std::optional<std::vector<std::string>> TileObject::readTileNames(std::string_view path, std::string_view tileName) {
    std::vector<std::string> open;
    return readTileNames(path, tileName, open);
}

std::optional<std::vector<std::string>> TileObject::readTileNames(std::string_view path, std::string_view tileName,
                                                                  std::vector<std::string>& open) {
    // The probe is there to parse the name and read the text; nothing is instantiated, and gate
    // names or scales from the text go away with it.
    TileObject probe(tileName);
    // A leaf gives its name without the height step: "RU-SECorner1 0.5" yields "RU-SECorner1".
    if (!probe.namesComposite()) return std::vector<std::string>{probe.name};
    if (!isPlainName(probe.filename) || static_cast<int>(open.size()) >= kMaxDepth ||
        std::find(open.begin(), open.end(), probe.filename) != open.end())
        return std::nullopt;
    const std::optional<std::vector<std::string>> lines =
        probe.readResourceText(std::string(path) + "/" + probe.filename);
    if (!lines) return std::nullopt;
    open.push_back(probe.filename);
    std::vector<std::string> leaves;
    for (const std::string& line : *lines) {
        const std::optional<std::vector<std::string>> sub = readTileNames(path, line, open);
        // open is left unpopped here, which does no harm: every caller up the chain gives up as
        // well, and the list belongs to the outermost call.
        if (!sub) return std::nullopt;
        leaves = addArray(leaves, *sub);
    }
    open.pop_back();
    return leaves;
}

std::vector<std::string> TileObject::addArray(const std::vector<std::string>& a1, const std::vector<std::string>& a2) {
    std::vector<std::string> all = a1;
    all.insert(all.end(), a2.begin(), a2.end());
    return all;
}

std::vector<TileObject*> TileObject::addArray1(const std::vector<TileObject*>& a1, const std::vector<TileObject*>& a2) {
    std::vector<TileObject*> all = a1;
    all.insert(all.end(), a2.begin(), a2.end());
    return all;
}

// --- after loading -----------------------------------------------------------------------------------

std::vector<TileObject*> TileObject::getAllTileObjects() {
    if (!composite) return {this};
    std::vector<TileObject*> all;
    for (const std::shared_ptr<TileObject>& sub : to) all = addArray1(all, sub->getAllTileObjects());
    return all;
}

void TileObject::organize() {
    // These are raw pointers to this tile or to sub-tiles owned through to. Loading the composite
    // again clears to, so the list has to be rebuilt before it is used again.
    tileObjects = getAllTileObjects();
    for (TileObject* part : tileObjects) {
        fixWallMaterial(part->tile.get());
        if (contains(part->name, "Gate")) {
            gateObject = part->tile;
            break;
        }
    }
}

void TileObject::fixWallMaterial(pf::Node* obj) {
    if (obj == nullptr) return;
    if (!wallMat) {
        // Fetched on first need and kept for later nodes; while it is missing, each further node
        // tries again and logs the warning.
        if (Context* ctx = Context::getContext()) wallMat = ctx->readResourceMaterial(kWallMaterial);
        if (!wallMat) pf::Log::warning("wallmat is null");
    }
    // Only nodes without children are worked on; a parent's own collider and renderer stay
    // untouched.
    if (obj->childCount() > 0) {
        for (std::size_t i = 0; i < obj->childCount(); ++i) fixWallMaterial(obj->child(i));
        return;
    }
    if (auto* collider = obj->getComponent<pf::Collider>()) {
        if (auto* filter = obj->getComponent<pf::MeshFilter>(); filter != nullptr && filter->sharedMesh())
            filter->sharedMesh()->recalculateBounds();
        collider->setEnabled(false);
        collider->setTrigger(false);
        collider->setEnabled(true);
        if (obj->name() == "Water") collider->setTrigger(true);
    }
    auto* renderer = obj->getComponent<pf::MeshRenderer>();
    if (renderer == nullptr || !wallMat) return;
    const std::shared_ptr<pf::Material> current = renderer->sharedMaterial();
    // Only materials whose name begins with Default are replaced, so walls with a material of
    // their own keep it, and a renderer without a material stays without.
    if (current && startsWith(current->name(), "Default")) renderer->setSharedMaterial(wallMat);
}

// --- placement ---------------------------------------------------------------------------------------

pf::Vec3 TileObject::edgePoint(int edge) const {
    // A BAD tile has no edges and is therefore placed by its root.
    return edge == kNoEdge ? pf::Vec3() : lPos[static_cast<std::size_t>(edge)];
}

void TileObject::setWorldPos(const pf::Vec3& p) {
    worldPos = p;
    if (composite) {
        if (to.empty()) return;
        to[0]->setWorldPos(p);
        // The first sub-tile moves first, then the others are chained anew from exits that are
        // already up to date. Each height step is added to a fresh exit point, so repeated calls
        // do not pile it up.
        for (std::size_t i = 1; i < to.size(); ++i) to[i]->attachAtPos(to[i - 1]->getExitPos());
        return;
    }
    if (pf::Node* node = tile.get()) node->setPosition(p);
    for (std::size_t i = 0; i < wPos.size(); ++i) wPos[i] = worldPos + lPos[i];
}

void TileObject::attachAtPos(const pf::Vec3& p) {
    if (composite) {
        if (to.empty()) return;
        to[0]->attachAtPos(p);
        for (std::size_t i = 1; i < to.size(); ++i) to[i]->attachAtPos(to[i - 1]->getExitPos());
        worldPos = to[0]->worldPos;
        return;
    }
    // With p = (5, 0, 0), a step of 0.5 and an entry point at (-5, 0, 0), the root goes to (10,
    // 0.5, 0). The exit is then raised as well, so the step carries on to the tiles chained
    // behind.
    worldPos = pf::Vec3(p.x, p.y + stepY, p.z) - edgePoint(entryEdge());
    if (pf::Node* node = tile.get()) node->setPosition(worldPos);
    for (std::size_t i = 0; i < wPos.size(); ++i) wPos[i] = worldPos + lPos[i];
}

void TileObject::attachToPos(const pf::Vec3& t) {
    const pf::Vec3 w = getWorldPos();
    // Shifts the tile by the distance from its exit to t: root at 10, exit at 15 and t at 20 along
    // x put the root at 15. The current position already holds any height step, so it is not added
    // again.
    setWorldPos(w - getExitPos() + t);
}

pf::Vec3 TileObject::getEntryPos() const {
    if (composite) return to.empty() ? worldPos : to.front()->getEntryPos();
    const pf::Node* node = tile.get();
    // A live node is asked first, so movement through a parent counts; without one the stored
    // position has to do.
    return node != nullptr ? node->transformPoint(edgePoint(entryEdge())) : worldPos + edgePoint(entryEdge());
}

pf::Vec3 TileObject::getExitPos() const {
    if (composite) return to.empty() ? worldPos : to.back()->getExitPos();
    const pf::Node* node = tile.get();
    return node != nullptr ? node->transformPoint(edgePoint(exitEdge())) : worldPos + edgePoint(exitEdge());
}

pf::Vec3 TileObject::getWorldPos() const {
    if (composite) return to.empty() ? worldPos : to.front()->worldPos;
    const pf::Node* node = tile.get();
    return node != nullptr ? node->position() : worldPos;
}

// --- lookups and lifetime ----------------------------------------------------------------------------

TileObject* TileObject::getTileByName(std::string_view tileName) {
    // A tile not yet instantiated has an empty objectName, which an empty search would match.
    if (tileName.empty()) return nullptr;
    if (!composite) return objectName == tileName ? this : nullptr;
    // A miss leaves curTile null, while curInd and tile keep the values of the last hit.
    curTile = nullptr;
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (TileObject* hit = to[i]->getTileByName(tileName)) {
            curTile = hit;
            curInd = static_cast<int>(i);
            tile = hit->tile;
            return hit;
        }
    }
    return nullptr;
}

void TileObject::setParent(pf::Node* obj) {
    if (obj == nullptr) return;
    if (composite) {
        for (const std::shared_ptr<TileObject>& sub : to) sub->setParent(obj);
        return;
    }
    if (pf::Node* node = tile.get()) node->setParent(obj, true);
}

void TileObject::Destroy() {
    // Tests to instead of composite, because a composite whose load failed has sub-tiles but not
    // the flag. The objects in to are kept; only their scene nodes go.
    if (!to.empty()) {
        for (const std::shared_ptr<TileObject>& sub : to) sub->Destroy();
    } else if (pf::Node* node = tile.get()) {
        node->engine().destroy(*node);
    }
    tile.reset();
    destroyed = true;
}

void TileObject::Destroy(int k) {
    if (to.empty()) {
        Destroy();
        return;
    }
    // Clamped to the last sub-tile; a negative k destroys nothing. With four sub-tiles, k = 2
    // removes 0 to 2 and leaves the flag unset, while k = 9 removes all four and sets it.
    const int last = std::min(k, static_cast<int>(to.size()) - 1);
    for (int i = 0; i <= last; ++i) to[static_cast<std::size_t>(i)]->Destroy();
    if (last >= numTiles - 1) destroyed = true;
}

}  // namespace rcsim
