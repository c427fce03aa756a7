/*
 * Shows the running score and keeps the best scores in the board's game, which Commit stores.
 * Score(value) changes both the display and the game, while Show touches only the display. Where
 * there is no board, the best scores are read from the preferences and the storing methods write
 * nothing. The 24-hour best carries a local time stamp as text, written and read back by the two
 * time methods.
 */
#include "game/scoring/ScoreManager.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/CivilDate.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "game/board/HexGridManager.h"

namespace tazzle {

using engine::PlayerPrefs;

int ScoreManager::ClampScore(long long value) {
    return static_cast<int>(std::clamp(value, 0LL, static_cast<long long>(MaxScore)));
}

model::Game* ScoreManager::Game() const {
    HexGridManager* board = HexGridManager::Current();
    return board != nullptr ? &board->Model() : nullptr;
}

void ScoreManager::Commit() const {
    if (HexGridManager* board = HexGridManager::Current()) board->Commit();
}

void ScoreManager::Score(int value) {
    Show(value);
    // Show has already clamped the value, so the game receives the bounded score and not the raw
    // argument.
    if (model::Game* game = Game()) game->score = score;
}

void ScoreManager::Show(int value) {
    score = ClampScore(value);
    Refresh();
}

void ScoreManager::Refresh() {
    if (engine::ui::Text* text = scoreText.get()) text->text = std::to_string(score);
}

int ScoreManager::LastScore() const { return ClampScore(PlayerPrefs::GetInt(PrefsLastScore, 0)); }

bool ScoreManager::StoreBestAndLastScore() {
    model::Game* game = Game();
    // Compared before best is raised below, or the answer would be false every time; equalling the
    // best is not a new best.
    const bool raised = score > GetBestScore();
    if (game != nullptr) {
        game->best = std::max(game->best, score);
        Commit();
    }
    return raised;
}

int ScoreManager::GetBestScore() const {
    const model::Game* game = Game();
    return game != nullptr ? game->best : ClampScore(PlayerPrefs::GetInt(PrefsBestScore, 0));
}

int ScoreManager::GetBestScore24() const {
    const model::Game* game = Game();
    if (game == nullptr) return ClampScore(PlayerPrefs::GetInt(PrefsBestScore24, GetBestScore()));
    // A negative best24 means no such score is held, and the all-time best stands in.
    return game->best24 >= 0 ? game->best24 : GetBestScore();
}

namespace {


long long NowLocal() { return engine::Time::UnixSeconds() + engine::Time::UtcOffsetSeconds(); }

}  // namespace

std::string ScoreManager::FormatLocalTime(long long localSeconds) {
    long long days = engine::DayOf(localSeconds);
    // The seconds left within the day: 90061 is day 1 with 3661 left, written as 1970-01-02
    // 01:01:01.
    long long rest = localSeconds - days * 86400;
    long long y = 0;
    unsigned m = 0;
    unsigned d = 0;
    engine::CivilFromDays(days, y, m, d);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(y), m, d,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return buffer;
}

bool ScoreManager::ParseLocalTime(const std::string& text, long long& localSeconds) {
    long long y = 0;
    unsigned m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    char tail = 0;
    // The extra %c catches anything after the seconds: it would make the count 7, so exactly 6
    // means the whole text matched. localSeconds is written only on success, and StoreBestScore24
    // relies on that for its fallback.
    if (std::sscanf(text.c_str(), "%lld-%u-%u %u:%u:%u%c", &y, &m, &d, &hh, &mm, &ss, &tail) != 6) return false;
    if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 || hh > 23 || mm > 59 || ss > 59) return false;
    localSeconds = engine::DaysFromCivil(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss;
    return true;
}

void ScoreManager::StoreBestScore24() {
    model::Game* game = Game();
    if (game == nullptr) return;
    const long long now = NowLocal();
    const long long limit = now - 24 * 3600;
    // Starting two days back makes an absent stamp count as expired. With 500 stamped 23 hours
    // ago, a score of 400 changes nothing; stamped 25 hours ago, the 500 counts as 0 and 400
    // replaces it with a new stamp.
    long long stamp = now - 48 * 3600;
    // A stamp that does not read back (another format, a hand-edited file) counts as absent.
    if (!game->best24Date.empty()) ParseLocalTime(game->best24Date, stamp);
    const int best24 = stamp >= limit ? std::max(0, game->best24) : 0;
    if (score > best24) {
        game->best24 = score;
        game->best24Date = FormatLocalTime(now);
        Commit();
    }
}

}  // namespace tazzle
