#include "game/scoring/ScoreManager.h"

#include <string>

#include "engine/PlayerPrefs.h"

namespace tazzle {

using engine::PlayerPrefs;

void ScoreManager::Score(int value) {
    score = value;
    Refresh();
}

void ScoreManager::Refresh() {
    if (engine::ui::Text* text = scoreText.get()) text->text = std::to_string(score);
}

int ScoreManager::LastScore() const { return PlayerPrefs::GetInt(PrefsLastScore, 0); }

void ScoreManager::LastScore(int value) { PlayerPrefs::SetInt(PrefsLastScore, value); }

bool ScoreManager::StoreBestAndLastScore() {
    LastScore(score);
    if (PlayerPrefs::GetInt(PrefsBestScore, 0) >= score) return false;
    PlayerPrefs::SetInt(PrefsBestScore, score);
    return true;
}

int ScoreManager::GetBestScore() const { return PlayerPrefs::GetInt(PrefsBestScore, 0); }

}  // namespace tazzle
