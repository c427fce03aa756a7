// One finger moves the piece: a touch near the resting spot grabs it, a tap turns it by 60
// degrees, a drag moves it within the board's limits with the landing preview showing, and a
// release either launches it or sends it back. The piece floats above the finger, except in a
// pull zone under the middle of the board where it comes down onto the finger.
#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace tazzle {

class HexGroup;
class HexGridManager;
class ShadowsController;

class HexGroupControl : public engine::Component {
public:
    static constexpr float grabRadius = 0.8f;
    static constexpr float tapSlop = 0.1f;
    static constexpr float maxHexY = 5.5575f;  // world y of row 15
    static constexpr float rightmostColumnX = 3.85038f;

    engine::Ref<ShadowsController> shadowsController;  // authored
    const engine::AudioClip* rotateSound = nullptr;    // authored
    engine::Ref<HexGroup> hexGroup;
    engine::Vector2 touchStartPosition;
    engine::Vector2 touchPosition;
    bool isGrabed = false;
    bool isRotate = false;
    float minX = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    float spaceY = 0.0f;
    float targetY = -0.4f;
    float touchTargetY = -1.4f;
    float touchTargetX = 1.9035f;
    engine::Ref<HexGridManager> hexGridManager;
    bool isPull = false;
    float touchDistY = 0.0f;

    engine::Vector2 TouchPosition() const { return touchPosition; }
    bool IsGrabed() const { return isGrabed; }

    void Awake() override;
    void Update() override;

    void Rotate();
    float GetSpaceY() const;
    float GetMinX() const;
    float GetMaxX() const;
    float GetMaxY() const;

private:
    engine::Vector2 PointerWorld() const;
};

}  // namespace tazzle
