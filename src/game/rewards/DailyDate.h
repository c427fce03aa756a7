// The date of the last daily bonus offer, in universal time, and whether today brings one.
#pragma once

#include <optional>
#include <string>

#include "engine/Component.h"

namespace tazzle {

class DailyDate : public engine::Component {
public:
    static constexpr const char* PrefsLastDailyBonusDate = "lastDailyBonusDate";
    static constexpr const char* PrefsBonusIndex = "BonusIndex";

    // True when an offer is due today; the offer is then recorded.
    bool CheckRangeOfDates();
    void SetDate();
    // Whole days from the stored date to today; nothing when no readable date is stored.
    std::optional<long long> DateRanges() const;

    // "M/dd/yyyy" of a day counted from 1970-01-01, and back.
    static std::string FormatDate(long long day);
    static std::optional<long long> ParseDate(const std::string& text);
    static long long TodayUtc();
};

}  // namespace tazzle
