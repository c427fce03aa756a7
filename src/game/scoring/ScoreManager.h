// The score of the running game, shown in the header, and the stored best and last scores.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/UiText.h"
#include "game/model/GameModel.h"
#include "game/services/LeaderboardId.h"

namespace tazzle {

class ScoreManager : public engine::Component {
public:
    // The best-score leaderboard, the same name on both phone platforms.
    static inline const LeaderboardId LEADERBOARD_ID = LeaderboardId::NewCommonId("tazzle_best_score");
    static constexpr const char* PrefsBestScore = "best_score";
    static constexpr const char* PrefsLastScore = "LastScore";
    static constexpr const char* PrefsBestScore24 = "BestScore24";
    static constexpr const char* PrefsBestScore24Date = "BestScore24Date";
    // More than any game reaches, and far enough below the int limit that adding to a score
    // can never wrap: scores read from storage, and scores added up, stay within 0..MaxScore.
    static constexpr int MaxScore = 1 << 30;
    static int ClampScore(long long value);

    engine::Ref<engine::ui::Text> scoreText;  // authored

    // The score shown. Setting it sets the game's score; Show only moves what is shown, as a
    // move's points play out towards the score the rules already hold.
    int Score() const { return score; }
    void Score(int value);
    void Show(int value);
    void Refresh();
    // The score of the game last stored.
    int LastScore() const;
    // Stores the game with its best score; true when the score is a new best.
    bool StoreBestAndLastScore();
    int GetBestScore() const;
    int GetBestScore24() const;
    // Raises the best score of the last 24 hours; an entry older than that has expired.
    void StoreBestScore24();

    // The stored date form: local date and time to the second, "2027-01-31 23:59:59".
    static std::string FormatLocalTime(long long localSeconds);
    static bool ParseLocalTime(const std::string& text, long long& localSeconds);

private:
    // The game the score belongs to, as the board keeps it; none outside a game's scene.
    model::Game* Game() const;
    void Commit() const;

    int score = 0;
};

}  // namespace tazzle
