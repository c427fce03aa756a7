// A hammer's target mark: it blinks by a step a frame, showing only while its opacity is above
// zero, about once every 110 frames.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace tazzle {

class HammerXController : public engine::Component {
public:
    static constexpr float Step = 0.04f;
    static constexpr float Top = 0.7f;
    static constexpr float Bottom = -1.5f;

    engine::Color color;
    float alpha = -0.6f;
    bool isUp = true;

    void Start() override;
    void Update() override;
};

}  // namespace tazzle
