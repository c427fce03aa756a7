// How a number is written in a counter or a badge: the pills and circles have room for a few
// characters only, and a balance or a price may reach hundreds of millions.
#pragma once

#include <string>

namespace tazzle {

// Room in a coin counter's pill and in a power-up's badge, in characters before a letter.
constexpr int CoinCounterDigits = 4;
constexpr int BadgeDigits = 3;

// `value` whole while it has at most `digits` digits; past that in thousands, millions or
// billions, at most `digits` characters before the letter, the point included (12.3K, 163K,
// 1.2M, 999M). Cut, never rounded up, so a counter never shows more than there is. `digits` is
// at least 3; negative values are written as 0.
std::string CounterText(long long value, int digits);

}  // namespace tazzle
