// Offers to resume or replay a game in progress after a restart or a long absence.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class WelcomeBack : public engine::Component {
public:
    void OnClickResumeButton();
    void OnClickReplayButton();
    void Update() override;
};

}  // namespace tazzle
