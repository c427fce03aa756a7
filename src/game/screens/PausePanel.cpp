/*
 * Turns the popup's buttons and the back key into calls on the game manager. OnEnable notes the
 * frame in which the popup appeared, and Update compares it with the current one before Escape may
 * resume the game.
 */
#include "game/screens/PausePanel.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "game/game/GameManager.h"
#include "game/screens/PanelManager.h"
#include "game/scoring/ScoreManager.h"

namespace tazzle {

void PausePanel::OnClikResumeButton() {
    if (GameManager::Instance != nullptr) GameManager::Instance->Unpause();
}

void PausePanel::OnClikCloseButton() {
    if (GameManager::Instance != nullptr) GameManager::Instance->Unpause();
}

void PausePanel::OnClikSettingsButton() {
    if (GameManager::Instance != nullptr) GameManager::Instance->PanelMngr()->ShowSettingsPanel();
}

void PausePanel::OnClickHomeButton() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr) return;
    // The scores are stored before the call that leaves the game, and Replay keeps the same order.
    if (game->ScoreMngr() != nullptr) game->ScoreMngr()->StoreBestAndLastScore();
    game->CallBackToMainMenuLocation();
}

void PausePanel::OnClickReplayButton() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr) return;
    if (game->ScoreMngr() != nullptr) game->ScoreMngr()->StoreBestAndLastScore();
    game->Retry(true);
}

// Stamped on each enable: a popup shown in frame 100 can take the key from frame 101 on.
void PausePanel::OnEnable() { shownFrame_ = engine::Time::frameCount(); }

void PausePanel::Update() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr || !engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // The back key that opened this popup during play is not also the one that closes it.
    if (engine::Time::frameCount() == shownFrame_) return;
    // While a popup listed above this one is up, the press is left to that popup.
    if (game->PanelMngr()->IsLastOpenedPopup(gameObject())) game->Unpause();
}

}  // namespace tazzle
