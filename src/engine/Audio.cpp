/*
 * Plays clips through the backend's audio output, which identifies each sound by a voice id. A
 * source holds one main voice for its clip, with 0 meaning none, and a list of one-shot voices
 * that each keep their own volume scale. A voice gets its volume when it starts, so later changes
 * reach it only through ApplyVolume.
 */
#include "engine/Audio.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

AudioSource::~AudioSource() = default;

void AudioSource::Awake() {
    engine().RegisterAudioSource(this);
    if (playOnAwake && !gameObject()->IsDestroying()) Play();
}

void AudioSource::OnDestroy() {
    // Stopped here because the ids go with the source, and nothing could then end a looping voice.
    Stop();
    engine().UnregisterAudioSource(this);
}

float AudioSource::EffectiveVolume(float scale) const {
    if (mute_) return 0.0f;
    float master = ignoreListenerVolume ? 1.0f : engine().masterVolume();
    // Volume 0.8 with scale 1.5 and master 1 gives 1.2, which is held at 1.
    return std::clamp(volume * scale * master, 0.0f, 1.0f);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    ApplyVolume();
}

void AudioSource::Play() {
    if (clip == nullptr) return;
    AudioOut& out = engine().backend().Audio();
    if (voice_ != 0) out.Stop(voice_);
    paused_ = false;
    voice_ = out.Play(clip->samples, EffectiveVolume(1.0f), loop);
    engine().LogSound(clip->name);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    if (oneShot == nullptr) return;
    AudioOut& out = engine().backend().Audio();
    // Drops one-shots that have finished, so the list doesn't grow with each sound played.
    std::erase_if(oneShots_, [&](const auto& v) { return !out.IsPlaying(v.first); });
    int v = out.Play(oneShot->samples, EffectiveVolume(volumeScale), false);
    if (v != 0) oneShots_.emplace_back(v, volumeScale);
    engine().LogSound(oneShot->name);
}

void AudioSource::Stop() {
    AudioOut& out = engine().backend().Audio();
    if (voice_ != 0) out.Stop(voice_);
    voice_ = 0;
    for (const auto& v : oneShots_) out.Stop(v.first);
    oneShots_.clear();
}

// Only the main voice is held; one-shots play on.
void AudioSource::Pause() {
    paused_ = true;
    if (voice_ != 0) engine().backend().Audio().Pause(voice_);
}

void AudioSource::UnPause() {
    paused_ = false;
    if (voice_ != 0) engine().backend().Audio().Resume(voice_);
}

bool AudioSource::isPlaying() const { return voice_ != 0 && engine().backend().Audio().IsPlaying(voice_); }

void AudioSource::ApplyVolume() {
    AudioOut& out = engine().backend().Audio();
    if (voice_ != 0) out.SetVolume(voice_, EffectiveVolume(1.0f));
    for (const auto& v : oneShots_) out.SetVolume(v.first, EffectiveVolume(v.second));
}

float AudioListener::volume() { return Engine::Current().masterVolume(); }
void AudioListener::SetVolume(float volume) { Engine::Current().SetMasterVolume(volume); }

}  // namespace engine
