// The advertising facade: rewarded videos and interstitials. One instance survives reloads.
// On the desktop a rewarded video succeeds at once; the platform's ads mode can make it fail
// or never be ready, for testing.
#pragma once

#include <functional>

#include "engine/Component.h"

namespace tazzle {

class AdManager : public engine::Component {
public:
    static AdManager* Instance;

    void Awake() override;
    void OnDestroy() override;

    bool IsRewardLoaded() const;
    // Calls onClosed exactly once, with true only for a video watched to the end.
    void ShowReward(const std::function<void(bool)>& onClosed);
    // Calls onClosed when the interstitial is over, at once when none is shown.
    void ShowFull(const std::function<void()>& onClosed);
};

}  // namespace tazzle
