// The bomb visual's behaviour: one explosion that grows the visual to full size, removes the
// tile under it, plays the blast animation and sounds, and then removes itself.
#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"

namespace tazzle {

class Hex;
class ConnectionManager;

class HexBomb : public engine::Component {
public:
    static constexpr int bombScore = 10;
    static constexpr float growRate = 10.0f;  // a blast grows from nothing in 0.1 s

    const engine::AudioClip* boomAppear = nullptr;  // authored
    engine::Ref<ConnectionManager> connectionManager;
    engine::Ref<engine::Component> hexBombAnimator;  // authored switched off; on plays the blast
    engine::Ref<engine::AudioSource> audioSource;

    void Awake() override;
    void StartBoom(Hex* existHex);

private:
    engine::Sequence Boom(engine::Ref<Hex> existHex);
};

}  // namespace tazzle
