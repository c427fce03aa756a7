// Owns every screen and popup and is the only place that shows or hides them. Full screens
// (home, header, game over) replace each other; popups stack over them in a fixed priority.
#pragma once

#include <vector>

#include "engine/Component.h"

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
    // Topmost first.
    std::vector<engine::Ref<engine::GameObject>> popups;

    void Start() override;

    void ShowHomePanel();
    void ShowHUDPanel();
    void ShowGameOverPanel();
    void CloseAllPanel();
    void ShowSettingsPanel();
    void CloseSettingsPanel();
    void ShowPausePanel();
    void ClosePausePanel();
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

private:
    static void Show(const engine::Ref<engine::GameObject>& panel);
    static void Hide(const engine::Ref<engine::GameObject>& panel);
    void Close(const engine::Ref<engine::GameObject>& panel);
    engine::Sequence CloseSequence(engine::Ref<engine::GameObject> panel);
};

}  // namespace tazzle
