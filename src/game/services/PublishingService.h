// The publishing facade: session-start events, the ads-enabled flag. One instance survives
// reloads; subscribers remove themselves when destroyed.
#pragma once

#include <string>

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
    bool IsLoggedInGameServices() const { return true; }
    void LoginGameServices() {}
    void LogoutGameServices() { OnGameServicesLogout.Invoke(); }
    void ShowLeaderboard() {}
    // The store's details page of this application.
    std::string StorePageAddress() const;
    void ShowRateUs();
    void OnPauseGameMusicEvent(bool isMute) { (isMute ? OnMuteSound : OnUnmuteSound).Invoke(); }
    void OnSocialLoggedIn(bool isSuccess) {
        (isSuccess ? OnGameServicesLoginSucceeded : OnGameServicesLoginFailed).Invoke();
    }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tazzle
