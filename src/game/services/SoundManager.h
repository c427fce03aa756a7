// The player's two sound settings (sound off, music off), stored and applied, and the pause of
// the background music around adverts. The music plays on the persistent carrier object, so it
// runs on across scene reloads.
#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace tazzle {

class SoundManager : public engine::Component {
public:
    static constexpr const char* SoundMuteKey = "SoundMute";
    static constexpr const char* MusicMuteKey = "MusicMute";

    engine::Ref<engine::AudioSource> bgMusic;

    bool SoundMute() const { return soundMute; }
    void SoundMute(bool value);
    bool MusicMute() const { return musicMute; }
    void MusicMute(bool value);
    // True pauses the background music, false resumes it from where it was.
    void MusicPause(bool paused);
    void DisableSound();
    void EnableSound();

    void Awake() override;
    void OnDestroy() override;

private:
    void SetVolume();

    bool soundMute = false;
    bool musicMute = false;
    engine::Event<>::Id muteId_ = 0;
    engine::Event<>::Id unmuteId_ = 0;
};

}  // namespace tazzle
