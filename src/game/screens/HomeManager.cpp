/*
 * Fills the home screen's labels whenever it is enabled, and runs its coin video and daily bonus.
 * UpdateRvButton sets the video button by whether a reward is loaded: on enable, on an
 * availability event and after a video. The bonus is checked at start and on return from the
 * background.
 */
#include "game/screens/HomeManager.h"

#include <string>

#include "game/game/GameManager.h"
#include "game/rewards/DailyDate.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/CounterText.h"
#include "game/screens/InternetChecker.h"
#include "game/screens/PanelManager.h"
#include "game/services/AdManager.h"
#include "game/services/PublishingService.h"

namespace tazzle {

void HomeManager::Awake() {
    scoreManager = GetComponentInParent<ScoreManager>();
    dailyDate = GetComponentInParent<DailyDate>();
    if (PublishingService* publishing = PublishingService::Instance) {
        availabilityId_ = publishing->OnRewardedVideoAvailabilityChanged.Subscribe(
            [this](bool available) { OnRewardedVideoAvailabilityChanged(available); });
    }
}

// The subscribed lambda holds a bare this, so the subscription must not outlive the component.
void HomeManager::OnDestroy() {
    if (PublishingService* publishing = PublishingService::Instance) {
        publishing->OnRewardedVideoAvailabilityChanged.Unsubscribe(availabilityId_);
    }
}

void HomeManager::Start() {
    if (dailyDate != nullptr && dailyDate->CheckRangeOfDates() && GameManager::Instance != nullptr) {
        GameManager::Instance->PanelMngr()->ShowDailyBonusPanel();
    }
}

void HomeManager::OnApplicationPause(bool paused) {
    GameManager* game = GameManager::Instance;
    // Called on the way out too, with paused true; only a return to an active home screen goes on.
    if (paused || game == nullptr || !game->IsStart() || !gameObject()->activeInHierarchy()) return;
    PanelManager* panels = game->PanelMngr();
    // Over another popup (the shop, the settings) it waits for the next start of the home screen.
    if (panels == nullptr || panels->IsAnyPopupShown()) return;
    if (dailyDate != nullptr && dailyDate->CheckRangeOfDates()) panels->ShowDailyBonusPanel();
}

void HomeManager::OnEnable() {
    if (engine::ui::Text* text = bestScoreText.get()) {
        text->text = "Best score: " + std::to_string(scoreManager != nullptr ? scoreManager->GetBestScore() : 0);
    }
    if (engine::ui::Text* text = coin.get()) {
        // A balance of 12345 reads 12.3K; with no coin manager it reads 0.
        text->text = CounterText(coinManager ? coinManager->Coin() : 0, CoinCounterDigits);
    }
    UpdateRvButton();
}

void HomeManager::OnClickCoinButton() {
    if (GameManager::Instance != nullptr) GameManager::Instance->PanelMngr()->ShowShopPanel();
}

void HomeManager::OnRewardedVideoAvailabilityChanged(bool) { UpdateRvButton(); }

void HomeManager::UpdateRvButton() {
    if (engine::ui::Button* button = coinRVButton.get()) {
        button->interactable = AdManager::Instance != nullptr && AdManager::Instance->IsRewardLoaded();
    }
}

void HomeManager::OnClickGetCoinRVButton() {
    if (InternetChecker::WarnedOffline()) return;
    engine::ui::Button* button = coinRVButton.get();
    // Greyed before the video is asked for, so a second tap cannot ask again; the early return
    // below has to undo it.
    if (button != nullptr) button->interactable = false;
    if (AdManager::Instance == nullptr || !AdManager::Instance->IsRewardLoaded()) {
        if (button != nullptr) button->interactable = true;
        return;
    }
    // The callback runs later, when the screen or the coin manager may be gone, so each is held by
    // Ref and tested before use.
    engine::Ref<HomeManager> self = this;
    engine::Ref<CoinManager> coins = coinManager;
    AdManager::Instance->ShowReward([self, coins](bool success) {
        // The balance is read when the video reports, not at the tap, so coins gained or spent
        // meanwhile count: 100 becomes 125.
        if (success && coins) coins->Coin(coins->Coin() + rewardCoins);
        // Pressable again only if another video is ready: the day's last one leaves it greyed.
        if (HomeManager* me = self.get()) me->UpdateRvButton();
    });
}

}  // namespace tazzle
