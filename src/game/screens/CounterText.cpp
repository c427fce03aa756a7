#include "game/screens/CounterText.h"

#include <algorithm>

namespace tazzle {

namespace {

int DigitCount(long long v) {
    int n = 1;
    for (; v >= 10; v /= 10) ++n;
    return n;
}

}  // namespace

std::string CounterText(long long value, int digits) {
    value = std::max(0LL, value);
    digits = std::max(3, digits);  // room for 999 before a letter is needed
    if (DigitCount(value) <= digits) return std::to_string(value);
    struct Unit {
        long long size;
        char letter;
    };
    constexpr Unit kUnits[] = {{1'000LL, 'K'}, {1'000'000LL, 'M'}, {1'000'000'000LL, 'B'}, {1'000'000'000'000LL, 'T'}};
    for (const Unit& unit : kUnits) {
        const long long whole = value / unit.size;
        const int wholeDigits = DigitCount(whole);
        // 1M, not 1000K: a letter stands for at most three digits of its own.
        if ((whole >= 1000 || wholeDigits > digits) && unit.letter != 'T') continue;
        std::string text = std::to_string(whole);
        // What is left after the point, cut to the room there is; trailing zeros say nothing.
        // (Six at most keeps the arithmetic far inside 64 bits.)
        const int decimals = std::min(6, digits - wholeDigits - 1);
        if (decimals > 0) {
            long long scale = 1;
            for (int i = 0; i < decimals; ++i) scale *= 10;
            long long fraction = value % unit.size * scale / unit.size;
            int shown = decimals;
            while (shown > 0 && fraction % 10 == 0) {
                fraction /= 10;
                --shown;
            }
            if (shown > 0) {
                const std::string f = std::to_string(fraction);
                text.push_back('.');
                text.append(static_cast<size_t>(shown) - f.size(), '0');  // 1.05M: the zero after the point
                text += f;
            }
        }
        return text + unit.letter;
    }
    return std::to_string(value);  // not reached: the last unit always takes the value
}

}  // namespace tazzle
