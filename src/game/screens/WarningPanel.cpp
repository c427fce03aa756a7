/*
 * Fills in the popup for a kind of warning and closes it through the panel manager, which also
 * resumes the game.
 */
#include "game/screens/WarningPanel.h"

#include "engine/Input.h"
#include "game/game/GameManager.h"
#include "game/screens/PanelManager.h"

namespace tazzle {

void WarningPanel::Setup(WarningTypes type) {
    warningType = type;
    // The type is stored first for any kind, but only NoInternet sets the icon and text.
    if (type != WarningTypes::NoInternet) return;
    if (engine::GameObject* icon = unhappyIcon.get()) icon->SetActive(true);
    if (engine::ui::Text* text = warningText.get()) text->text = "No Internet\nConnection";
}

void WarningPanel::OnClickCloseButton() {
    if (GameManager::Instance != nullptr) GameManager::Instance->PanelMngr()->CloseWarningPanel();
}

// Always first in the stacking order, so it needs no topmost test.
void WarningPanel::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) OnClickCloseButton();
}

}  // namespace tazzle
