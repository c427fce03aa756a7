// Owns every screen and popup and is the only place that shows or hides them. Full screens
// (home, header, game over) replace each other; popups stack over them in a fixed priority.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "game/game/GameManager.h"

namespace tazzle {

enum class WarningTypes;

class PanelManager : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::GameObject> homePanel;
    engine::Ref<engine::GameObject> hudPanel;
    engine::Ref<engine::GameObject> gameOverPanel;
    engine::Ref<engine::GameObject> settingsPanel;
    engine::Ref<engine::GameObject> shopPanel;
    engine::Ref<engine::GameObject> pausePanel;
    engine::Ref<engine::GameObject> welcomeBack;
    engine::Ref<engine::GameObject> warningPanel;
    engine::Ref<engine::GameObject> dailyBonusPanel;
    engine::Ref<engine::GameObject> leaveGamePanel;  // asks before the pause popup leaves a game
    // Topmost first.
    std::vector<engine::Ref<engine::GameObject>> popups;
    // Popups that show and hide themselves (not through this manager) but still sit over the
    // game, so the back key must leave the game alone while one is up.
    std::vector<engine::Ref<engine::GameObject>> otherPopups;

    void Start() override;

    void ShowHomePanel();
    void ShowHUDPanel();
    void ShowGameOverPanel();
    void CloseAllPanel();
    void ShowSettingsPanel();
    void CloseSettingsPanel();
    void ShowPausePanel();
    void ClosePausePanel();
    void ShowLeaveGamePanel();
    void CloseLeaveGamePanel();
    void ShowWelcomeBack();
    void CloseWelcomeBack();
    void ShowDailyBonusPanel();
    void CloseDailyBonusPanel();
    void ShowShopPanel();
    void CloseShopPanel();
    void ShowWarningPanel(WarningTypes warningType);
    void CloseWarningPanel();
    bool IsLastOpenedPopup(const engine::GameObject* popupToCheck) const;

    bool IsGameOverPanelShown() const;
    // Any popup on screen, one still playing its way out included.
    bool IsAnyPopupShown() const;

private:
    static void Show(const engine::Ref<engine::GameObject>& panel);
    static void Hide(const engine::Ref<engine::GameObject>& panel);
    void Close(const engine::Ref<engine::GameObject>& panel);
    engine::Sequence CloseSequence(engine::Ref<engine::GameObject> panel);
    static bool IsShown(const engine::Ref<engine::GameObject>& panel);
    bool IsClosing(const engine::GameObject* panel) const;
    engine::Sequence Restack();

    std::vector<engine::Ref<engine::GameObject>> closing_;

    // What the shop and the warning found when they opened, to give back when they close.
    GameManager::States shopFoundState_ = GameManager::States::Start;
    GameManager::States warningFoundState_ = GameManager::States::Start;
};

}  // namespace tazzle
