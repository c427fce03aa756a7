#include "game/screens/HomeManager.h"

#include <string>

#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"

namespace tazzle {

void HomeManager::Awake() { scoreManager = GetComponentInParent<ScoreManager>(); }

void HomeManager::OnEnable() {
    if (engine::ui::Text* text = bestScoreText.get()) {
        text->text = "Best score: " + std::to_string(scoreManager != nullptr ? scoreManager->GetBestScore() : 0);
    }
    if (engine::ui::Text* text = coin.get()) {
        text->text = std::to_string(coinManager ? coinManager->Coin() : 0);
    }
}

}  // namespace tazzle
