/*
 * Takes one sound from an unbound buffer to a playing source: init binds the source, loadSound
 * starts the file read, repeated isReady calls bring the clip to the source, and playSource starts
 * it. loadState tells the later steps whether they may act. The source is kept as a handle and
 * looked up again at each use, since it can vanish between calls. Errors end in fail, which leaves
 * the buffer ready but silent.
 */
#include "model/SoundResource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <utility>

namespace rcsim {

void SoundResource::init(float m, std::string fName, int pType, pf::Node* g, int i) {
    ind = i;
    mode = m;
    fileName = std::move(fName);
    playType = pType;
    go = pf::Handle<pf::Node>(g);
    soundObjName = "audio" + pf::TextNumbers::format(i);
    ready = false;
    if (g == nullptr) {
        fail("the model has no root node");
        return;
    }
    if (mode == kModeSceneObject) {
        pf::Node* audioNode = g->find(soundObjName);
        pf::AudioSource* source = audioNode != nullptr ? audioNode->getComponent<pf::AudioSource>() : nullptr;
        if (audioNode == nullptr) {
            fail("the scene object has no node " + soundObjName);
            return;
        }
        if (source == nullptr) {
            fail("the node " + soundObjName + " carries no audio source");
            return;
        }
        asr = source->handle<pf::AudioSource>();
        // With no file to read, the state starts at 2, past the steps of loadSound and takeClip.
        loadState = 2;
        return;
    }
    pf::Node& audioNode = g->engine().createNode(soundObjName, g);
    asr = audioNode.addComponent<pf::AudioSource>().handle<pf::AudioSource>();
    loadState = 0;
}

void SoundResource::loadSound() {
    if (mode != kModeFiles || ready || loadState != 0) return;
    if (fileName.empty()) {
        fail("no sound file (the model's folder was refused)");
        return;
    }
    www = pf::AudioClip::loadFile(fileName);
    loadState = 1;
}

// Without a failure, a file's buffer needs at least three calls after loadSound: 1 to 2, 2 to 3,
// then 3 to 4, and only that last one turns the result true.
bool SoundResource::isReady() {
    switch (loadState) {
        case 1:
            takeClip();
            break;
        case 2:
            checkSceneClip();
            break;
        case 3:
            if (pf::AudioSource* source = asr.get()) {
                source->setLoop(playType == 1);
                ready = true;
                loadState = 4;
            } else {
                fail("its audio source is gone");
            }
            break;
        default:  // 4 loaded and -1 failed are final; 0 waits for loadSound
            break;
    }
    return ready;
}

void SoundResource::takeClip() {
    // State 1 is kept here, so the next isReady call looks again.
    if (www == nullptr || www->state() == pf::AudioClipState::Loading) return;
    if (www->isFailed()) {
        fail("cannot read the sound file " + fileName);
        return;
    }
    pf::AudioSource* source = asr.get();
    if (source == nullptr) {
        fail("its audio source is gone");
        return;
    }
    source->setClip(www);
    source->setDopplerLevel(kDopplerLevel);
    source->setSpatialBlend(1);
    source->setPriority(ind);
    loadState = 2;
}

// Serves both modes: a file's clip comes from takeClip, a scene object's straight from init. A
// clip still loading leaves the state at 2 for another try.
void SoundResource::checkSceneClip() {
    const pf::AudioSource* source = asr.get();
    if (source == nullptr) {
        fail("its audio source is gone");
        return;
    }
    const std::shared_ptr<pf::AudioClip>& clip = source->clip();
    if (clip == nullptr) {
        fail("the audio source on " + soundObjName + " has no clip");
        return;
    }
    if (clip->isFailed()) {
        fail("the clip of " + soundObjName + " failed to load");
        return;
    }
    if (clip->isReady()) loadState = 3;
}

void SoundResource::fail(std::string why) {
    error = std::move(why);
    loadState = -1;
    // A caller waiting for the whole set must not hang on this buffer; the -1 still keeps
    // playSource from starting it.
    ready = true;
    pf::Log::warning("SoundResource " + soundObjName + ": " + error + "; this sound stays silent");
}

void SoundResource::setPitchAndGain(float p, float g) {
    pf::AudioSource* source = asr.get();
    if (source == nullptr) return;
    source->setVolume(g);
    source->setPitch(p);
    source->setSpatialBlend(1);
}

void SoundResource::muteSound(int m) {
    if (pf::AudioSource* source = asr.get()) source->setMute(m != 0);
}

void SoundResource::playSource() {
    // playState changes only after play, so a call that came too early can be repeated.
    if (!ready || loadState < 0 || playState != 0) return;
    pf::AudioSource* source = asr.get();
    if (source == nullptr) return;
    // Replaces any volume set earlier, so another level has to be set after this call.
    source->setVolume(1);
    source->play();
    playState = 1;
}

}  // namespace rcsim
