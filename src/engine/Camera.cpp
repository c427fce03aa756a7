/*
 * Converts between world units and screen pixels, with the camera's own position at the centre of
 * the screen.
 */
#include "engine/Camera.h"

#include "engine/Engine.h"

namespace engine {

Camera* Camera::main() { return Engine::Current().mainCamera(); }

float Camera::PixelsPerUnit() const {
    // The height covers twice orthographicSize, which must not be 0: 1000 pixels at size 5 give
    // 100 per unit.
    return static_cast<float>(engine().ScreenHeight()) / (2.0f * orthographicSize);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 eye = transform()->position();
    float ppu = PixelsPerUnit();
    return {(world.x - eye.x) * ppu + static_cast<float>(engine().ScreenWidth()) * 0.5f,
            (world.y - eye.y) * ppu + static_cast<float>(engine().ScreenHeight()) * 0.5f, world.z - eye.z};
}

// The exact inverse of WorldToScreenPoint, so change the two together.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 eye = transform()->position();
    float ppu = PixelsPerUnit();
    return {(screen.x - static_cast<float>(engine().ScreenWidth()) * 0.5f) / ppu + eye.x,
            (screen.y - static_cast<float>(engine().ScreenHeight()) * 0.5f) / ppu + eye.y, screen.z + eye.z};
}

}  // namespace engine
