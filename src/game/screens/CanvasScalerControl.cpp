/*
 * Switches the canvas to match width alone on long screens, and otherwise restores the authored
 * match that Awake saves before its first Fit.
 */
#include "game/screens/CanvasScalerControl.h"

#include "engine/Canvas.h"
#include "game/screens/CameraSizeControl.h"

namespace tazzle {

void CanvasScalerControl::Awake() {
    if (auto* canvas = GetComponent<engine::Canvas>()) authoredMatch_ = canvas->matchWidthOrHeight;
    Fit();
}

void CanvasScalerControl::Fit() {
    if (auto* canvas = GetComponent<engine::Canvas>()) {
        canvas->matchWidthOrHeight = CameraSizeControl::IsLongScreen() ? 0.0f : authoredMatch_;
    }
}

}  // namespace tazzle
