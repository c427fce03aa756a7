// The publishing facade: session-start events, the ads-enabled flag. One instance survives
// reloads; subscribers remove themselves when destroyed.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"

namespace tazzle {

class PublishingService : public engine::Component {
public:
    static PublishingService* Instance;

    engine::Event<> OnSessionStartShown;
    engine::Event<> OnSessionStartHidden;
    engine::Event<bool> OnRewardedVideoAvailabilityChanged;
    engine::Event<> OnMuteSound;
    engine::Event<> OnUnmuteSound;
    engine::Event<> OnGameServicesLoginSucceeded;
    engine::Event<> OnGameServicesLoginFailed;
    engine::Event<> OnGameServicesLogout;
    bool mAreAdsEnabled = true;

    bool AreAdsEnabled() const { return mAreAdsEnabled; }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tazzle
