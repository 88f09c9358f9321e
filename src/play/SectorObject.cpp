/*
 * Builds a row of three joined tiles and, while the model is on it, turns gate states into
 * requests to move on or back. load takes one of three ways: a fresh row from worldPos, or a row
 * that shares one gate tile with prevLevel, chosen by the request flags prevLevel carries. Tiles
 * are loaded and placed first, then parented, then their water is merged, and only then does the
 * old container go. update finds the current tile from the node given to setWaterObject, so that
 * node has to be set before update can see a crossing.
 */
#include "play/SectorObject.h"

#include "core/Context.h"
#include "play/GateControl.h"
#include "play/TileObject.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/Mat4.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <vector>

namespace rcsim {

namespace {

constexpr std::array<std::string_view, 3> kSlotNames{"to[0]", "to[1]", "to[2]"};

void logFailedTile(int slot, std::string_view tried) {
    if (Context::debugFlag)
        pf::Log::debug("LevelObject: load: " + std::string(kSlotNames[static_cast<std::size_t>(slot)]) +
                       ": failed to load " + std::string(tried));
}

}  // namespace

std::shared_ptr<TileObject> SectorObject::loadTile(std::string_view path, std::string_view name,
                                                   std::shared_ptr<TileObject>* failed) {
    auto tile = std::make_shared<TileObject>(name);
    if (tile->load(path) == 0) return tile;
    if (failed != nullptr) *failed = tile;
    return nullptr;
}

// Stores the reason and returns the failure code, so load can leave with a single return
// statement.
float SectorObject::fail(std::string reason) {
    error_ = std::move(reason);
    return kNotBuilt;
}

// Undoes a load that failed. A slot whose built flag is false may hold the gate tile shared with
// the previous sector, so it is neither destroyed nor reset. load fails only before it parents
// tiles to the new container, so that shared tile is not below the container destroyed here.
void SectorObject::destroyBuilt(const std::array<bool, 3>& built, const std::shared_ptr<TileObject>& failed) {
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (built[i] && to[i]) to[i]->Destroy();
        if (built[i]) to[i].reset();
    }
    if (failed) failed->Destroy();
    if (pf::Node* container = allTiles.get()) container->engine().destroy(*container);
    allTiles.reset();
}

