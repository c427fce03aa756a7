/*
 * Chooses fixed positions by plain branching, so the same flags give the same result.
 */
#include "game/screens/LayoutRules.h"

namespace tazzle::layout {

HudPlacement Hud(bool adsEnabled, bool iPhoneX, bool longScreen) {
    // The iPhoneX test wins when both screen tests hold. A long screen alone gets header 940 and
    // its authored footer with ads, but 940 and 380 without.
    if (adsEnabled) {
        if (iPhoneX) return {940.0f, 510.0f};
        if (longScreen) return {940.0f, std::nullopt};
        return {std::nullopt, 414.0f};
    }
    if (iPhoneX || longScreen) return {940.0f, 380.0f};
    return {std::nullopt, 320.0f};
}

Padding Home(bool iPhoneX, bool adsEnabled) {
    // Ads add 136 at the bottom in either shape: 64 becomes 200, and 0 becomes 136.
    if (iPhoneX) return {64.0f, adsEnabled ? 200.0f : 64.0f};
    return {0.0f, adsEnabled ? 136.0f : 0.0f};
}

float GameOverBar(bool adsEnabled, bool iPhoneX) {
    if (adsEnabled) return iPhoneX ? 380.0f : 300.0f;
    return iPhoneX ? 360.0f : 240.0f;
}

float StatusBar(bool iPhoneX) { return iPhoneX ? kTallNotchStatusBar : 0.0f; }

}  // namespace tazzle::layout
