#include "game/scoring/ScoreManager.h"

#include <cstdio>
#include <string>

#include "engine/PlayerPrefs.h"
#include "engine/Time.h"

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

int ScoreManager::GetBestScore24() const { return PlayerPrefs::GetInt(PrefsBestScore24, GetBestScore()); }

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2 ? 1 : 0;
}

long long NowLocal() { return engine::Time::UnixSeconds() + engine::Time::UtcOffsetSeconds(); }

}  // namespace

std::string ScoreManager::FormatLocalTime(long long localSeconds) {
    long long days = localSeconds >= 0 ? localSeconds / 86400 : (localSeconds - 86399) / 86400;
    long long rest = localSeconds - days * 86400;
    long long y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(days, y, m, d);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(y), m, d,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return buffer;
}

bool ScoreManager::ParseLocalTime(const std::string& text, long long& localSeconds) {
    long long y = 0;
    unsigned m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%lld-%u-%u %u:%u:%u%c", &y, &m, &d, &hh, &mm, &ss, &tail) != 6) return false;
    if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 || hh > 23 || mm > 59 || ss > 59) return false;
    localSeconds = DaysFromCivil(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss;
    return true;
}

void ScoreManager::StoreBestScore24() {
    const long long now = NowLocal();
    const long long limit = now - 24 * 3600;
    long long stamp = now - 48 * 3600;
    // A stamp that does not read back (another format, a hand-edited file) counts as absent.
    if (PlayerPrefs::HasKey(PrefsBestScore24Date)) ParseLocalTime(PlayerPrefs::GetString(PrefsBestScore24Date), stamp);
    int best24 = stamp >= limit ? PlayerPrefs::GetInt(PrefsBestScore24, 0) : 0;
    if (score > best24) {
        PlayerPrefs::SetInt(PrefsBestScore24, score);
        PlayerPrefs::SetString(PrefsBestScore24Date, FormatLocalTime(now));
    }
}

}  // namespace tazzle
