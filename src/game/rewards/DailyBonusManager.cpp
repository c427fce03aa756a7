/*
 * Shows the kind of bonus drawn for the day and pays it once or, after a video, twice. The kind
 * comes from the index that DailyDate stores, and is read again at each use. Collecting, doubling
 * and closing all end in Close, which stamps today's date and shuts the panel.
 */
#include "game/rewards/DailyBonusManager.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "game/game/GameManager.h"
#include "game/powerups/UndoController.h"
#include "game/rewards/DailyDate.h"
#include "game/scoring/CoinManager.h"
#include "game/screens/InternetChecker.h"
#include "game/screens/PanelManager.h"
#include "game/services/AdManager.h"

namespace tazzle {

using engine::PlayerPrefs;

// Index 0, or none stored, means coins; other values mean undos.
bool DailyBonusManager::IsUndoBonus() { return PlayerPrefs::GetInt(DailyDate::PrefsBonusIndex, 0) != 0; }

void DailyBonusManager::Start() {
    if (engine::GameObject* canvas = engine().Find("Canvas")) {
        panelManager = canvas->GetComponent<PanelManager>();
        dailyDate = canvas->GetComponent<DailyDate>();
    }
}

void DailyBonusManager::OnEnable() {
    engine::GameObject* view = (IsUndoBonus() ? undoBonus : coinBonus).get();
    if (view != nullptr) view->SetActive(true);
    // The watch lasts only while the popup is enabled; OnDisable ends it with the same handle.
    videoWatch_ = AdManager::WatchRewardReady([this] { UpdateRvButton(); });
    UpdateRvButton();
}

void DailyBonusManager::OnDisable() { AdManager::StopWatching(videoWatch_); }

void DailyBonusManager::UpdateRvButton() {
    if (engine::ui::Button* button = doubleRVButton.get()) button->interactable = AdManager::RewardReady();
}

void DailyBonusManager::OnClickCollectButton() {
    if (IsUndoBonus()) {
        CollectUndo(DefaultUndoBonus);
    } else {
        CollectCoin(DefaultCoinBonus);
    }
}

void DailyBonusManager::OnClickDoubleButton() {
    if (InternetChecker::WarnedOffline()) return;
    engine::ui::Button* button = doubleRVButton.get();
    if (button != nullptr) button->interactable = false;
    if (AdManager::Instance == nullptr || !AdManager::Instance->IsRewardLoaded()) {
        if (button != nullptr) button->interactable = true;
        return;
    }
    engine::Ref<DailyBonusManager> self = this;
    AdManager::Instance->ShowReward([self](bool success) {
        DailyBonusManager* me = self.get();
        if (me == nullptr) return;
        // Comes before the success check, so a failed video does not leave the button switched off
        // by the click.
        me->UpdateRvButton();
        if (!success) return;
        if (IsUndoBonus()) {
            // Twice the plain bonus in one payment: 4 undos, or 50 coins in the other case.
            me->CollectUndo(2 * DefaultUndoBonus);
        } else {
            me->CollectCoin(2 * DefaultCoinBonus);
        }
    });
}

void DailyBonusManager::OnClickCloseButton() { Close(); }

void DailyBonusManager::CollectCoin(int coin) {
    // Coin takes the new total, not the gain: 25 on top of 100 is passed as 125.
    if (CoinManager* coins = coinManager.get()) coins->Coin(coin + coins->Coin());
    Close();
}

void DailyBonusManager::CollectUndo(int undo) {
    UndoController::Credit(undo);
    Close();
}

void DailyBonusManager::Close() {
    // Stamped even when nothing was collected, so closing the popup also uses up the day's offer.
    if (dailyDate != nullptr) dailyDate->SetDate();
    if (panelManager != nullptr) panelManager->CloseDailyBonusPanel();
}

void DailyBonusManager::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) || GameManager::Instance == nullptr) return;
    // Escape closes only the popup opened last, so one lying on top of this takes the key first.
    if (GameManager::Instance->PanelMngr()->IsLastOpenedPopup(gameObject())) Close();
}

}  // namespace tazzle
