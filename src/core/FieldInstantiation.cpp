// Context: putting the current field into the scene a screen has just
// loaded. Every object is placed at the world origin with no rotation.
//
// By the field's content type ("conentType"):
//   L_DEFAULT      with boat flag 1: the common water object
//                  "landscapes/Common/WaterObject", named "ObjectsWater", and the
//                  field's object with its direct children on the photo-landscape
//                  layer; otherwise the floor object, plus for a helicopter (or a
//                  convertible model in a transformed state) the decoration object
//                  the field's "landObjectInd" names (0..2)
//   L_BOATS_TRACK  for a boat, a car or a transformed convertible model the
//                  field's water objects, named "ObjectsWater"; else the floor
//   L_CUSTOM       the default floor removed, then the field's extra objects:
//                  base objects, and the water objects ("ObjectsWater") for a boat
//                  or the air objects ("ObjectsAir") for any other kind
//   other          nothing more (L_BOAT fields bring their own water)
// A missing template, sky material or object is skipped without a message.

#include "core/Context.h"
#include "core/Downloads.h"
#include "model/ModelControl.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/io/TextNumbers.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <array>
#include <cmath>
#include <exception>

namespace rcsim {

namespace {

constexpr std::string_view kSkyShader = "SKUnlit/CustomSkyBox";
constexpr std::string_view kWaterObject = "landscapes/Common/WaterObject";

/// A shipped prefab, or null (quietly) when there is no such file.
std::shared_ptr<pf::Prefab> shippedPrefab(pf::Resources* resources, const std::string& path) {
    if (resources == nullptr || path.empty()) return nullptr;
    const std::optional<std::filesystem::path> file = pf::joinChecked(resources->root(), path + ".prefab");
    if (!file || !pf::FileIO::isFile(*file)) return nullptr;
    return resources->load<pf::Prefab>(path);
}

void forEachNode(pf::Node& node, const auto& visit) {
    visit(node);
    for (std::size_t i = 0; i < node.childCount(); ++i) forEachNode(*node.child(i), visit);
}

}  // namespace

pf::Node* Context::instantiateAtOrigin(const pf::Prefab& templ) {
    pf::Node& instance = templ.instantiate(engine());
    instance.setPosition(pf::Vec3());
    instance.setRotation(pf::Quat::identity());
    return &instance;
}

void Context::instantiateLandscape() {
    if (demoMode == 2) {
        landscape.reset();
        return;
    }
    const std::shared_ptr<GameItem> field = getLandGameItem(curLandscape);
    if (!field) {
        pf::Log::warning("instantiateLandscape: no field at index " + pf::TextNumbers::format(curLandscape));
        return;
    }
    if (field->state == 7) Downloads::loadGameObject(*this, *field);
    lType = static_cast<int>(std::trunc(field->getParamNum("conentType")));
    const float gameType = std::trunc(field->getParamNum("gameType"));
    gType = gameType > 0 ? static_cast<int>(gameType) : G_DEFAULT;
    waterLevel1 = 0;

    if (const std::shared_ptr<pf::Prefab> tiles = shippedPrefab(resources(), field->path + "/TileManager"))
        instantiateAtOrigin(*tiles);

    pf::RenderWorld* render = engine().module<pf::RenderWorld>();
    if (field->skyMat) {
        landscape.reset();
        if (render != nullptr) render->settings().skybox = field->skyMat;
        if (debugFlag) pf::Log::debug("Using sky box, no landscape");
    } else if (field->gobj) {
        pf::Node* placed = instantiateAtOrigin(*field->gobj);
        landscape = placed->handle();
        landscapeRenderFix(placed);
        if (debugFlag) pf::Log::debug("Landscape was scaled!!! culLandscape=" + pf::TextNumbers::format(curLandscape));
        if (render != nullptr) render->settings().skybox.reset();
    } else {
        landscape.reset();
    }
    placeFieldObjects(*field);
}

void Context::placeFieldObjects(GameItem& field) {
    const bool transformed = modelTransState > 0;
    if (lType == L_DEFAULT) {
        if (field.landBoatFlag == 1) {
            pf::Log::info("---Load the water object");
            if (!lakeObject1) lakeObject1 = shippedPrefab(resources(), std::string(kWaterObject));
            if (lakeObject1) instantiateAtOrigin(*lakeObject1)->setName("ObjectsWater");
            if (pf::Node* land = landscape.get()) {
                land->setLayer(ModelControl::LAYER_PHOTO_LANSCAPE);
                for (std::size_t i = 0; i < land->childCount(); ++i)
                    land->child(i)->setLayer(ModelControl::LAYER_PHOTO_LANSCAPE);
            }
            return;
        }
        if (floorObject1) instantiateAtOrigin(*floorObject1);
        if (mType == ModelControl::M_HELI || transformed) {
            curLandobject = field.landObjectInd;
            if (const std::shared_ptr<pf::Prefab> decoration = getLandscapeObject(curLandobject))
                instantiateAtOrigin(*decoration);
        }
        return;
    }
    if (lType == L_BOATS_TRACK) {
        if (mType == ModelControl::M_BOAT || mType == ModelControl::M_CAR || transformed) {
            if (field.intObjWater) instantiateAtOrigin(*field.intObjWater)->setName("ObjectsWater");
        } else if (floorObject1) {
            instantiateAtOrigin(*floorObject1);
        }
        return;
    }
    if (lType == L_CUSTOM) {
        removeDefaultFloor();
        loadExtraObjects();
    }
}

void Context::landscapeRenderFix(pf::Node* ga) {
    if (ga == nullptr) return;
    pf::RenderWorld* render = engine().module<pf::RenderWorld>();
    if (render == nullptr) return;
    try {
        forEachNode(*ga, [&](pf::Node& node) {
            for (pf::MeshRenderer* renderer : node.getComponents<pf::MeshRenderer>())
                for (const std::shared_ptr<pf::Material>& material : renderer->sharedMaterials())
                    if (material && material->shaderName() == kSkyShader)
                        if (std::shared_ptr<const pf::Shader> shader = render->shaders().find(kSkyShader))
                            material->setShader(std::move(shader));
        });
    } catch (const std::exception& failure) {
        pf::Log::warning(std::string("landscapeRenderFix: ") + failure.what());
    }
}

void Context::removeDefaultFloor() {
    for (std::string_view name : {"GrassFloor", "FloorCube", "FloorCube1"}) {
        if (pf::Node* floor = engine().find(name)) {
            floor->setActive(false);
            engine().destroy(*floor);
        }
    }
}

void Context::loadExtraObjects() {
    const std::shared_ptr<GameItem> field = getLandGameItem(curLandscape);
    if (!field) return;
    if (field->intObjBase) instantiateAtOrigin(*field->intObjBase);
    const bool boat = mType == ModelControl::M_BOAT;
    const std::shared_ptr<pf::Prefab>& objects = boat ? field->intObjWater : field->intObjAir;
    if (objects) instantiateAtOrigin(*objects)->setName(boat ? "ObjectsWater" : "ObjectsAir");
    skyDome = pf::Handle<pf::Node>(engine().find("Sky Dome"));
}

std::shared_ptr<pf::Prefab> Context::getLandscape(int i) const {
    const std::shared_ptr<GameItem> field = getLandGameItem(i);
    if (!field) return nullptr;
    if (debugFlag) pf::Log::debug("getLandscape param=" + pf::TextNumbers::format(i) + " " + field->productIdentifier);
    return field->gobj;
}

std::shared_ptr<pf::Prefab> Context::getLandscapeObject(int i) const {
    switch (i) {
        case 0:
            return landscapeObject1;
        case 1:
            return landscapeObject2;
        case 2:
            return landscapeObject3;
        default:
            return nullptr;
    }
}

}  // namespace rcsim
