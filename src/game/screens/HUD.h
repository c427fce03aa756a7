// The in-game header's buttons: coins (the shop), the skin switch and pause.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class HUD : public engine::Component {
public:
    void OnClickCoinButton();
    void OnClickChangeSkinButton();
    void OnClickPauseButton();
};

}  // namespace tazzle
