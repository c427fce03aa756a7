#include "game/rewards/DailyDate.h"

#include <cstdio>

#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace tazzle {

using engine::PlayerPrefs;

namespace {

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

}  // namespace

long long DailyDate::TodayUtc() {
    long long now = engine::Time::UnixSeconds();
    return now >= 0 ? now / 86400 : (now - 86399) / 86400;
}

std::string DailyDate::FormatDate(long long day) {
    long long y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(day, y, m, d);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u/%02u/%04d", m, d, static_cast<int>(y));
    return buffer;
}

std::optional<long long> DailyDate::ParseDate(const std::string& text) {
    unsigned m = 0;
    unsigned d = 0;
    int y = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%u/%u/%d%n", &m, &d, &y, &used) != 3) return std::nullopt;
    if (static_cast<size_t>(used) != text.size() || m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || y > 9999) {
        return std::nullopt;
    }
    // Only the form we write: "M/dd/yyyy".
    if (FormatDate(DaysFromCivil(y, m, d)) != text) return std::nullopt;
    return DaysFromCivil(y, m, d);
}

void DailyDate::SetDate() { PlayerPrefs::SetString(PrefsLastDailyBonusDate, FormatDate(TodayUtc())); }

std::optional<long long> DailyDate::DateRanges() const {
    std::optional<long long> last = ParseDate(PlayerPrefs::GetString(PrefsLastDailyBonusDate));
    if (!last) return std::nullopt;
    return TodayUtc() - *last;
}

bool DailyDate::CheckRangeOfDates() {
    if (PlayerPrefs::HasKey(PrefsLastDailyBonusDate)) {
        std::optional<long long> days = DateRanges();
        // A date we cannot read is treated as long ago: the player gets the day's offer.
        if (days && *days < 1) return false;
    }
    SetDate();
    PlayerPrefs::SetInt(PrefsBonusIndex, engine::Random::Range(0, 2));
    return true;
}

}  // namespace tazzle
