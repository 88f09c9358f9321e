#pragma once
// One sound buffer of a model's sound set: an audio source on its own node
// below the model's root, named "audio" + its index, and the load of its clip.
//
// Mode 0 (model made of files): init creates the node and its source, and
// loadSound starts reading the WAV file (a plain path, read on the clip's own
// worker). Mode 2 (scene object): init takes the source of the root's child
// "audio" + index, whose clip the scene object brought.
//
// isReady steps the load state once per call:
//   1 loading     the file is read; read: the clip goes on the source → 2; unreadable → -1
//   2 assigned    the source's clip is ready to play → 3
//   3 ready       the source loops when the buffer loops → 4
//   4 loaded, -1 failed: final, ready
//   0 not started (mode 0 before loadSound): not ready
// A buffer that cannot sound (file unreadable, node, source or clip missing in
// the scene object) fails on its own: it is ready and silent, and the rest of
// the set plays.

#include "platform/scene/Handle.h"

#include <memory>
#include <string>

namespace rcsim::platform {
class AudioClip;
class AudioSource;
class Node;
}  // namespace rcsim::platform

namespace rcsim {

namespace pf = rcsim::platform;

class SoundResource {
public:
    // Load modes, as the set's.
    static constexpr float kModeFiles = 0;        ///< the clip is read from fileName
    static constexpr float kModeSceneObject = 2;  ///< the clip comes with the scene object's audio node

    static constexpr float kDopplerLevel = 2;

    pf::Handle<pf::AudioSource> asr;
    std::shared_ptr<pf::AudioClip> www;  ///< the pending file load (mode 0)
    int playType = 0;                    ///< 1 loops, 0 plays once
    int loadState = -1;                  ///< see the file comment
    std::string fileName;                ///< full path of the sound file (mode 0)
    bool ready = false;                  ///< finished loading, or failed
    std::string error;                   ///< why the buffer failed; empty when it did not
    int ind = 0;                         ///< index in the set; also the source's priority
    pf::Handle<pf::Node> go;             ///< the model's root node
    std::string soundObjName;            ///< "audio" + ind: the buffer's node
    float mode = kModeFiles;
    float playState = 0;  ///< 0 not started, 1 started

    /// Binds the buffer to its node and source (see the file comment); g may be null (the buffer fails).
    void init(float m, std::string fName, int pType, pf::Node* g, int i);
    /// Mode 0: starts reading fileName, once.
    void loadSound();
    /// One step of the load state machine; the result is ready.
    bool isReady();
    /// Pitch p, volume g, fully positional; nothing without a source.
    void setPitchAndGain(float p, float g);
    /// Muted when m is not 0; nothing without a source.
    void muteSound(int m);
    /// Starts the buffer once it is loaded, at volume 1; later calls do nothing.
    void playSource();

private:
    void fail(std::string why);
    void takeClip();
    void checkSceneClip();
};

}  // namespace rcsim
