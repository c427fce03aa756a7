/*
 * Holds two flags loaded from the preferences and derives what is audible from them in SetVolume,
 * which both setters call after storing their value. Two PublishingService events silence and
 * restore the sound without touching the flags, so the player's own choice comes back afterwards.
 */
#include "game/services/SoundManager.h"

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "game/services/PublishingService.h"

namespace tazzle {

using engine::PlayerPrefs;

void SoundManager::Awake() {
    if (engine::GameObject* carrier = engine().Find("DontDestroyOnloadObject")) {
        bgMusic = carrier->GetComponent<engine::AudioSource>();
    }
    // A key that was never stored reads as 0, so sound and music both start on.
    soundMute = PlayerPrefs::GetInt(SoundMuteKey, 0) == 1;
    musicMute = PlayerPrefs::GetInt(MusicMuteKey, 0) == 1;
    SetVolume();
    if (PublishingService* publishing = PublishingService::Instance) {
        muteId_ = publishing->OnMuteSound.Subscribe([this] { DisableSound(); });
        unmuteId_ = publishing->OnUnmuteSound.Subscribe([this] { EnableSound(); });
    }
}

void SoundManager::OnDestroy() {
    // The service outlives the scene and the handlers capture this object, so leaving them
    // subscribed would call into a destroyed manager.
    if (PublishingService* publishing = PublishingService::Instance) {
        publishing->OnMuteSound.Unsubscribe(muteId_);
        publishing->OnUnmuteSound.Unsubscribe(unmuteId_);
    }
}

void SoundManager::SoundMute(bool value) {
    PlayerPrefs::SetInt(SoundMuteKey, value ? 1 : 0);
    soundMute = value;
    SetVolume();
}

void SoundManager::MusicMute(bool value) {
    PlayerPrefs::SetInt(MusicMuteKey, value ? 1 : 0);
    musicMute = value;
    SetVolume();
}

// The music source ignores the master volume (it must survive the silencing of effects during
// a video), so "sound off" mutes it by hand: sound off means nothing is heard.
void SoundManager::SetVolume() {
    engine::AudioListener::SetVolume(soundMute ? 0.0f : 1.0f);
    // With only the music off, the volume stays 1 and just this source is muted; with sound off,
    // it is muted whatever musicMute says.
    if (engine::AudioSource* music = bgMusic.get()) music->SetMute(musicMute || soundMute);
}

void SoundManager::MusicPause(bool paused) {
    engine::AudioSource* music = bgMusic.get();
    if (music == nullptr) return;
    if (paused) {
        music->Pause();
    } else {
        music->UnPause();
    }
}

void SoundManager::DisableSound() {
    engine::AudioListener::SetVolume(0.0f);
    if (engine::AudioSource* music = bgMusic.get()) music->SetMute(true);
}

void SoundManager::EnableSound() { SetVolume(); }

}  // namespace tazzle
