// The orthographic camera: what part of the world the screen shows, and the conversions
// between world units and screen pixels (origin at the bottom left, as the pointer reports).
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera final : public Component {
public:
    float orthographicSize = 5.0f;  // half the visible height, in world units
    Color backgroundColor{0.1f, 0.1f, 0.1f, 1.0f};

    // The active camera on the object tagged "MainCamera".
    static Camera* main();

    float PixelsPerUnit() const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
};

}  // namespace engine
