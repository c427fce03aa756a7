// Fits the camera to long and tall-notch screens, and answers the two screen tests the other
// layouts use.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class CameraSizeControl : public engine::Component {
public:
    static bool IsLongScreen();
    static bool IsIPhoneX();
    // The phone's status bar at the top of this screen, in the units of the canvas `onCanvas`
    // sits on; 0 where the screen has none.
    static float StatusBarInCanvasUnits(const engine::Component& onCanvas);
    void Awake() override;
    // From the authored camera again, for the new shape.
    void OnScreenResized() override { Fit(); }

private:
    void Fit();

    float authoredSize_ = 0.0f;
    float authoredY_ = 0.0f;
};

}  // namespace tazzle
