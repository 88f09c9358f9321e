/*
 * Ties the names used in scene data to C++ component types, and the field names of those types to
 * members or setters. registerCoreComponents() makes an add<T>() call per type and chains field()
 * calls on the builder it gets back; the three older surfaces go through helper templates because
 * they share fields. The code keeps no state of its own: everything goes into the registry handed
 * in. A string here is a key that stored content has to match, so it has to stay as it is even
 * when the member behind it is renamed.
 */
#include "core/CoreComponents.h"

#include "aero/Surface.h"
#include "aero/Surface1.h"
#include "aero/WaterSurface.h"
#include "contact/BuoyancyForce.h"
#include "contact/EnableWaterScript.h"
#include "contact/FluidVolume.h"
#include "contact/WaterBlast.h"
#include "contact/WaterRendererFix.h"
#include "contact/WheelsRender.h"
#include "core/Context.h"
#include "menus/ControllerMenu.h"
#include "menus/ImportMenu.h"
#include "menus/MainMenu.h"
#include "menus/PurchaseMenu.h"
#include "menus/UICreator.h"
#include "menus/UITest2.h"
#include "model/HeliController.h"
#include "model/ModelContext.h"
#include "model/ModelContext1.h"
#include "model/PropRender.h"
#include "model/Propeller1.h"
#include "model/RotCube.h"
#include "model/Rotate.h"
#include "model/Sphere.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec4.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/res/ComponentRegistry.h"
#include "platform/res/Prefab.h"
#include "play/AutoPilot.h"
#include "play/Balloon.h"
#include "play/CamStickControl.h"
#include "play/CloseUpCam.h"
#include "play/GateControl.h"
#include "play/LevelMenu.h"
#include "play/LookAtCamera.h"
#include "play/ScreenShot.h"
#include "play/Servo.h"
#include "play/Shadow.h"
#include "play/ShowFPS.h"
#include "play/SwipeControl.h"
#include "play/WinsockCam.h"
#include "play/WinsockControl.h"
#include "play/WorldControl.h"
#include "radio/Controller.h"
#include "radio/Joystick.h"

