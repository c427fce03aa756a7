// The screen-shape placements of the header, footer, home padding and game-over bar: tables of
// vertical positions chosen by the ads flag and the two screen tests. Pure, so each row can be
// checked on its own.
#pragma once

#include <optional>

namespace tazzle::layout {

struct HudPlacement {
    std::optional<float> header;  // empty: keep the authored value
    std::optional<float> footer;
};
HudPlacement Hud(bool adsEnabled, bool iPhoneX, bool longScreen);

struct Padding {
    float top;
    float bottom;
};
Padding Home(bool iPhoneX, bool adsEnabled);

float GameOverBar(bool adsEnabled, bool iPhoneX);

// The top of a 1125 x 2436 screen belongs to the phone's status bar (44 points at 3 pixels a
// point): nothing the player reads or presses may sit there. Screen pixels.
constexpr float kTallNotchStatusBar = 132.0f;
float StatusBar(bool iPhoneX);

}  // namespace tazzle::layout
