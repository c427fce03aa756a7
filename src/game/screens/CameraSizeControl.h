// Fits the camera to long and tall-notch screens, and answers the two screen tests the other
// layouts use.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class CameraSizeControl : public engine::Component {
public:
    static bool IsLongScreen();
    static bool IsIPhoneX();
    void Awake() override;
};

}  // namespace tazzle