float SectorObject::load(std::string_view path, std::string_view dirCode, std::string_view levelBaseName,
                         int levelIndex, SectorObject* prevLevel, const pf::Handle<pf::Node>& water) {
    Context* ctx = Context::getContext();
    if (ctx == nullptr) return fail("no context to build the course");
    error_.clear();
    levelInd = levelIndex;
    // With dirCode "LR-", base name "CustomLevel" and index 3 this gives "LR-CustomLevel3".
    const std::string levelName =
        std::string(dirCode) + std::string(levelBaseName) + pf::TextNumbers::format(levelIndex);
    // The level is the last one when no text can be read for the next index. This name goes
    // without dirCode: index 3 looks for "CustomLevel4" in the folder.
    last = !ctx->readResourceText(std::string(path) + "/" + std::string(levelBaseName) +
                                  pf::TextNumbers::format(levelIndex + 1));
    allTiles = ctx->engine().createNode("Tiles").handle();

    // Which slots this load instantiates (and so destroys again when it fails).
    std::array<bool, 3> built{false, false, false};
    std::shared_ptr<TileObject> failed;
    const auto failWith = [&](int slot, std::string_view tried) {
        logFailedTile(slot, tried);
        // failed is null when the empty slot is the gate tile taken over from prevLevel, as no
        // load was tried for it; the general text then stands in.
        const std::string why = failed && !failed->error().empty() ? failed->error() : "tile failed";
        // The message first: tried may name a field of a tile destroyed below.
        std::string message = "level " + pf::TextNumbers::format(levelIndex) + ": " + std::string(tried) + ": " + why;
        destroyBuilt(built, failed);
        return fail(std::move(message));
    };

    if (prevLevel != nullptr && prevLevel->loadNext) {
        worldPosStart = prevLevel->worldPosStart;
        // built[0] stays false, which marks this tile as shared and keeps destroyBuilt away from
        // it.
        to[0] = prevLevel->to[2];
        // Set before the load, so the slot counts as this sector's own even if the load fails and
        // leaves it null.
        built[1] = true;
        to[1] = loadTile(path, levelName, &failed);
        if (!to[1]) return failWith(1, levelName);
        built[2] = true;
        // The gate's name comes from the level tile, so the level has to be loaded first.
        to[2] = loadTile(path, to[1]->rGateName, &failed);
        if (!to[2]) return failWith(2, to[1]->rGateName);
        if (!to[0]) return failWith(0, "the previous exit gate");
        // Placement runs from the fixed entry gate outwards: the exit gate needs the level's exit,
        // which is known only once the level is attached.
        to[1]->attachAtPos(to[0]->getExitPos());
        to[2]->attachAtPos(to[1]->getExitPos());
    } else if (prevLevel != nullptr && prevLevel->loadPrev) {
        worldPosStart = prevLevel->worldPosStart;
        // Here the far end is the fixed one: the old entry gate keeps its place and the new tiles
        // must end at it.
        to[2] = prevLevel->to[0];
        built[1] = true;
        to[1] = loadTile(path, levelName, &failed);
        if (!to[1]) return failWith(1, levelName);
        built[0] = true;
        to[0] = loadTile(path, to[1]->lGateName, &failed);
        if (!to[0]) return failWith(0, to[1]->lGateName);
        if (!to[2]) return failWith(2, "the previous entry gate");
        // A trial placement: the level is attached to the gate wherever that now stands, just to
        // learn where the level would end.
        to[1]->attachAtPos(to[0]->getExitPos());
        // Shifts the gate by the gap between that end and the fixed gate's entry. Along one axis,
        // with the gate's exit at 10, the level's end at 110 and the fixed entry at 50, the gate
        // moves by -60. Its exit is then at -50, and the level attached again below runs from -50
        // to 50.
        to[0]->setWorldPos(to[0]->getWorldPos() - to[1]->getExitPos() + to[2]->getEntryPos());
        to[1]->attachAtPos(to[0]->getExitPos());
    } else if (prevLevel != nullptr) {
        // No tile has been loaded yet on this path, so this only removes the container made above.
        destroyBuilt(built, failed);
        return fail("level " + pf::TextNumbers::format(levelIndex) + ": the previous sector asks for no move");
    } else {
        worldPosStart = worldPos;
        built = {true, true, true};
        to[1] = loadTile(path, levelName, &failed);
        if (!to[1]) return failWith(1, levelName);
        // Both gates are loaded before either is checked, so both may fail. Separate pointers keep
        // the second failure from overwriting the first.
        std::shared_ptr<TileObject> failedGate0;
        to[0] = loadTile(path, to[1]->lGateName, &failedGate0);
        to[2] = loadTile(path, to[1]->rGateName, &failed);
        if (!to[0]) {
            // destroyBuilt takes a single failed tile, so the exit gate's failed tile is destroyed
            // here before failed is switched to the entry gate's.
            if (failed) failed->Destroy();
            failed = failedGate0;
            return failWith(0, to[1]->lGateName);
        }
        if (!to[2]) return failWith(2, to[1]->rGateName);
        to[0]->setWorldPos(worldPos);
        to[1]->attachAtPos(to[0]->getExitPos());
        to[2]->attachAtPos(to[1]->getExitPos());
    }

    pf::Node* container = allTiles.get();
    for (const std::shared_ptr<TileObject>& tile : to) {
        tile->organize();
        tile->setParent(container);
    }
    // Has to follow the placement and parenting above, since the merge reads the world matrices of
    // the water surfaces.
    if (pf::Node* waterNode = water.get()) combineMeshes(worldPosStart, *container, *waterNode);
    loadNext = loadPrev = false;
    // Comes after setParent has moved the shared gate tile to the new container, so the old
    // container no longer holds it.
    if (prevLevel != nullptr)
        if (pf::Node* old = prevLevel->allTiles.get()) old->engine().destroy(*old);

    gate0 = to[0]->gateObject;
    gate2 = to[2]->gateObject;
    // The entry gate starts with L closed and R open, the exit gate with the reverse. The exit
    // gate's R bar is opened later by update, once openRGate has asked for it.
    if (pf::Node* gate = gate0.get()) {
        gc0 = pf::Handle<GateControl>(gate->getComponent<GateControl>());
        if (GateControl* control = gc0.get()) {
            control->closeLGate();
            control->openRGate();
        }
    }
    if (pf::Node* gate = gate2.get()) {
        gc2 = pf::Handle<GateControl>(gate->getComponent<GateControl>());
        if (GateControl* control = gc2.get()) {
            control->closeRGate();
            control->openLGate();
        }
    }
    return 0;
}

