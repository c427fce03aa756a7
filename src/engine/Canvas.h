// The root of a user interface, drawn in screen space after the world, scaled from a
// reference resolution by a width-or-height match.
#pragma once

#include <cmath>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas final : public Component {
public:
    Vector2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 1.0f;  // 0 follows the width, 1 the height

    // Screen pixels per canvas unit.
    float ScaleFactor(int screenWidth, int screenHeight) const {
        float logW = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
        float logH = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
        return std::exp2(logW + (logH - logW) * matchWidthOrHeight);
    }
};

namespace ui {

// Multiplies the alpha of everything below it; can stop the subtree from taking presses.
class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool interactable = true;
};

// Shows what lies below it only inside its own rectangle: images are cut at its edges (a
// rotated one is shown whole or not at all, as is a text), and presses outside it miss them.
class RectMask final : public Component {};

}  // namespace ui
}  // namespace engine
