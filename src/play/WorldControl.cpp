/*
 * Runs a tile course as a chain of sectors, with the current one shared through curLevel. start
 * builds the first sector; update steps the current one, publishes its water values and then acts
 * on its flags. loadNext with sectorCompleted leads to moveOn, loadPrev to moveBack, and both pass
 * the current sector to the load of its neighbour.
 */
#include "play/WorldControl.h"

#include "core/Context.h"
#include "core/GameItem.h"
#include "model/ModelControl.h"
#include "play/SectorObject.h"
#include "play/TileObject.h"
#include "radio/Controller.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/io/TextNumbers.h"
#include "platform/render/ReflectiveWater.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

namespace rcsim {

namespace {

constexpr std::string_view kDirCode = "LR-";
constexpr std::string_view kLevelBaseName = "CustomLevel";

/// A prefab of the shipped resources, or null (quietly) when there is no such file.
std::shared_ptr<pf::Prefab> shippedPrefab(pf::Resources* resources, const std::string& path) {
    if (resources == nullptr) return nullptr;
    const std::optional<std::filesystem::path> file = pf::joinChecked(resources->root(), path + ".prefab");
    if (!file || !pf::FileIO::isFile(*file)) return nullptr;
    return resources->load<pf::Prefab>(path);
}

}  // namespace

int WorldControl::getLevelScore(int ind) {
    // Checked before the cast, which would turn a negative index into a huge one.
    if (ind < 0 || ind >= maxLevelNum) return 0;
    return levelScore[static_cast<std::size_t>(ind)];
}

void WorldControl::remapHandles(pf::HandleRemap& remap) {
    remap(waterObject);
}

void WorldControl::start() {
    Context* ctx = Context::getContext();
    if (ctx == nullptr) return;
    curLevel = ctx->getLandGameItem(ctx->curLandscape);
    // With no catalogue item curLevel stays null, and update then returns early as well.
    if (!curLevel) return;
    curLevel->levelCompleted = false;
    if (ctx->gx) {
        ctx->gx->gameMode = 1;
        ctx->gx->wc = handle<WorldControl>();
    }
    ctx->camMode = 8;
    lakeLevel = ctx->lakeLevel;
    startPos = ctx->sectorStartPos;
    path = curLevel->path + "/Tiles";
    waterTemplate = path + "/WaterTemplate";
    // Must come before the sector is loaded, because load receives waterObject. Without a template
    // the handle stays as it was and the course is built all the same.
    makeWaterObject(*ctx);

    curLevel->curSector = std::make_shared<SectorObject>(startPos);
    // The item stores the index before the one to build: a stored 2 makes this start load level 3.
    curInd = curLevel->curInd + 1;
    if (curLevel->curSector->load(path, kDirCode, kLevelBaseName, curInd, nullptr, waterObject) != 0)
        report("the course could not be built", *curLevel->curSector);
    disableFieldWater(*ctx);
}

void WorldControl::makeWaterObject(Context& ctx) {
    const std::shared_ptr<pf::Prefab> water = shippedPrefab(ctx.resources(), waterTemplate);
    if (!water) return;
    pf::Node& made = water->instantiate(engine());
    made.setPosition({0, startPos.y, 0});
    made.setRotation(pf::Quat::identity());
    made.setName("WaterTiles");
    waterObject = made.handle();
}

void WorldControl::disableFieldWater(Context& ctx) const {
    const pf::Node* objects = ctx.engine().find("ObjectsWater");
    const pf::Node* daylight = objects != nullptr ? objects->find("Daylight Water") : nullptr;
    if (daylight == nullptr) return;
    if (auto* renderer = daylight->getComponent<pf::ReflectiveWater>()) renderer->setEnabled(false);
}

void WorldControl::report(const std::string& what, const SectorObject& sector) {
    courseError = "Course: " + what + " (" + sector.error() + ")";
    pf::Log::warning(courseError);
}

void WorldControl::update() {
    Context* ctx = Context::getContext();
    if (ctx == nullptr) return;
    const bool floats = ctx->mType == ModelControl::M_BOAT || ctx->mType == ModelControl::M_CAR;
    // Boats and cars always run the course; other model types need a nonzero modelTransState.
    if (!floats && ctx->modelTransState == 0) return;
    if (!curLevel) return;
    // Read again on each update because moveOn replaces only the sector held by curLevel; the new
    // sector is first stepped on the following update.
    curSector = curLevel->curSector;
    if (!curSector) return;
    if (ctx->gx) curSector->waterObject = ctx->gx->watObject;
    curSector->update();
    reportWaterValues(*ctx);
    if (curSector->loadNext && curSector->sectorCompleted) moveOn(*ctx);
    if (curSector->loadPrev) moveBack();
    // After a successful moveOn, curSector is still the finished sector, so the gate angle is set
    // on that one and not on its successor.
    if (curSector->sectorCompleted && !curSector->last) curSector->degRGate = 90;
}

void WorldControl::reportWaterValues(Context& ctx) {
    curentTile = curSector->curentTile;
    if (curentTile) {
        lastTile = curentTile;
        // The level is relative to the start height: an entry at y 3.5 with startPos.y 1 gives
        // 2.5.
        ctx.waterLevel1 = curentTile->getEntryPos().y - startPos.y;
        ctx.waterId = 1;
    } else {
        ctx.waterLevel1 = 0;
        ctx.waterId = 0;
    }
}

void WorldControl::moveOn(Context& ctx) {
    // Once the limit is reached this returns before touching any index, although the sector's
    // flags may still ask for a move.
    if (failedBuilds_ >= kMaxSectorRetries) return;
    nextSector = std::make_shared<SectorObject>();
    // Stored before the increment, so that a later start, which adds 1, builds the sector after
    // this one.
    curLevel->curInd = curInd;
    curInd += 1;
    // At the last sector the increment is undone: index 4 goes to 5 and back to 4. Repeated calls
    // while loadNext stays set therefore do not drift.
    if (curSector->last) {
        curLevel->levelCompleted = true;
        curInd -= 1;
        return;
    }
    if (nextSector->load(path, kDirCode, kLevelBaseName, curInd, curSector.get(), waterObject) != 0) {
        // Zero makes the next call's increment ask for level 1. loadNext is left set, so the next
        // update can try again.
        curInd = 0;
        ++failedBuilds_;
        report(failedBuilds_ >= kMaxSectorRetries ? "the next sector could not be built; the course stops here"
                                                  : "the next sector could not be built",
               *nextSector);
        nextSector.reset();
        return;
    }
    // A success restarts the count, so the limit applies to consecutive failures only.
    failedBuilds_ = 0;
    courseError.clear();
    curSector->loadNext = false;
    curLevel->curSector = nextSector;
    curLevel->levelCompleted = false;
    if (Controller* hub = ctx.ctl.get()) hub->node().sendMessageUpwards("resetBaloons");
}

void WorldControl::moveBack() {
    if (!moveBackward) {
        // Clears the request, which update would otherwise find again on the next frame.
        curSector->loadPrev = false;
        return;
    }
    curLevel->curInd = curInd;
    // Level 1 is the lowest: going back from 3 builds 2, while going back from 1 builds 1 again.
    curInd = std::max(curInd - 1, 1);
    auto back = std::make_shared<SectorObject>();
    if (back->load(path, kDirCode, kLevelBaseName, curInd, curSector.get(), waterObject) != 0) {
        report("the previous sector could not be built", *back);
        curSector->loadPrev = false;
        return;
    }
    curSector->loadPrev = false;
    curSector = back;
    curLevel->curSector = back;
}

void WorldControl::onDestroy() {
    // The context is tested because it may already be gone when this component is destroyed.
    Context* ctx = Context::getContext();
    if (ctx != nullptr && ctx->gx) ctx->gx->gameMode = 0;
}

}  // namespace rcsim
