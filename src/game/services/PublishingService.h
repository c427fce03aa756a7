// The publishing facade: the events a platform's publishing services would raise (mute, session,
// login, video availability), their entry points, the ads-enabled flag the layouts read, and the
// store page, leaderboard and game-services operations. One instance survives reloads and keeps
// its subscribers across them, so every subscriber removes itself when it is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "game/services/LeaderboardId.h"

namespace tazzle {

class PublishingService : public engine::Component {
public:
    static PublishingService* Instance;

    engine::Event<> OnMuteSound;
    engine::Event<> OnUnmuteSound;
    engine::Event<> OnSessionStartShown;
    engine::Event<> OnSessionStartHidden;
    engine::Event<bool> OnRewardedVideoAvailabilityChanged;
    engine::Event<> OnGameServicesLoginSucceeded;
    engine::Event<> OnGameServicesLoginFailed;
    engine::Event<> OnGameServicesLogout;
    engine::Event<> OnSceneTransitionShown;
    engine::Event<> OnNewSession;
    engine::Event<> OnRestartGame;

    bool mAreAdsEnabled = true;
    // Whoever waits for a rewarded video's result from the platform's own adverts.
    std::function<void(bool)> mRewardedVideoResultDelegate;

    bool AreAdsEnabled() const { return mAreAdsEnabled; }
    bool IsLoggedInGameServices() const { return true; }
    void LoginGameServices() {}
    void LogoutGameServices() { OnGameServicesLogout.Invoke(); }
    // Where the game is rated, as the device knows it; empty where it has no such page, and
    // then nothing is opened: an address made up for a store the game is not in leads nowhere.
    std::string StorePageAddress() const;
    // True when the page was handed to something that shows it.
    bool ShowRateUs();
    // True when a leaderboard is shown. No game services are joined to this game, so none is:
    // the caller tells the player instead of leaving the press unanswered.
    bool ShowLeaderboard() { return false; }
    void ReportScore(const LeaderboardId& leaderboardId, std::int64_t score) {
        (void)leaderboardId;
        (void)score;
    }

    // Entry points for the platform's publishing services; nothing in the game calls them.
    void OnPauseGameMusicEvent(bool isMute) { (isMute ? OnMuteSound : OnUnmuteSound).Invoke(); }
    void OnRewardedAdDidClosedWithResultEvent(bool isSuccess);
    void OnSocialLoggedIn(bool isSuccess) {
        (isSuccess ? OnGameServicesLoginSucceeded : OnGameServicesLoginFailed).Invoke();
    }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tazzle
