// The game's sound clips, synthesised once at start-up and kept for the whole run.
#pragma once

#include "engine/Audio.h"

namespace content {

struct GameSounds {
    engine::AudioClip merge;
    engine::AudioClip maxHex;
    engine::AudioClip land;
    engine::AudioClip rotate;
    engine::AudioClip coin;
    engine::AudioClip bombAppear;
    engine::AudioClip blast;
    engine::AudioClip music;
};

const GameSounds& Sounds();

}  // namespace content
