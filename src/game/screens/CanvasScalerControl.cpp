/*
 * Zeroes matchWidthOrHeight once, in Awake, when IsLongScreen holds; other screens keep their
 * value.
 */
#include "game/screens/CanvasScalerControl.h"

#include "engine/Canvas.h"
#include "game/screens/CameraSizeControl.h"

namespace tazzle {

void CanvasScalerControl::Awake() {
    if (!CameraSizeControl::IsLongScreen()) return;
    if (auto* canvas = GetComponent<engine::Canvas>()) canvas->matchWidthOrHeight = 0.0f;
}

}  // namespace tazzle
