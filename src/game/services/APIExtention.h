// Small text helpers for what the platform's services hand back.
#pragma once

#include <string>
#include <string_view>

namespace tazzle {

class APIExtention {
public:
    // Without carriage returns: a text that crossed a Windows-style line ending keeps "\r"
    // at the end of each line.
    static std::string CorrectString(std::string_view input);
};

}  // namespace tazzle
