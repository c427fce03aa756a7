// Asks before the pause popup's home or replay throws away the game being played: one tap on
// the wrong round button must not cost the player a long game. "No" keeps the game, paused as it
// was; "yes" leaves it as the button would have.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class LeaveGamePanel : public engine::Component {
public:
    static constexpr const char* kQuestion = "Leave this game?";

    enum class Leaving { Home, Replay };

    void Ask(Leaving leaving);
    void OnClickYesButton();
    void OnClickNoButton();
    void OnEnable() override;
    void Update() override;

    Leaving leaving() const { return leaving_; }

private:
    Leaving leaving_ = Leaving::Home;
    long long shownFrame_ = -1;
    bool answered_ = false;
};

}  // namespace tazzle
