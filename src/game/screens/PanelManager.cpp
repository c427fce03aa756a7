#include "game/screens/PanelManager.h"

#include "engine/Engine.h"
#include "game/game/GameManager.h"

namespace tazzle {

using engine::GameObject;
using engine::Ref;

void PanelManager::Show(const Ref<GameObject>& panel) {
    if (GameObject* p = panel.get()) p->SetActive(true);
}

void PanelManager::Hide(const Ref<GameObject>& panel) {
    if (GameObject* p = panel.get()) p->SetActive(false);
}

// Popups play out with their closing animation once those exist; until then they go at once.
void PanelManager::Close(const Ref<GameObject>& panel) { Hide(panel); }

void PanelManager::Start() {
    popups = {warningPanel, dailyBonusPanel, welcomeBack, settingsPanel, pausePanel, shopPanel};
}

void PanelManager::CloseAllPanel() {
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
    if (GameManager::Instance != nullptr) GameManager::Instance->Unpause();
}

void PanelManager::ShowDailyBonusPanel() { Show(dailyBonusPanel); }
void PanelManager::CloseDailyBonusPanel() { Close(dailyBonusPanel); }

void PanelManager::ShowShopPanel() {
    if (GameManager::Instance != nullptr) GameManager::Instance->Pause(false);
    Show(shopPanel);
}

void PanelManager::CloseShopPanel() {
    Close(shopPanel);
    if (GameManager::Instance != nullptr) GameManager::Instance->Unpause();
}

void PanelManager::ShowWarningPanel(WarningTypes) {
    Show(warningPanel);
    if (GameManager::Instance != nullptr) GameManager::Instance->Pause(false);
}

void PanelManager::CloseWarningPanel() {
    Close(warningPanel);
    if (GameManager::Instance != nullptr) GameManager::Instance->Unpause();
}

bool PanelManager::IsLastOpenedPopup(const GameObject* popupToCheck) const {
    for (const auto& popup : popups) {
        GameObject* p = popup.get();
        if (p != nullptr && p->activeSelf()) return p == popupToCheck;
    }
    return false;
}

bool PanelManager::IsGameOverPanelShown() const {
    GameObject* panel = gameOverPanel.get();
    return panel != nullptr && panel->activeSelf();
}

}  // namespace tazzle
