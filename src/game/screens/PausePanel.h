// The pause popup: resume, close, home, replay and settings. Home and replay ask first.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class PausePanel : public engine::Component {
public:
    void OnClikResumeButton();
    void OnClikCloseButton();
    void OnClikSettingsButton();
    void OnClickHomeButton();
    void OnClickReplayButton();
    // What home and replay do once the player has said they want to leave the game.
    static void LeaveForHome();
    static void LeaveForReplay();
    void OnEnable() override;
    void Update() override;

private:
    long long shownFrame_ = -1;
};

}  // namespace tazzle
