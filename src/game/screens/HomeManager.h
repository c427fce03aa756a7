// The home screen: best score, coin balance, 25 coins for a video, the shop, and the daily
// bonus when it is due.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/UiButton.h"
#include "engine/UiText.h"

namespace tazzle {

class ScoreManager;
class CoinManager;
class DailyDate;

class HomeManager : public engine::Component {
public:
    static constexpr int rewardCoins = 25;

    engine::Ref<engine::ui::Text> bestScoreText;      // authored
    engine::Ref<engine::ui::Text> coin;               // authored
    engine::Ref<CoinManager> coinManager;             // authored
    engine::Ref<engine::ui::Button> coinRVButton;     // authored

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    // Back from the background on the home screen on a new day: the day's bonus, as at a start.
    void OnApplicationPause(bool paused) override;

    void OnClickCoinButton();
    void OnClickGetCoinRVButton();
    void OnRewardedVideoAvailabilityChanged(bool isRvAvailable);
    void UpdateRvButton();

private:
    ScoreManager* scoreManager = nullptr;
    DailyDate* dailyDate = nullptr;
    engine::Event<bool>::Id availabilityId_ = 0;
};

}  // namespace tazzle
