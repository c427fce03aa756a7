/*
 * Copies every character but the carriage returns, so "a\r\nb" becomes "a\nb".
 */
#include "game/services/APIExtention.h"

namespace tazzle {

std::string APIExtention::CorrectString(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (char c : input) {
        if (c != '\r') out.push_back(c);
    }
    return out;
}

}  // namespace tazzle
