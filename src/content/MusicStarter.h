// Starts the background music once it is made: the loop is made, and readied for the sound
// device, a slice a frame from the frame after the first, so nothing the player waits for at
// start-up waits for it, and starting it costs no frame more than another.
#pragma once

#include "engine/Component.h"

namespace engine {
class AudioSource;
}

namespace content {

class MusicLoopMaker;

class MusicStarter : public engine::Component {
public:
    // What a frame spends on the music while it is being made.
    static constexpr double kSecondsPerFrame = 0.0004;

    engine::AudioSource* source = nullptr;
    // The loop to make and start; the process's own when null.
    MusicLoopMaker* music = nullptr;

    void Update() override;
};

}  // namespace content
