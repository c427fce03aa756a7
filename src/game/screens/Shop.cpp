/*
 * Trades a watched video for coins and keeps the free pack's button in step with whether a video
 * is ready. OnEnable starts the watch on readiness and OnDisable ends it. A press passes the
 * network check and the ready check before ShowReward, whose callback pays, refreshes the button
 * and closes the shop.
 */
#include "game/screens/Shop.h"

#include "engine/Input.h"
#include "game/game/GameManager.h"
#include "game/scoring/CoinManager.h"
#include "game/screens/InternetChecker.h"
#include "game/screens/PanelManager.h"
#include "game/services/AdManager.h"

namespace tazzle {

void Shop::OnClickCloseButton() {
    if (GameManager::Instance != nullptr) GameManager::Instance->PanelMngr()->CloseShopPanel();
}

void Shop::OnEnable() {
    videoWatch_ = AdManager::WatchRewardReady([this] { UpdateRvButton(); });
    // The watch reports changes only, so the present state has to be read once here.
    UpdateRvButton();
}

void Shop::OnDisable() { AdManager::StopWatching(videoWatch_); }

void Shop::UpdateRvButton() {
    if (engine::ui::Button* button = coinPack0Button.get()) button->interactable = AdManager::RewardReady();
}

void Shop::OnClickCoinPack0() {
    if (InternetChecker::WarnedOffline()) return;
    engine::ui::Button* button = coinPack0Button.get();
    if (button != nullptr) button->interactable = false;
    if (AdManager::Instance == nullptr || !AdManager::Instance->IsRewardLoaded()) {
        if (button != nullptr) button->interactable = true;
        return;
    }
    // The shop may be gone when the video ends, so the callback holds a Ref and checks it instead
    // of capturing this.
    engine::Ref<Shop> self = this;
    AdManager::Instance->ShowReward([self](bool success) {
        Shop* me = self.get();
        if (me == nullptr) return;
        // From 40 coins a video seen to its end leaves 65; a failed one leaves 40, and the shop
        // closes either way.
        if (success) {
            if (CoinManager* coins = me->coinManager.get()) coins->Coin(coins->Coin() + freePackCoins);
        }
        me->UpdateRvButton();
        me->OnClickCloseButton();
    });
}

void Shop::Update() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr || !engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    if (game->PanelMngr()->IsLastOpenedPopup(gameObject())) game->PanelMngr()->CloseShopPanel();
}

}  // namespace tazzle
