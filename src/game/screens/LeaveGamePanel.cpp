#include "game/screens/LeaveGamePanel.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "game/game/GameManager.h"
#include "game/screens/PanelManager.h"
#include "game/screens/PausePanel.h"

namespace tazzle {

void LeaveGamePanel::Ask(Leaving leaving) {
    leaving_ = leaving;
    if (GameManager::Instance != nullptr) GameManager::Instance->PanelMngr()->ShowLeaveGamePanel();
}

void LeaveGamePanel::OnEnable() {
    shownFrame_ = engine::Time::frameCount();
    answered_ = false;
}

// Answered once: a second tap on "yes" while the way out plays must not leave twice, nor a tap
// on "no" then bring back a game that is already going.
void LeaveGamePanel::OnClickYesButton() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr || answered_) return;
    answered_ = true;
    game->PanelMngr()->CloseLeaveGamePanel();
    if (leaving_ == Leaving::Home) {
        PausePanel::LeaveForHome();
    } else {
        PausePanel::LeaveForReplay();
    }
}

void LeaveGamePanel::OnClickNoButton() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr || answered_) return;
    answered_ = true;
    game->PanelMngr()->CloseLeaveGamePanel();
}

// The back key keeps the game, as "no" does: it never throws a game away.
void LeaveGamePanel::Update() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr || !engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    if (engine::Time::frameCount() == shownFrame_) return;
    if (game->PanelMngr()->IsLastOpenedPopup(gameObject())) OnClickNoButton();
}

}  // namespace tazzle
