// The in-game header's buttons: coins (the shop), the skin switch and pause, and the back key.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class HUD : public engine::Component {
public:
    void OnClickCoinButton();
    void OnClickChangeSkinButton();
    void OnClickPauseButton();
    // The desktop's back key pauses a game in play, as the pause button does, when nothing
    // else is there to take it: no popup (one playing its way out included), no game-over
    // screen (the revive countdown is on it).
    void Update() override;
};

}  // namespace tazzle
