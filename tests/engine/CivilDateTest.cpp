// The day a moment falls on, at the edges of a day and of the type.
#include <gtest/gtest.h>

#include <limits>

#include "engine/CivilDate.h"

namespace {

TEST(CivilDate, DayOfRoundsDownAtEveryMomentOfTheRange) {
    constexpr long long kMin = std::numeric_limits<long long>::min();
    constexpr long long kMax = std::numeric_limits<long long>::max();
    const struct {
        long long seconds;
        long long day;
    } cases[] = {
        {0, 0},          {86399, 0},       {86400, 1},       {-1, -1},
        {-86400, -1},    {-86401, -2},     {kMax, kMax / 86400},
        {kMin, kMin / 86400 - 1},  // the remainder is negative: one day further back
    };
    for (const auto& c : cases) EXPECT_EQ(engine::DayOf(c.seconds), c.day) << c.seconds;
}

}  // namespace
