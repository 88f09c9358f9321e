// Context: putting the current model into the scene of the screen that shows it.
//
// A model made of files (load method 1) or a scene object with parameter files
// (load method 2) is built by ModelControl: meshes (method 1) or the object's
// instance (method 2), the layered parameters, the field's suitability flags,
// the assembly, the sounds. The context then sets the kind, the switches, the
// crash state and the start pose: the field's "modelStartPos" and
// "modelStartRotDeg" (or the context's defaults) with the yaw turned by 180 and
// by the transformation state, and a height that rests the model's lowest
// point 0.01 m above the ground plane at -1.7 m.
//
// A stock model (load method 0) is an instance of the item's scene object on
// the field's start pose, the yaw turned for boats and cars; its controller
// (ModelContext) gets the item and kind, and a boat gets the water-jet marker.
//
// Every model sets the physics step it runs at: the engine's default for a
// model built by ModelControl, and a stock model's controller its own when it
// is made, so no model inherits the step of the one before it.
//
// A build that fails at any step destroys what it created, leaves model,
// modelObject and mobj empty and logs "instantiateModel exception: ...": the
// screen goes on and another model can be picked.

#include "contact/WaterBlast.h"
#include "core/Context.h"
#include "core/Downloads.h"
#include "model/ModelContext.h"
#include "model/ModelControl.h"
#include "modelfiles/ModelLoader.h"
#include "radio/Controller.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/res/Prefab.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace rcsim {

namespace {

constexpr float kYawTurn = 180;           ///< degrees: a model made of files faces the other way on its field
constexpr float kBoatStateYaw = 90;       ///< degrees, further turn of a convertible in boat state
constexpr float kCarStateYaw = -180;      ///< degrees, further turn of a convertible in car state off water
constexpr float kStateBoat = 4;           ///< modelTransState of the boat mode
constexpr float kStateCar = 8;            ///< modelTransState of the car mode
constexpr float kStockBoatYaw = 180;      ///< degrees, a stock boat on the default start rotation
constexpr float kStockBoatFieldYaw = 90;  ///< degrees, a stock boat on a field's own start rotation
constexpr float kStockCarYaw = 180;       ///< degrees, a stock car

std::string numberText(float value) {
    return pf::TextNumbers::format(value);
}

/// The field's parameter vector, or def when the field has none (or no field is current).
pf::Vec3 fieldVector(GameItem* field, std::string_view key, const pf::Vec3& def) {
    if (field == nullptr) return def;
    const pf::Vec3 value = field->getParamVect(GameItem::vErr, key, 0);
    const bool finite = std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
    if (value == GameItem::vErr || !finite) return def;
    return value;
}

/// A parameter as a whole number (P_ERR when missing, so -99999).
int wholeParam(GameItem* item, std::string_view key) {
    if (item == nullptr) return static_cast<int>(GameItem::P_ERR);
    return static_cast<int>(std::trunc(item->getParamNum(GameItem::P_ERR, key, 0)));
}

pf::Node* childNamed(pf::Node& node, std::string_view name) {
    for (std::size_t i = 0; i < node.childCount(); ++i)
        if (node.child(i)->name() == name) return node.child(i);
    return nullptr;
}

/// A stock model: an instance of the item's scene object on the field's start pose.
void instantiateStockModel(Context& ctx, const std::shared_ptr<GameItem>& item) {
    ctx.modelTransState = 0;
    ctx.mType = wholeParam(item.get(), "conentType");
    Context::mTYPE = ctx.mType;
    const std::shared_ptr<GameItem> field = ctx.getLandGameItem(ctx.curLandscape);
    ctx.lType = wholeParam(field.get(), "conentType");

    ctx.modelStartPos1 = fieldVector(field.get(), "modelStartPos", ctx.modelStartPos);
    ctx.modelStartRotDeg1 = fieldVector(field.get(), "modelStartRotDeg", ctx.modelStartRotDeg);
    if (ctx.mType == ModelControl::M_BOAT)
        ctx.modelStartRotDeg1.y += ctx.modelStartRotDeg1 == ctx.modelStartRotDeg ? kStockBoatYaw : kStockBoatFieldYaw;
    if (ctx.mType == ModelControl::M_CAR) ctx.modelStartRotDeg1.y += kStockCarYaw;
    const pf::Vec3& deg = ctx.modelStartRotDeg1;
    ctx.modelStartRot1 = pf::Quat::euler(deg.x, deg.y, deg.z);

    if (!item->gobj) throw std::runtime_error("no scene object for " + item->productIdentifier);
    pf::Node& root = item->gobj->instantiate(ctx.engine());
    root.setPosition(ctx.modelStartPos1);
    root.setRotation(ctx.modelStartRot1);
    ctx.model = root.handle();
    if (ModelContext* controller = root.getComponent<ModelContext>()) {
        controller->mType = static_cast<float>(ctx.mType);
        controller->myGA = item;
    }
    if (ctx.mType == ModelControl::M_BOAT) {
        root.addComponent<WaterBlast>();
        pf::Log::info("--------------Added Water Blast New");
    }
}

}  // namespace

