#include "game/rewards/DailyDate.h"

#include <cstdio>

#include "engine/CivilDate.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace tazzle {

using engine::PlayerPrefs;

namespace {


}  // namespace

long long DailyDate::TodayUtc() { return engine::DayOf(engine::Time::UnixSeconds()); }

std::string DailyDate::FormatDate(long long day) {
    long long y = 0;
    unsigned m = 0;
    unsigned d = 0;
    engine::CivilFromDays(day, y, m, d);
    char buffer[32];
    // The month is not padded but the day is: 5 March 2024 becomes "3/05/2024".
    std::snprintf(buffer, sizeof buffer, "%u/%02u/%04d", m, d, static_cast<int>(y));
    return buffer;
}

std::optional<long long> DailyDate::ParseDate(const std::string& text) {
    unsigned m = 0;
    unsigned d = 0;
    int y = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%u/%u/%d%n", &m, &d, &y, &used) != 3) return std::nullopt;
    // The count of characters read must match the length, so "3/05/2024x" fails although its three
    // numbers parse.
    if (static_cast<size_t>(used) != text.size() || m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || y > 9999) {
        return std::nullopt;
    }
    // Only the form we write: "M/dd/yyyy".
    if (FormatDate(engine::DaysFromCivil(y, m, d)) != text) return std::nullopt;
    // Reached only by text that formats back to itself, which rules out "03/05/2024" and
    // "2/30/2024".
    return engine::DaysFromCivil(y, m, d);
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
        // A date we cannot read is treated as long ago: the player gets the day's offer. So is a
        // date after today (a clock once set ahead): read as "collected today", it would hold
        // the bonus back for every day until then.
        if (days && *days == 0) return false;
    }
    SetDate();
    PlayerPrefs::SetInt(PrefsBonusIndex, engine::Random::Range(0, 2));
    return true;
}

}  // namespace tazzle
