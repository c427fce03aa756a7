// The score of the running game, shown in the header, and the stored best and last scores.
#pragma once

#include "engine/Component.h"
#include "engine/UiText.h"

namespace tazzle {

class ScoreManager : public engine::Component {
public:
    static constexpr const char* PrefsBestScore = "best_score";
    static constexpr const char* PrefsLastScore = "LastScore";

    engine::Ref<engine::ui::Text> scoreText;  // authored

    int Score() const { return score; }
    void Score(int value);
    void Refresh();
    int LastScore() const;
    void LastScore(int value);
    // Stores the last score; stores and reports a new best.
    bool StoreBestAndLastScore();
    int GetBestScore() const;

private:
    int score = 0;
};

}  // namespace tazzle