void Context::instantiateModel() {
    engine().time().setTimeScale(1);
    engine().time().setFixedDeltaTime(pf::Time::kDefaultFixedDeltaTime);
    const std::shared_ptr<GameItem> item = getModelGameItem(curModel);
    try {
        if (!item)
            throw std::runtime_error("no model at index " + pf::TextNumbers::format(static_cast<long long>(curModel)));
        pf::Log::info("111 " + item->title + " state=" + numberText(item->state) +
                      " loadMethod=" + numberText(item->loadMethod));
        if (item->state == 7) Downloads::loadGameObject(*this, *item);
        if (item->localContent == 0)
            item->loadMethod = item->productFormat == "z" || item->importedContent == 1 ? 1.0f : 0.0f;
        if (item->loadMethod > 0) {
            ModelLoader timer(engine());
            instantiateModelVeltara();
            pf::Log::info("Load time=" + numberText(timer.getDeltaTime()));
            return;
        }
        instantiateStockModel(*this, item);
    } catch (const std::exception& error) {
        pf::Log::error(std::string("instantiateModel exception: ") + error.what());
    }
}

void Context::instantiateModelVeltara() {
    const std::shared_ptr<GameItem> ga = getModelGameItem(curModel);
    if (!ga) throw std::runtime_error("no current model item");
    throttleHold = 0;
    idleUp = 0;
    if (debugFlag)
        pf::Log::debug("instantiateModelVeltara: loadMethod=" + numberText(ga->loadMethod) +
                       " appDataPath=" + ga->appDataPath + " modelDirName=" + ga->modelDirName);

    pf::Node* root = nullptr;
    try {
        ModelControl* mc = nullptr;
        int soundMode = 0;
        if (ga->loadMethod == 1) {
            root = ModelControl::createInstanceFromFiles(engine(), ga->appDataPath, ga->modelDirName);
            if (root == nullptr) throw std::runtime_error("the model files of " + ga->modelDirName + " did not load");
            ga->paramLines = readFileLines(ga->appDataPath, ga->modelDirName, "params.txt");
            ga->paramLines1 = getSecondParamLines(1, ga.get());
            ga->loadParams();
            if (!ga->paramLines) throw std::runtime_error("no params.txt in " + ga->appDataPath + ga->modelDirName);
            soundMode = 1;
        } else if (ga->loadMethod == 2) {
            if (!ga->gobj) throw std::runtime_error("no scene object for " + ga->productIdentifier);
            root = &ga->gobj->instantiate(engine());
            root->setPosition(pf::Vec3());
            root->setRotation(pf::Quat::identity());
            if (forceLoadParams) {
                if (ga->localContent == 0) {
                    pf::Log::info("load web param file for " + ga->productIdentifier);
                    ga->paramLines = getFile(apath, webAddress, appID, ga->productIdentifier, ga->productLocation,
                                             "params.txt", true);
                    ga->paramLines1 = getSecondParamLines(2, ga.get());
                } else {
                    pf::Log::info("---------------load local param files for " + ga->productIdentifier);
                    ga->paramLines = readResourceText(ga->path + "/params");
                    ga->paramLines1 = getSecondParamLines(0, ga.get());
                }
                ga->loadParams();
            }
            soundMode = 2;
        } else {
            throw std::runtime_error("load method " + numberText(ga->loadMethod) + " builds nothing");
        }

        mc = ModelControl::createModelFromInstanceNew(*root, ga->paramLines ? &*ga->paramLines : nullptr,
                                                      ga->paramLines1 ? &*ga->paramLines1 : nullptr);
        if (mc == nullptr) throw std::runtime_error("the parameters of " + ga->title + " were refused");

        // Attach: the field's suitability flags, then the assembly.
        pf::Node& modelRoot = *mc->model.get();
        modelRoot.setName("Model");
        const std::shared_ptr<GameItem> field = getLandGameItem(curLandscape);
        if (field) {
            mc->landCarFlag = field->landCarFlag;
            mc->landBoatFlag = field->landBoatFlag;
            mc->landHeliFlag = field->landHeliFlag;
            mc->landPlaneFlag = field->landPlaneFlag;
        }
        mc->organizeModel();
        if (mc->notReady) throw std::runtime_error("the assembly of " + ga->title + " did not finish");
        // The pose step reads modelTransState: a convertible on water starts as a boat, and a model that
        // cannot convert must not inherit the state of the convertible that ran before it.
        if (mc->modelTransCapab > 0 && mc->landBoatFlag == 1) modelTransState = kStateBoat;
        if (mc->modelTransCapab <= 0) modelTransState = 0;
        ModelControl::organizeSound(soundMode, *mc, ga->appDataPath, ga->modelDirName);
        pf::Log::info("ga.modelType=" + pf::TextNumbers::format(static_cast<long long>(ga->modelType)) +
                      " ga.mType=" + pf::TextNumbers::format(static_cast<long long>(ga->mType)));

        // Kind.
        if (gx) gx->gameMode = 0;
        const int kind = static_cast<int>(std::trunc(mc->modelType + 1));
        ga->mType = kind;
        ga->modelSubType = static_cast<int>(std::trunc(mc->modelSubType));
        mType = kind;
        mc->mType = kind;
        mTYPE = kind;
        mc->muteSound(0);

        // Switches and crash state.
        idleUp = 0;
        throttleHold = mc->modelType == ModelControl::MODELTYPE_HELI ? 0.0f : 1.0f;
        if (mc->modelTransCapab > 0) {
            throttleHold = mc->transHeliSwitch == 1 ? 0.0f : 1.0f;
            idleUp = 0;
        }
        mc->modelCrashFlag = 0;
        crashFlag = 0;

        computeModelStartPose(field.get(), mc->landBoatFlag, mc->getModelBoundsMin().y);
        modelRoot.setPosition(modelStartPos1);
        modelRoot.setRotation(modelStartRot1);
        model = modelRoot.handle();
        pf::Log::info("set ctx.productIdentifier to" + ga->productIdentifier);
        pf::Node* bodyNode = childNamed(modelRoot, "body");
        mobj = bodyNode != nullptr ? bodyNode->handle() : pf::Handle<pf::Node>();
        modelObject = modelRoot.handle();
    } catch (...) {
        discardModel(root);
        throw;
    }
}

