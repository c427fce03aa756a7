// Lets the interface follow the screen width alone on long screens.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class CanvasScalerControl : public engine::Component {
public:
    void Awake() override;
    void OnScreenResized() override { Fit(); }

private:
    void Fit();

    float authoredMatch_ = 1.0f;
};

}  // namespace tazzle
