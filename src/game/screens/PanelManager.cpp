/*
 * Shows and hides panels by switching their objects on and off, skipping empty references. The
 * home and header screens close other panels first, while popups open on top and close through a
 * short sequence. The shop and the warning also pause the game as they open, and hand back the
 * state they found when they close. Start fills the priority list that the stacking and visibility
 * queries walk.
 */
#include "game/screens/PanelManager.h"

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "game/game/GameManager.h"
#include "game/screens/WarningPanel.h"

namespace tazzle {

using engine::GameObject;
using engine::Ref;

void PanelManager::Show(const Ref<GameObject>& panel) {
    if (GameObject* p = panel.get()) p->SetActive(true);
}

void PanelManager::Hide(const Ref<GameObject>& panel) {
    if (GameObject* p = panel.get()) p->SetActive(false);
}

void PanelManager::Close(const Ref<GameObject>& panel) { StartSequence(CloseSequence(panel)); }

// Run by the manager itself, so it goes on while the panel plays its way out.
engine::Sequence PanelManager::CloseSequence(Ref<GameObject> panel) {
    if (GameObject* p = panel.get()) {
        if (auto* animator = p->GetComponent<engine::Animator>()) animator->SetTrigger("Close");
    }
    // The panel stays active during this wait, so it still counts as shown until Hide runs. One
    // without an animator simply stays up for the 0.1 seconds.
    co_await engine::Seconds(0.1);
    Hide(panel);
}

void PanelManager::Start() {
    // The order decides which popup may take the back key. Settings stands before pause, so when
    // both are up the pause popup's topmost test fails and it leaves the key alone.
    popups = {warningPanel, dailyBonusPanel, welcomeBack, settingsPanel, pausePanel, shopPanel};
}

void PanelManager::CloseAllPanel() {
    // These go at once, with no closing animation. The warning, daily bonus and welcome back are
    // not in the list, so a change of screen leaves them up.
    for (const auto* panel : {&homePanel, &hudPanel, &gameOverPanel, &settingsPanel, &shopPanel, &pausePanel}) {
        Hide(*panel);
    }
}

void PanelManager::ShowHomePanel() {
    CloseAllPanel();
    Show(homePanel);
}

void PanelManager::ShowHUDPanel() {
    CloseAllPanel();
    Show(hudPanel);
}

void PanelManager::ShowGameOverPanel() { Show(gameOverPanel); }
void PanelManager::ShowSettingsPanel() { Show(settingsPanel); }
void PanelManager::CloseSettingsPanel() { Close(settingsPanel); }
void PanelManager::ShowPausePanel() { Show(pausePanel); }
void PanelManager::ClosePausePanel() { Close(pausePanel); }
void PanelManager::ShowWelcomeBack() { Show(welcomeBack); }

void PanelManager::CloseWelcomeBack() {
    Close(welcomeBack);
    // Called without waiting for the closing sequence, which has only been started above.
    if (GameManager::Instance != nullptr) GameManager::Instance->Unpause();
}

void PanelManager::ShowDailyBonusPanel() { Show(dailyBonusPanel); }
void PanelManager::CloseDailyBonusPanel() { Close(dailyBonusPanel); }

// A second opening while it is up keeps what the first one found: that is the state to go
// back to.
void PanelManager::ShowShopPanel() {
    if (GameManager::Instance != nullptr && !IsShown(shopPanel)) {
        shopFoundState_ = GameManager::Instance->PauseForPopup();
    }
    Show(shopPanel);
}

void PanelManager::CloseShopPanel() {
    Close(shopPanel);
    if (GameManager::Instance != nullptr) GameManager::Instance->ResumeAfterPopup(shopFoundState_);
}

void PanelManager::ShowWarningPanel(WarningTypes warningType) {
    if (GameObject* p = warningPanel.get()) {
        if (auto* warning = p->GetComponent<WarningPanel>()) warning->Setup(warningType);
    }
    // Read before Show: afterwards the panel would count as already shown and the state to go back
    // to would not be saved.
    bool wasShown = IsShown(warningPanel);
    Show(warningPanel);
    if (GameManager::Instance != nullptr && !wasShown) {
        warningFoundState_ = GameManager::Instance->PauseForPopup();
    }
}

void PanelManager::CloseWarningPanel() {
    Close(warningPanel);
    if (GameManager::Instance != nullptr) GameManager::Instance->ResumeAfterPopup(warningFoundState_);
}

// Walks from the top and stops at the first active popup, so true means nothing listed above
// popupToCheck is on screen. It does not test whether popupToCheck itself is active, and one that
// is not in the list gives false.
bool PanelManager::IsLastOpenedPopup(const GameObject* popupToCheck) const {
    for (const auto& popup : popups) {
        GameObject* p = popup.get();
        if (p == nullptr) continue;
        if (p == popupToCheck) return true;
        if (p->activeInHierarchy()) return false;
    }
    return false;
}

bool PanelManager::IsShown(const Ref<GameObject>& panel) {
    GameObject* p = panel.get();
    return p != nullptr && p->activeInHierarchy();
}

bool PanelManager::IsAnyPopupShown() const {
    for (const auto* list : {&popups, &otherPopups}) {
        for (const auto& popup : *list) {
            if (IsShown(popup)) return true;
        }
    }
    return false;
}

bool PanelManager::IsGameOverPanelShown() const {
    GameObject* panel = gameOverPanel.get();
    // Reads the panel's own flag, so an inactive parent does not change the answer as it would in
    // IsShown.
    return panel != nullptr && panel->activeSelf();
}

}  // namespace tazzle
