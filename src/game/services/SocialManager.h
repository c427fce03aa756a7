// Behind the leaderboard, share and rate buttons: checks the network, opens the store page,
// and shares a screenshot of the game with a challenge.
#pragma once

#include <string>

#include "engine/Component.h"

namespace tazzle {

class SocialManager : public engine::Component {
public:
    static constexpr const char* screenshotFileName = "Tazzle.png";
    static constexpr const char* shareText = "Beat my score! #Tazzle";

    void ShowLeaderboard();
    void Rate();
    void Share();

private:
    engine::Sequence ShareSequence();
    void WarnNoInternet();
};

}  // namespace tazzle
