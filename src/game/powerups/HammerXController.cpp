#include "game/powerups/HammerXController.h"

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"

namespace tazzle {

void HammerXController::Start() {
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) color = sprite->color;
}

void HammerXController::Update() {
    alpha += isUp ? Step : -Step;
    if (alpha > Top) isUp = false;
    if (alpha < Bottom) isUp = true;
    // The blink is the alpha alone; the colour is the skin's, and follows a switch.
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) sprite->color = sprite->color.WithAlpha(alpha);
}

}  // namespace tazzle
