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

void Shop::OnClickCoinPack0() {
    if (InternetChecker::WarnedOffline()) return;
    engine::ui::Button* button = coinPack0Button.get();
    if (button != nullptr) button->interactable = false;
    if (AdManager::Instance == nullptr || !AdManager::Instance->IsRewardLoaded()) {
        if (button != nullptr) button->interactable = true;
        return;
    }
    engine::Ref<Shop> self = this;
    AdManager::Instance->ShowReward([self](bool success) {
        Shop* me = self.get();
        if (me == nullptr) return;
        if (engine::ui::Button* b = me->coinPack0Button.get()) b->interactable = true;
        if (success) {
            if (CoinManager* coins = me->coinManager.get()) coins->Coin(coins->Coin() + freePackCoins);
        }
        me->OnClickCloseButton();
    });
}

void Shop::Update() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr || !engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    if (game->PanelMngr()->IsLastOpenedPopup(gameObject())) game->PanelMngr()->CloseShopPanel();
}

}  // namespace tazzle
