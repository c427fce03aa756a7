// Calendar arithmetic on days counted from 1970-01-01 (proleptic Gregorian), for stored dates.
#pragma once

namespace engine {

long long DaysFromCivil(long long year, unsigned month, unsigned day);
void CivilFromDays(long long days, long long& year, unsigned& month, unsigned& day);
// The day a moment in seconds since 1970-01-01 falls on, also before 1970; the remainder
// rounds it down, so that no moment, however far back, takes the sum past the type's range.
inline long long DayOf(long long seconds) { return seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0); }

}  // namespace engine
