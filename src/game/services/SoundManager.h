// Sound settings and the background music, which plays on the persistent music carrier so it
// runs on across scene reloads.
#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"

namespace tazzle {

class SoundManager : public engine::Component {
public:
    void Awake() override;

    bool MusicPause() const { return musicPaused_; }
    // True pauses the background music, false resumes it.
    void MusicPause(bool paused);

private:
    engine::Ref<engine::AudioSource> musicSource_;
    bool musicPaused_ = false;
};

}  // namespace tazzle
