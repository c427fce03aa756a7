#include "game/services/SoundManager.h"

#include "engine/Engine.h"

namespace tazzle {

void SoundManager::Awake() {
    if (engine::GameObject* carrier = engine().Find("DontDestroyOnloadObject")) {
        musicSource_ = carrier->GetComponent<engine::AudioSource>();
    }
}

void SoundManager::MusicPause(bool paused) {
    musicPaused_ = paused;
    engine::AudioSource* source = musicSource_.get();
    if (source == nullptr) return;
    if (paused) {
        source->Pause();
    } else {
        source->UnPause();
    }
}

}  // namespace tazzle
