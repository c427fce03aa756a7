// The pause popup: resume, close, home, replay and settings.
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
    void OnEnable() override;
    void Update() override;

private:
    long long shownFrame_ = -1;
};

}  // namespace tazzle
