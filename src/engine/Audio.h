// Sound: clips, sources that play them, and the master volume (the listener's).
#pragma once

#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Component.h"

namespace engine {

struct AudioClip {
    std::string name;
    PcmBuffer samples;
    float Length() const {
        return samples ? static_cast<float>(samples->size()) / static_cast<float>(kAudioSampleRate) : 0.0f;
    }
};

class AudioSource : public Component {
public:
    ~AudioSource() override;
    const AudioClip* clip = nullptr;
    bool loop = false;
    float volume = 1.0f;
    bool ignoreListenerVolume = false;
    bool playOnAwake = false;  // starts its clip when it wakes, unless its object is already going

    bool mute() const { return mute_; }
    void SetMute(bool mute);
    void Play();
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();
    // Paused and not played since, whether or not anything was playing: a clip that arrives
    // late can start where a pause would have left it.
    bool paused() const { return paused_; }
    bool isPlaying() const;
    void ApplyVolume();  // after the master volume or this source's volume changed

    void Awake() override;
    void OnDestroy() override;

private:
    float EffectiveVolume(float scale) const;
    bool mute_ = false;
    bool paused_ = false;
    int voice_ = 0;
    std::vector<std::pair<int, float>> oneShots_;
};

struct AudioListener {
    static float volume();
    static void SetVolume(float volume);
};

}  // namespace engine
