/*
 * Turns the pause popup's buttons and the back key into calls on GameManager. Resume, close and
 * the back key all end in Unpause, while home and replay only put a question, and LeaveForHome or
 * LeaveForReplay does the leaving afterwards. The game is looked up anew on each call, and without
 * one nothing happens.
 */
#include "game/screens/PausePanel.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "game/game/GameManager.h"
#include "game/screens/LeaveGamePanel.h"
#include "game/screens/PanelManager.h"
#include "game/scoring/ScoreManager.h"

namespace tazzle {

namespace {

// Null when the game, its panel manager, the authored popup or its component is absent; home and
// replay then do nothing.
LeaveGamePanel* LeaveQuestion() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr || game->PanelMngr() == nullptr) return nullptr;
    engine::GameObject* panel = game->PanelMngr()->leaveGamePanel.get();
    return panel != nullptr ? panel->GetComponent<LeaveGamePanel>() : nullptr;
}

}  // namespace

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
    if (auto* ask = LeaveQuestion()) ask->Ask(LeaveGamePanel::Leaving::Home);
}

void PausePanel::OnClickReplayButton() {
    if (auto* ask = LeaveQuestion()) ask->Ask(LeaveGamePanel::Leaving::Replay);
}

void PausePanel::LeaveForHome() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr) return;
    // A missing score manager skips only the storing; the game is still left.
    if (game->ScoreMngr() != nullptr) game->ScoreMngr()->StoreBestAndLastScore();
    game->CallBackToMainMenuLocation();
}

void PausePanel::LeaveForReplay() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr) return;
    if (game->ScoreMngr() != nullptr) game->ScoreMngr()->StoreBestAndLastScore();
    game->Retry(true);
}

// Shown on frame 500, the popup ignores an Escape in frame 500 and answers one from frame 501 on.
void PausePanel::OnEnable() { shownFrame_ = engine::Time::frameCount(); }

void PausePanel::Update() {
    GameManager* game = GameManager::Instance;
    if (game == nullptr || !engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // The back key that opened this popup during play is not also the one that closes it.
    if (engine::Time::frameCount() == shownFrame_) return;
    // A key meant for a popup opened over this one must leave the game paused.
    if (game->PanelMngr()->IsLastOpenedPopup(gameObject())) game->Unpause();
}

}  // namespace tazzle
