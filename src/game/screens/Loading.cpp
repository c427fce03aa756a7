/*
 * Scales the turn by the frame's duration, so a frame of 0.02 seconds turns it 4 degrees.
 */
#include "game/screens/Loading.h"

#include "engine/Time.h"

namespace tazzle {

void Loading::Update() {
    transform()->localRotation.z -= 200.0f * engine::Time::deltaTime();
}

}  // namespace tazzle
