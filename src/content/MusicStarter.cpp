#include "content/MusicStarter.h"

#include "content/GameSounds.h"
#include "engine/Audio.h"
#include "engine/Engine.h"

namespace content {

void MusicStarter::Update() {
    if (source == nullptr) return;
    // The first frame is the one the player is waiting for.
    if (engine().time().frameCount <= 1) return;
    MusicLoopMaker& loop = music != nullptr ? *music : SharedMusic();
    if (!loop.Make(kSecondsPerFrame)) return;
    // Then turned into what the sound device takes, as slowly, so that starting it is free.
    if (!engine().backend().Audio().Prepare(loop.Clip().samples, kSecondsPerFrame)) return;
    source->clip = &loop.Clip();
    // As if it had been playing from the start: a pause asked for meanwhile holds.
    const bool paused = source->paused();
    if (!source->isPlaying()) source->Play();
    if (paused) source->Pause();
    SetEnabled(false);
}

}  // namespace content
