#include "game/rewards/SurpriseBoxController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"

namespace tazzle {

void SurpriseBoxController::Start() { Refresh(GameManager::CurrentScore()); }

int SurpriseBoxController::SurpriseBoxScore() const {
    const HexGridManager* board = HexGridManager::Current();
    return board != nullptr ? board->Model().boxScore : 0;
}

void SurpriseBoxController::Refresh(int score) {
    const float progress = std::min(static_cast<float>(score - SurpriseBoxScore()), boxFillScore);
    int percent = boxFillScore > 0.0f ? static_cast<int>(progress / boxFillScore * 100.0f) : 100;
    percent = std::max(0, percent / 10 * 10);
    shownPercent_ = percent;
    const float offset = static_cast<float>(percent) / 100.0f * maxPositionY;
    if (engine::RectTransform* m = mask.get()) m->anchoredPosition.y = offset - maxPositionY;
    if (engine::RectTransform* lit = surpriseBoxActive.get()) lit->anchoredPosition.y = maxPositionY - offset;
    full_ = offset >= maxPositionY;
    ApplyShake();
}

// Asked again every frame: an animator switched off with the header (a popup over the game, the
// home screen) forgets its triggers, and a shake asked for then would never start.
void SurpriseBoxController::ApplyShake() {
    engine::Animator* a = animator.get();
    if (a == nullptr || a->CurrentStateName().empty()) return;
    const char* want = full_ ? "Shake" : "Stop";
    const char* other = full_ ? "Stop" : "Shake";
    a->ResetTrigger(other);
    if (!a->IsInState(want)) a->SetTrigger(want);
}

void SurpriseBoxController::Update() { ApplyShake(); }

bool SurpriseBoxController::IsFull(int score) const {
    return boxFillScore <= static_cast<float>(score - SurpriseBoxScore());
}

void SurpriseBoxController::ClickSurpriseBox() {
    GameManager* game = GameManager::Instance;
    // Only over a game in play: the popup pauses it and its closing sets it playing again, which
    // must never happen to a game that is over or not yet started.
    if (game == nullptr || !game->IsPlay() || !IsFull(GameManager::CurrentScore())) return;
    // At rest only: the box fills with the score shown, which during a move is still catching up
    // with the game's.
    if (HexGridManager* board = HexGridManager::Current(); board != nullptr && board->IsMoveInProgress()) return;
    if (engine::GameObject* panel = surpriseBoxPanel.get()) panel->SetActive(true);
}

// The game started the filling again when the box paid; this shows it.
void SurpriseBoxController::SucceedSurpriseBox(int score) { Refresh(score); }

}  // namespace tazzle
