// The game's sound clips, synthesised in code and kept for the whole run.
#pragma once

#include <memory>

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
    engine::AudioClip hammer;
    engine::AudioClip trash;
    engine::AudioClip undo;
    engine::AudioClip boxOpen;
};

// The effects, made at the first call: short, a few milliseconds for all of them. Where no
// sound device opened (`audible` false) the same clips by name with nothing in them, so the
// game logs what it would play and nothing is made for nobody.
const GameSounds& Sounds(bool audible = true);
// The background music loop, made a few notes at a time: twenty seconds of several notes at
// once cost more than everything else before the first frame, so the game makes it while it
// runs and starts it when it is whole.
class MusicLoopMaker {
public:
    MusicLoopMaker();
    ~MusicLoopMaker();
    MusicLoopMaker(const MusicLoopMaker&) = delete;
    MusicLoopMaker& operator=(const MusicLoopMaker&) = delete;

    // Adds to the loop until about `budgetSeconds` have gone (at least a few thousand
    // samples); true once the loop is whole, and from then on.
    bool Make(double budgetSeconds);
    bool Done() const { return work_ == nullptr; }
    // Without samples until Done.
    const engine::AudioClip& Clip() const { return clip_; }

private:
    struct Work;
    std::unique_ptr<Work> work_;
    engine::AudioClip clip_{"music", nullptr};
};

// The one loop of the process, shared by every game it runs.
MusicLoopMaker& SharedMusic();
// The loop made whole at once, for what needs it now.
const engine::AudioClip& Music();

}  // namespace content