namespace rcsim {

namespace {

/// The lift, drag and induced-drag scales every older surface takes from scene data.
template <class T>
pf::ComponentTypeBuilder<T> surfaceFields(pf::ComponentTypeBuilder<T> builder) {
    // The member pointers name Surface, not T, so T has to be Surface or a class derived from it;
    // another type fails to compile. For Surface1, "liftCoef" thus writes the member it inherits.
    builder.field("liftCoef", &Surface::liftCoef)
        .field("dragCoef", &Surface::dragCoef)
        .field("inducedDragCoef", &Surface::inducedDragCoef);
    // The result of the chain above is dropped and this builder handed back, so the scheme relies
    // on field() recording its entry in the builder itself or in the type it refers to. A field()
    // that returned a changed copy would lose the three entries.
    return builder;
}

/// Those and the prop-wash settings of the surfaces a stock propeller blows over.
template <class T>
void washSurfaceFields(pf::ComponentTypeBuilder<T> builder) {
    // The three inherited fields come first, then three of Surface1, six in all. T has to be
    // Surface1 or derived from it. The builder came in by value and nothing is returned, so the
    // entries have to reach the registry through it.
    surfaceFields(builder)
        .field("propObjectName", &Surface1::propObjectName)
        .field("washCoef", &Surface1::washCoef)
        .field("wingSizeCoef", &Surface1::wingSizeCoef);
}

/// The older mesh lift surfaces the stock models' scene data carry.
void registerOlderSurfaces(pf::ComponentRegistry& registry) {
    // Surface gets three fields and the two types below get six, so "washCoef" is a field of
    // Surface1 and WaterSurface but not of Surface.
    surfaceFields(registry.add<Surface>("Surface"));
    washSurfaceFields(registry.add<Surface1>("Surface1"));
    washSurfaceFields(registry.add<WaterSurface>("WaterSurface"));
}

}  // namespace

// A new component needs its include above and an add<T>() call here. Content refers to it by a
// string, so the compiler cannot point out a forgotten registration.
void registerCoreComponents(pf::ComponentRegistry& registry) {
    // unique() closes the chain and applies to the whole type, not to the deadBand field before
    // it. No other registration here uses it.
    registry.add<Context>("Context")
        .field("floorObject1", &Context::floorObject1)
        .field("landscapeObject1", &Context::landscapeObject1)
        .field("landscapeObject2", &Context::landscapeObject2)
        .field("landscapeObject3", &Context::landscapeObject3)
        .field("deadBand", &Context::deadBand)
        .unique();
    registry.add<MainMenu>("MainMenu")
        .field("desktopSimName", &MainMenu::desktopSimName)
        .field("makerSite", &MainMenu::makerSite);
    // This type and the next five have no fields of their own, so content can set just "enabled"
    // on them. The call is still needed to make the name known.
    registry.add<PurchaseMenu>("PurchaseMenu");
    registry.add<ImportMenu>("ImportMenu");
    registry.add<ControllerMenu>("ControllerMenu");
    registry.add<UICreator>("UICreator");
    registry.add<UITest2>("UITest2");
    registry.add<Controller>("Controller");
    registry.add<Joystick>("Joystick")
        .field("xChannel", &Joystick::xChannel)
        .field("yChannel", &Joystick::yChannel)
        .field("touchzoneRelPos",
               [](Joystick& stick, const pf::Vec4& zone) {
                   // Content gives the zone as a four-part vector while the member is a Rect, so
                   // it is converted on the way in. The parts keep their order: (0, 0, 0.5, 1)
                   // becomes Rect(0, 0, 0.5, 1). Swapping two of them would still compile and put
                   // the zone elsewhere.
                   stick.touchzoneRelPos = pf::Rect(zone.x, zone.y, zone.z, zone.w);
               })
        .field("deadZone", &Joystick::deadZone)
        .field("normalize", &Joystick::normalize)
        .field("timeX", &Joystick::timeX)
        .field("timeY", &Joystick::timeY);
    registry.add<LevelMenu>("LevelMenu").field("showHelpTime", &LevelMenu::showHelpTime);
    registry.add<Balloon>("Balloon");
    // The fields go through setters, so whatever a setter does also happens for values from
    // content. "body" and "buoyancyCollider" arrive as handles, which the lambdas unwrap with
    // get() for the setters. The quality is given by name: "High" becomes BuoyancyQuality::High,
    // and a new enum value needs a pair in this list before content can name it.
    registry.add<BuoyancyForce>("BuoyancyForce")
        .field("body", [](BuoyancyForce& f, pf::Handle<pf::RigidBody> body) { f.setRigidbody(body.get()); })
        .field("buoyancyCollider",
               [](BuoyancyForce& f, pf::Handle<pf::Collider> collider) { f.setBuoyancyCollider(collider.get()); })
        .enumField("quality", &BuoyancyForce::setQuality,
                   {{"Low", BuoyancyQuality::Low},
                    {"Medium", BuoyancyQuality::Medium},
                    {"High", BuoyancyQuality::High},
                    {"Custom", BuoyancyQuality::Custom}})
        .field("samples", &BuoyancyForce::setSamples)
        .field("useWeighting", &BuoyancyForce::setUseWeighting)
        .field("weightFactor", &BuoyancyForce::setWeightFactor)
        .field("dragScalar", &BuoyancyForce::setDragScalar)
        .field("angularDragScalar", &BuoyancyForce::setAngularDragScalar)
        .field("ignoreLayers", &BuoyancyForce::setIgnoreLayers);
    // Setters again, for all four values. Putting a member pointer in place of one would skip the
    // work its setter does.
    registry.add<FluidVolume>("FluidVolume")
        .field("density", &FluidVolume::setDensity)
        .field("waveAmplitude", &FluidVolume::setWaveAmplitude)
        .field("rigidbodyDrag", &FluidVolume::setRigidbodyDrag)
        .field("rigidbodyAngularDrag", &FluidVolume::setRigidbodyAngularDrag);
    registry.add<EnableWaterScript>("EnableWaterScript").field("myWaterId", &EnableWaterScript::myWaterId);
    registry.add<WaterRendererFix>("WaterRendererFix");
    registry.add<WaterBlast>("WaterBlast");
    registry.add<WheelsRender>("WheelsRender");
    registry.add<WorldControl>("WorldControl").field("moveBackward", &WorldControl::moveBackward);
    registry.add<GateControl>("GateControl");
    // deadZone and normalize are keys of Joystick as well. A key belongs to the type whose chain
    // it stands in, so the two components are set separately.
    registry.add<SwipeControl>("SwipeControl")
        .field("deadZone", &SwipeControl::deadZone)
        .field("normalize", &SwipeControl::normalize)
        .field("centerX", &SwipeControl::centerX)
        .field("centerY", &SwipeControl::centerY)
        .field("startX", &SwipeControl::startX)
        .field("startY", &SwipeControl::startY)
        .field("minSwipeLen", &SwipeControl::minSwipeLen);
    registry.add<AutoPilot>("AutoPilot").field("diveTime1", &AutoPilot::diveTime1);
    registerOlderSurfaces(registry);
    // liftCoef, dragCoef and inducedDragCoef repeat keys of the surfaces above but write members
    // of ModelContext. The registration makes no link between the two sets.
    registry.add<ModelContext>("ModelContext")
        .field("CG", &ModelContext::CG)
        .field("inertiaTensor", &ModelContext::inertiaTensor)
        .field("mass", &ModelContext::mass)
        .field("liftCoef", &ModelContext::liftCoef)
        .field("dragCoef", &ModelContext::dragCoef)
        .field("inducedDragCoef", &ModelContext::inducedDragCoef)
        .field("waterCoef", &ModelContext::waterCoef)
        .field("steerAngle", &ModelContext::steerAngle)
        .field("extraSteerAngle", &ModelContext::extraSteerAngle)
        .field("maxTork", &ModelContext::maxTork)
        .field("maxSpeed", &ModelContext::maxSpeed)
        .field("deltaSpeed", &ModelContext::deltaSpeed)
        .field("steerDiff", &ModelContext::steerDiff)
        .field("fRollBarForce", &ModelContext::fRollBarForce)
        .field("bRollBarForce", &ModelContext::bRollBarForce)
        .field("fDrive", &ModelContext::fDrive)
        .field("bDrive", &ModelContext::bDrive)
        .field("physicsFPS", &ModelContext::physicsFPS);
    registry.add<ModelContext1>("ModelContext1");
    // field() takes the value type from the member pointer, so no type is named here. Changing the
    // type of a member therefore changes what content has to supply for its key.
    registry.add<RotCube>("RotCube").field("rotSpeed", &RotCube::rotSpeed).field("tex", &RotCube::tex);
    registry.add<Rotate>("Rotate").field("rotationsPerSecond", &Rotate::rotationsPerSecond);
    registry.add<Sphere>("Sphere").field("maxTime", &Sphere::maxTime).field("maxHit", &Sphere::maxHit);
    // "fixedPithFlag" is spelled alike in the key and the member. The compiler helps when the
    // member is renamed, but a different key would no longer match content that sets it.
    registry.add<HeliController>("HeliController")
        .field("cyclicCoef", &HeliController::cyclicCoef)
        .field("tailCoef", &HeliController::tailCoef)
        .field("thrustCoef", &HeliController::thrustCoef)
        .field("pitchCoefAudio", &HeliController::pitchCoefAudio)
        .field("pitchCoefThrust", &HeliController::pitchCoefThrust)
        .field("pitchThrustSpd", &HeliController::pitchThrustSpd)
        .field("transLiftSpeed", &HeliController::transLiftSpeed)
        .field("flybarTiltAngle", &HeliController::flybarTiltAngle)
        .field("coningCoef", &HeliController::coningCoef)
        .field("fixedPithFlag", &HeliController::fixedPithFlag)
        .field("cyclicDampCoef", &HeliController::cyclicDampCoef)
        .field("tailDampCoef", &HeliController::tailDampCoef)
        .field("mainDirParam", &HeliController::mainDirParam)
        .field("tailDirParam", &HeliController::tailDirParam)
        .field("localDragPos", &HeliController::localDragPos)
        .field("dragCoef", &HeliController::dragCoef)
        .field("rocket", &HeliController::rocket);
    // Several keys differ by a few letters, such as the Max and Min pair or the z, y and x
    // damping. A key paired with the wrong member still compiles, so both halves of a field() call
    // have to be compared when this list is edited.
    registry.add<Propeller1>("Propeller1")
        .field("channel", &Propeller1::channel)
        .field("reverse", &Propeller1::reverse)
        .field("liftVect", &Propeller1::liftVect)
        .field("optSpeed", &Propeller1::optSpeed)
        .field("maxSpeed", &Propeller1::maxSpeed)
        .field("thrustZero", &Propeller1::thrustZero)
        .field("thrustOpt", &Propeller1::thrustOpt)
        .field("pitchCoefMax", &Propeller1::pitchCoefMax)
        .field("pitchCoefMin", &Propeller1::pitchCoefMin)
        .field("propDampCoef", &Propeller1::propDampCoef)
        .field("propWashCoef", &Propeller1::propWashCoef)
        .field("zRotDampCoef", &Propeller1::zRotDampCoef)
        .field("yRotDampCoef", &Propeller1::yRotDampCoef)
        .field("xRotDampCoef", &Propeller1::xRotDampCoef);
    // The "type" key is an ordinary field of PropRender and is unrelated to the component type
    // name given to add().
    registry.add<PropRender>("PropRender")
        .field("rotspd", &PropRender::rotspd)
        .field("type", &PropRender::type)
        .field("trim", &PropRender::trim)
        .field("tr0", &PropRender::tr0)
        .field("tr1", &PropRender::tr1)
        .field("tr2", &PropRender::tr2)
        .field("rotVect", &PropRender::rotVect);
    registry.add<CloseUpCam>("CloseUpCam");
    registry.add<Shadow>("Shadow").field("height", &Shadow::height).field("scale", &Shadow::scale);
    // chaseMode and viewMode are bound with field(), not enumField(), so content gives them as
    // values of the member's own type and not by a listed name, as it does for the quality of
    // BuoyancyForce.
    registry.add<LookAtCamera>("LookAtCamera")
        .field("chaseMode", &LookAtCamera::chaseMode)
        .field("viewMode", &LookAtCamera::viewMode)
        .field("chaseSpeed", &LookAtCamera::chaseSpeed)
        .field("chaseDist", &LookAtCamera::chaseDist)
        .field("followPoint", &LookAtCamera::followPoint)
        .field("lookAtPoint", &LookAtCamera::lookAtPoint)
        .field("floorScale", &LookAtCamera::floorScale);
    registry.add<CamStickControl>("CamStickControl")
        .field("ch1", &CamStickControl::ch1)
        .field("ch2", &CamStickControl::ch2)
        .field("deg1", &CamStickControl::deg1)
        .field("deg2", &CamStickControl::deg2);
    registry.add<WinsockControl>("WinsockControl");
    registry.add<WinsockCam>("WinsockCam");
    registry.add<Servo>("Servo")
        .field("channel", &Servo::channel)
        .field("reverse", &Servo::reverse)
        .field("visual", &Servo::visual)
        .field("angle", &Servo::angle)
        .field("rotAxis", &Servo::rotAxis);
    // Both sizes go straight to the members, with no setter or lambda between that could limit
    // them. A range check would have to sit in ScreenShot or replace the member pointers here.
    registry.add<ScreenShot>("ScreenShot")
        .field("resWidth", &ScreenShot::resWidth)
        .field("resHeight", &ScreenShot::resHeight);
    registry.add<ShowFPS>("ShowFPS").field("updateInterval", &ShowFPS::updateInterval);
}

}  // namespace rcsim
