/*
 * Registers the listener with the Audio module on awake and removes it on destroy; without that
 * module both do nothing.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/Audio.h"
#include "platform/scene/Engine.h"

namespace rcsim::platform {

void AudioListener::awake() {
    if (Audio* audio = engine().module<Audio>()) audio->addListener(*this);
}

void AudioListener::onDestroy() {
    if (Audio* audio = engine().module<Audio>()) audio->removeListener(*this);
}

}  // namespace rcsim::platform