void SectorObject::combineMeshes(const pf::Vec3& meshPos, pf::Node& from, pf::Node& to) {
    const pf::Vec3 kept = from.position();
    // Lowers the container while the matrices are read, so the merged mesh is built relative to
    // the start height. With meshPos.y at 5, a surface 5 above the container's origin ends up at
    // height 0. The old position is put back at the end.
    from.setPosition({kept.x, -meshPos.y, kept.z});
    std::vector<pf::Mesh::CombineInstance> parts;
    for (pf::MeshFilter* filter : from.getComponentsInChildren<pf::MeshFilter>()) {
        if (filter->node().name() != "WaterSurface" || !filter->sharedMesh()) continue;
        parts.push_back({filter->sharedMesh(), filter->node().localToWorldMatrix(), -1});
        // The merged mesh replaces this surface, which would otherwise be drawn twice.
        if (auto* renderer = filter->node().getComponent<pf::MeshRenderer>()) renderer->setEnabled(false);
    }
    auto* target = to.getComponent<pf::MeshFilter>();
    if (target == nullptr) target = &to.addComponent<pf::MeshFilter>();
    auto merged = std::make_shared<pf::Mesh>();
    merged->combine(parts);
    target->setSharedMesh(std::move(merged));
    to.setActive(true);
    from.setPosition(kept);
}

// Without a water object the tile found earlier stays current; with one, the tile is looked up
// afresh and may end up null.
void SectorObject::updateCurrentTile() {
    const pf::Node* water = waterObject.get();
    if (water == nullptr) return;
    curentTile.reset();
    // The tile is recognised by the name of the water object's grandparent node.
    const pf::Node* tilePart = water->parent();
    const pf::Node* root = tilePart != nullptr ? tilePart->parent() : nullptr;
    if (root == nullptr) return;
    // Stops at the first empty slot. There is no early exit on a match, so the highest matching
    // slot wins.
    for (std::size_t slot = 0; slot < to.size() && to[slot]; ++slot) {
        if (TileObject* hit = to[slot]->getTileByName(root->name())) {
            // Shares ownership with the slot's tile but points at hit, so hit is not deleted
            // separately.
            curentTile = std::shared_ptr<TileObject>(to[slot], hit);
            curInd = static_cast<int>(slot);
        }
    }
}

void SectorObject::update() {
    updateCurrentTile();
    if (!curentTile) return;
    // Fetches a gate again when its handle no longer resolves or was empty after load.
    if (!gate0 && to[0]) gate0 = to[0]->gateObject;
    if (!gate2 && to[2]) gate2 = to[2]->gateObject;
    // The flag goes from 0 to 1 in openRGate and to 2 here, so the bar is opened once. Without a
    // gate it stays at 1 and is tried again at the next update.
    if (rGateFlag == 1 && gate2) {
        rGateFlag = 2;
        gc2 = pf::Handle<GateControl>(gate2->getComponent<GateControl>());
        if (GateControl* control = gc2.get()) control->openRGate();
    }
    if (degRGate > 0 && gate2) {
        gc2 = pf::Handle<GateControl>(gate2->getComponent<GateControl>());
        if (GateControl* control = gc2.get()) control->rotRGate(degRGate);
    }
    readGateStates();
}

// Needs a current tile, which update has checked. The state is read before it is cleared, so one
// crossing is reported once.
void SectorObject::readGateStates() {
    if (!gate0) return;
    const pf::Handle<pf::Node>& here = curentTile->tile;
    if (gate0 == here) {
        if (GateControl* control = gate0->getComponent<GateControl>()) {
            const float state = control->getGateState();
            if (state > 0) control->clearGateState();
            // At the entry gate only state 1 asks to go back; another positive state is cleared
            // without a request.
            if (state == 1) loadPrev = true;
        }
    } else if (gate2 && gate2 == here) {
        if (GateControl* control = gate2->getComponent<GateControl>()) {
            const float state = control->getGateState();
            if (state > 0) control->clearGateState();
            if (state == 2) loadNext = true;
        }
    } else {
        // On a tile that is neither gate, a request not yet acted on is withdrawn.
        loadNext = loadPrev = false;
    }
}

}  // namespace rcsim
