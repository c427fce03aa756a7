#include "game/screens/PanelManager.h"

#include <algorithm>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "game/game/GameManager.h"
#include "game/screens/WarningPanel.h"

namespace tazzle {

using engine::GameObject;
using engine::Ref;

void PanelManager::Show(const Ref<GameObject>& panel) {
    GameObject* p = panel.get();
    if (p == nullptr) return;
    if (auto* group = p->GetComponent<engine::ui::CanvasGroup>()) group->blocksRaycasts = true;
    p->SetActive(true);
}

void PanelManager::Hide(const Ref<GameObject>& panel) {
    if (GameObject* p = panel.get()) p->SetActive(false);
}

void PanelManager::Close(const Ref<GameObject>& panel) { StartSequence(CloseSequence(panel)); }

// Run by the manager itself, so it goes on while the panel plays its way out. From the tap that
// closes it the panel takes no more: a quick next tap is for what it uncovers, not a second
// press of the button that was under the finger (a second Collect paid the day's bonus twice).
engine::Sequence PanelManager::CloseSequence(Ref<GameObject> panel) {
    if (GameObject* p = panel.get()) {
        auto* group = p->GetComponent<engine::ui::CanvasGroup>();
        if (group == nullptr) group = p->AddComponent<engine::ui::CanvasGroup>();
        group->blocksRaycasts = false;
        if (auto* animator = p->GetComponent<engine::Animator>()) animator->SetTrigger("Close");
        closing_.emplace_back(p);
    }
    co_await engine::Seconds(0.1);
    Hide(panel);
    std::erase_if(closing_, [&](const Ref<GameObject>& c) { return c.get() == nullptr || c.get() == panel.get(); });
}

bool PanelManager::IsClosing(const GameObject* panel) const {
    return std::any_of(closing_.begin(), closing_.end(), [&](const Ref<GameObject>& c) { return c.get() == panel; });
}

// A popup opened over another hides the one beneath (its card and its veil) rather than let its
// title and buttons show through around the smaller card: the player sees one question at a
// time. The one beneath comes back as soon as the one over it starts to close. Run after every
// step of the frame, so a popup shown or closed anywhere in it is stacked before it is drawn.
engine::Sequence PanelManager::Restack() {
    for (;;) {
        std::vector<GameObject*> shown;
        for (const auto* list : {&popups, &otherPopups}) {
            for (const auto& popup : *list) {
                GameObject* p = popup.get();
                if (p != nullptr && p->activeInHierarchy()) shown.push_back(p);
            }
        }
        for (GameObject* p : shown) {
            auto* group = p->GetComponent<engine::ui::CanvasGroup>();
            if (group == nullptr) continue;
            const int at = p->transform().GetSiblingIndex();
            const bool covered = std::any_of(shown.begin(), shown.end(), [&](GameObject* over) {
                return over != p && over->transform().parent() == p->transform().parent() &&
                       over->transform().GetSiblingIndex() > at && !IsClosing(over);
            });
            group->alpha = covered ? 0.0f : 1.0f;
        }
        co_await engine::NextFrame();
    }
}

void PanelManager::Start() {
    StartSequence(Restack());
    // The question to leave a game sits over the pause popup that asked it, so it comes first.
    popups = {warningPanel, dailyBonusPanel, welcomeBack, leaveGamePanel, settingsPanel, pausePanel, shopPanel};
}

void PanelManager::CloseAllPanel() {
    for (const auto* panel :
         {&homePanel, &hudPanel, &gameOverPanel, &settingsPanel, &shopPanel, &pausePanel, &leaveGamePanel}) {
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
// The question to leave belongs to the pause popup: whatever resumes the game takes it too.
void PanelManager::ClosePausePanel() {
    Close(pausePanel);
    if (IsShown(leaveGamePanel)) Close(leaveGamePanel);
}
void PanelManager::ShowLeaveGamePanel() { Show(leaveGamePanel); }
void PanelManager::CloseLeaveGamePanel() { Close(leaveGamePanel); }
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
