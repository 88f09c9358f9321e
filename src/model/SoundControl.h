#pragma once
// The sound set of a model built by ModelControl: numbered buffers
// (SoundResource), each an audio source on its own node below the model's
// root, chosen by the model's type and driven every frame from the engine
// speed, the blade pitch, the model's rotation, the throttle hold and the
// crash state.
//
// Sets (files in the model's "wavdata" folder), by sound type mtype:
//   0 helicopter  blade, heli (hover), idle, flap (loops), crash1 (once)
//   1 plane       plane (loop), crash1 (once); with subtype 1, a car: carengine, wheeltump (loops; the
//                 second is loaded and never played)
//   2 convertible the helicopter group at 0, then one group per mode: plane 5, boat 7, car 9, drone 11,
//                 each its engine loop followed by a one-shot (played as the crash sound for the plane
//                 and the drone, never for the boat and the car)
// A drone subtype sounds as a plane, every convertible model (and a plain
// boat) uses the convertible set, and any other type has no sound at all.
//
// Per frame: while not ready every buffer is polled (a failed one counts as
// ready and stays silent); a change of the model's mode silences every buffer
// once; then the active group's pitch and volume are set and its loops are
// started (once: they then run for the model's lifetime, at the volume of the
// last update). The crash sound starts when the crash step has moved
// modelCrash to 2, which moves it on to 3; from then on the engine is silent.

#include "model/SoundResource.h"

#include "platform/scene/Handle.h"

#include <optional>
#include <string>
#include <vector>

namespace rcsim::platform {
class Node;
}

namespace rcsim {

namespace pf = rcsim::platform;

class ModelControl;

class SoundControl {
public:
    static constexpr float kModeFiles = SoundResource::kModeFiles;
    static constexpr float kModeSceneObject = SoundResource::kModeSceneObject;

    // Sound types.
    static constexpr float kTypeHeli = 0;
    static constexpr float kTypePlane = 1;  ///< subtype 0 plane, 1 car
    static constexpr float kTypeConvertible = 2;

    // First buffer of each mode's group in the convertible set.
    static constexpr int kPlaneGroup = 5;
    static constexpr int kBoatGroup = 7;
    static constexpr int kCarGroup = 9;
    static constexpr int kDroneGroup = 11;

    pf::Handle<ModelControl> mctx;  ///< the owning model
    std::string appDataPath;        ///< folder of the model folders
    std::string modelDirName;       ///< the model's folder; a buffer's file is appDataPath/modelDirName/base name
    float mtype = kTypeHeli;        ///< sound type (see the file comment)
    float msubtype = 0;
    pf::Handle<pf::Node> go;  ///< the model's root node, parent of the audio nodes
    float mode = kModeFiles;
    int NUM_BUFFERS = 0;
    std::optional<std::vector<SoundResource>> sres;  ///< none for a model without sound
    std::vector<std::string> baseNames;              ///< per buffer, with its leading "/"
    std::vector<int> playTypes;                      ///< per buffer: 1 loops, 0 plays once
    bool ready = false;                              ///< every buffer has finished loading
    float oldModelTransState = 0;                    ///< the model's mode at the last update

    int heliBladeSound = 0;
    int heliHoverSound = 1;
    int heliIdleSound = 2;
    int heliFlapSound = 3;
    int heliCrash1Sound = 4;
    float bladeStallDeg = 6;  ///< degrees of blade pitch above which the stall sounds start
    float bladeFlexCoef = 1;  ///< scale of the rotation threshold of the stall sounds

    /// Sound type from the model's type, subtype and convertibility; g the model's root node.
    void setParams(float loadMode, ModelControl& m, std::string p1, std::string p2, pf::Node* g, float mt, float mts);
    /// Makes the set of the sound type and starts loading every buffer.
    void loadSound();
    /// Mutes (m not 0) or unmutes every buffer.
    void muteSound(int m);
    /// Every buffer at pitch 1, volume 0.
    void setNoVolume();
    /// The per-frame update; dt the frame time, s.
    void update(float dt);

    void soundCalcHeli(float dt);
    void soundCalcPlane(int startInd);
    void soundCalcDrone(int startInd);
    void soundCalcCar(int startInd);
    void soundCalcBoat(int startInd);

private:
    /// The buffer at index i, null when the set has none there.
    SoundResource* buffer(int i);
    void setPitchAndGain(int i, float p, float g);
    void playSource(int i);
    void pollBuffers();
    void engineSound(int startInd, float pitch, float rpm);
    void crashSound(ModelControl& model, int i);
};

}  // namespace rcsim
