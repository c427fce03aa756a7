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
};

// The effects, made at the first call: short, a few milliseconds for all of them.
const GameSounds& Sounds();
// The background music loop, made at the first call. Twenty seconds of several notes at a
// time: asked for only where a sound device can play it.
const engine::AudioClip& Music();

}  // namespace content
