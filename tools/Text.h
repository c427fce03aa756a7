// Builds the bot's report lines from pieces (text, numbers) without chains of operator+.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

namespace tools {

// Joins text and numbers into one string: Cat starts empty and calls AppendTo for each part from
// left to right.
inline void AppendTo(std::string& s, const std::string& part) { s += part; }
inline void AppendTo(std::string& s, const char* part) { s += part; }
inline void AppendTo(std::string& s, char part) { s += part; }
// Takes numbers only; a char prefers its own overload and stays a character. A bool prints as 1 or
// 0.
template <class T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
void AppendTo(std::string& s, T part) {
    char text[48];
    if constexpr (std::is_floating_point_v<T>) {
        // Four decimals always: 0.5 becomes 0.5000. Text beyond 47 characters is cut.
        std::snprintf(text, sizeof text, "%.4f", static_cast<double>(part));
    } else if constexpr (std::is_signed_v<T>) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(part));
    } else {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(part));
    }
    s += text;
}

template <class... Parts>
std::string Cat(const Parts&... parts) {
    std::string s;
    (AppendTo(s, parts), ...);
    return s;
}

}  // namespace tools