void Context::computeModelStartPose(GameItem* field, float fieldBoatFlag, float lowestPoint) {
    modelStartPos1 = fieldVector(field, "modelStartPos", modelStartPos);
    modelStartRotDeg1 = fieldVector(field, "modelStartRotDeg", modelStartRotDeg);
    modelStartRotDeg1.y += kYawTurn;
    if (modelTransState == kStateBoat) modelStartRotDeg1.y += kBoatStateYaw;
    if (modelTransState == kStateCar) modelStartRotDeg1.y += fieldBoatFlag == 1 ? kBoatStateYaw : kCarStateYaw;
    modelStartRot1 = pf::Quat::euler(modelStartRotDeg1.x, modelStartRotDeg1.y, modelStartRotDeg1.z);
    modelStartPos1.y = kGroundPlaneHeight - lowestPoint + kStartClearance;
}

void Context::discardModel(pf::Node* root) {
    if (root != nullptr) engine().destroyImmediate(*root);
    model.reset();
    modelObject.reset();
    mobj.reset();
}

void Context::initController() {
    pf::Node* hubNode = engine().find("Controller2");
    if (hubNode == nullptr) {
        pf::Log::error("****** Error ****** instantiateModel: Controller2 not found, Controller will not work!!!!");
        return;
    }
    Controller* hub = hubNode->getComponent<Controller>();
    if (hub == nullptr) {
        pf::Log::error(
            "****** Error ****** instantiateModel: Controller script not found in Controller2 object, Controller will "
            "not work!!!!");
        return;
    }
    ctl = hub->handle<Controller>();
}

}  // namespace rcsim
