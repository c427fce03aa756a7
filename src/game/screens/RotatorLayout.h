// Places the rotate control (the resting spot) for the screen shape.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class RotatorLayout : public engine::Component {
public:
    void OnEnable() override;
    // The pieces and their templates follow the rotate control (HexGridManager, HexGroup).
    void OnScreenResized() override { OnEnable(); }
    static float VerticalPosition(bool adsEnabled, bool iPhoneX, bool longScreen);
};

}  // namespace tazzle
