/*
 * Runs a bomb's blast as a sequence spread over many frames. Awake caches the connection manager,
 * and StartBoom stores the audio source that Boom uses again for the second sound. The target tile
 * travels as a Ref, so it can be checked again after the waits.
 */
#include "game/pieces/HexBomb.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "game/pieces/ConnectionManager.h"
#include "game/pieces/Hex.h"

namespace tazzle {

using engine::Vector3;

void HexBomb::Awake() {
    if (engine::GameObject* connections = engine().Find("ConnectionManager")) {
        connectionManager = connections->GetComponent<ConnectionManager>();
    }
}

void HexBomb::StartBoom(Hex* existHex) {
    audioSource = GetComponent<engine::AudioSource>();
    if (engine::AudioSource* source = audioSource.get()) source->PlayOneShot(boomAppear);
    StartSequence(Boom(existHex));
}

engine::Sequence HexBomb::Boom(engine::Ref<Hex> existHex) {
    float t = 0.0f;
    Vector3 start = transform()->localScale;
    const Vector3 full{Hex::hexScale.x, Hex::hexScale.y, 0.0f};
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) sprite->sortingOrder = 1;
    // At 0.02 s per frame t gains 0.2, so growth takes about five frames. The std::min keeps an
    // overshooting last step at full size.
    while (t < 1.0f) {
        t += engine::Time::deltaTime() * growRate;
        transform()->localScale = Vector3::Lerp(start, full, std::min(t, 1.0f));
        co_await engine::NextFrame();
    }
    // The tile may have gone while the bomb grew. Its connection is dropped first, while the
    // instance ID can still be read from it.
    if (Hex* hex = existHex.get(); hex != nullptr && !hex->gameObject()->IsDestroying()) {
        if (ConnectionManager* connections = connectionManager.get()) {
            connections->RemoveConnection(hex->gameObject()->GetInstanceID());
        }
        engine().Destroy(hex->gameObject());
    }
    if (engine::Component* animator = hexBombAnimator.get()) animator->SetEnabled(true);
    co_await engine::Seconds(0.35);
    if (engine::AudioSource* source = audioSource.get()) source->Play();
    co_await engine::Seconds(0.15);
    // A bomb tile's own blast is its last act: the grid let go of the tile when it went off.
    engine::GameObject* done = gameObject();
    if (engine::GameObject* tile = done->parentObject(); tile != nullptr && tile->GetComponent<Hex>() != nullptr) {
        done = tile;
    }
    engine().Destroy(done);
}

}  // namespace tazzle
