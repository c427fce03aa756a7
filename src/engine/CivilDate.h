// Calendar arithmetic on days counted from 1970-01-01 (proleptic Gregorian), for stored dates.
#pragma once

namespace engine {

long long DaysFromCivil(long long year, unsigned month, unsigned day);
void CivilFromDays(long long days, long long& year, unsigned& month, unsigned& day);
// The day a moment in seconds since 1970-01-01 falls on, also before 1970.
inline long long DayOf(long long seconds) { return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400; }

}  // namespace engine
