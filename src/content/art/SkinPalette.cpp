/*
 * Builds the two colour tables that the sprite painters draw from, and answers questions about
 * them by number or index. A palette is filled with fixed colours first, and its digit colours are
 * then derived from them by measured contrast, so a changed tile colour can flip its digit between
 * light and dark. Both palettes are built together on the first request and are constant
 * afterwards. The contrast measure is also open to callers, such as the panel painter deciding
 * whether a panel needs a light hairline.
 */
#include "content/art/SkinPalette.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using engine::Color;

// Undoes the sRGB curve for one channel in 0..1, since luminance must be summed in linear light:
// 0.5 becomes about 0.21.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored.
float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }

// White digits are the casual-game default and read best on saturated colours; dark ones are
// only used where white would fall under the large-text contrast threshold (yellows, limes).
Color PickNumberColor(Color tile, Color light, Color dark) {
    constexpr float kLargeTextContrast = 3.0f;
    // Light wins as soon as it passes, even where dark would score higher: the day blue 0x4F8EF0
    // has about 3.3 against white and 4.5 against dark, and keeps white.
    if (ContrastRatio(tile, light) >= kLargeTextContrast) return light;
    // Below the threshold the better of the two is taken, dark on a tie. The day yellow 0xFFD93D
    // has about 1.4 against white and 10.7 against dark, so it gets dark.
    return ContrastRatio(tile, dark) >= ContrastRatio(tile, light) ? dark : light;
}

void FillNumberColors(SkinPalette& p) {
    for (int i = 0; i < kTileNumberCount; ++i) p.tileNumbers[i] = PickNumberColor(p.tiles[i], p.numberLight, p.numberDark);
}

// The tile colours were chosen so that, besides hue, their lightness steps apart: every pair
// stays distinguishable under simulated deuteranopia and protanopia as well (see the palette
// tests). The two skins share hues so a player who switches keeps their colour memory.
SkinPalette MakeDay() {
    SkinPalette p;
    p.name = "Day";
    p.background = Color::Hex(0xFBF4EA);
    p.boardBackground = Color::Hex(0xEDE1D1);
    p.boardCellShade = Color::Hex(0xDDCDB9);
    // A list with fewer than nine colours would still compile and leave the last tiles at the
    // default colour.
    p.tiles = {Color::Hex(0x25C9BD), Color::Hex(0x8EDB4E), Color::Hex(0xFFD93D), Color::Hex(0xF8A56F),
               Color::Hex(0xE8492F), Color::Hex(0xF0479A), Color::Hex(0x8A4DE3), Color::Hex(0x4F8EF0),
               Color::Hex(0xE58A0F)};
    p.numberLight = Color::Hex(0xFFFFFF);
    p.numberDark = Color::Hex(0x2B2440);
    p.landingShadowAlpha = 0.4f;
    p.bombTile = Color::Hex(0x3E4463);
    p.bombBody = Color::Hex(0x1C1E2B);
    p.bombFuse = Color::Hex(0xC9A27A);
    p.bombSpark = Color::Hex(0xFFC93C);
    p.accent = Color::Hex(0x3FBF63);
    p.accentText = Color::Hex(0x0E3B20);  // white on this green would fall far under text contrast
    p.gameplayButton = Color::Hex(0x8A79B8);
    p.gameplayText = Color::Hex(0x4A4060);
    p.panel = Color::Hex(0xFFFFFF);
    p.panelText = Color::Hex(0x3A3350);
    p.pill = Color::Hex(0xE9DCCB);
    p.pillText = Color::Hex(0x4A4060);
    // The opacity belongs to the colour here: painters use the shadow as it is, without passing an
    // alpha of their own.
    p.shadow = Color::Hex(0x5A4630, 0.28f);
    p.gameOverVeil = Color::Hex(0x000000, 0.72f);
    p.veilText = Color::Hex(0xFFFFFF);
    p.coinLight = Color::Hex(0xFFE27A);
    p.coinMid = Color::Hex(0xFBBF2E);
    p.coinDark = Color::Hex(0xD08A12);
    p.ring = Color::Hex(0xC9B59C);
    p.revive = Color::Hex(0xB02A80);
    p.reviveText = Color::Hex(0xFFFFFF);
    p.countdownFace = Color::Hex(0xFFFFFF);
    p.countdownFaceLow = Color::Hex(0xFFE9A8);
    p.countdownRim = Color::Hex(0xF59A23);
    p.countdownOutline = Color::Hex(0x4A4060);
    p.comboText = Color::Hex(0xFFF7D6);
    p.comboOutline = Color::Hex(0x1A0E05);
    p.blastOuter = Color::Hex(0xFF7A1A);
    p.emojiLight = Color::Hex(0xFFE36E);
    p.emojiDark = Color::Hex(0xF2A52B);
    p.emojiInk = Color::Hex(0x5A3A24);
    p.emojiTear = Color::Hex(0x55B8F5);
    p.logoText = Color::Hex(0xFFFFFF);
    p.logoOutline = Color::Hex(0x4A4060);
    // Has to follow the tiles and both digit colours, because it reads all three.
    FillNumberColors(p);
    return p;
}

// Starts from an empty palette, not from the day one, so a field added to the struct needs a value
// in both functions.
SkinPalette MakeNight() {
    SkinPalette p;
    p.name = "Night";
    p.background = Color::Hex(0x0F1633);
    p.boardBackground = Color::Hex(0x1C2550);
    p.boardCellShade = Color::Hex(0x141B3E);
    p.tiles = {Color::Hex(0x2CD3C5), Color::Hex(0x96DE59), Color::Hex(0xFFDD45), Color::Hex(0xFAAF7E),
               Color::Hex(0xF2553A), Color::Hex(0xF8549D), Color::Hex(0x8A4DE3), Color::Hex(0x4F8EF0),
               Color::Hex(0xEE9418)};
    p.numberLight = Color::Hex(0xFFFFFF);
    p.numberDark = Color::Hex(0x1A1633);
    p.landingShadowAlpha = 0.5f;
    p.bombTile = Color::Hex(0x59608A);
    p.bombBody = Color::Hex(0x15172A);
    p.bombFuse = Color::Hex(0xD8B48C);
    p.bombSpark = Color::Hex(0xFFD23F);
    p.accent = Color::Hex(0xFF9F1C);
    p.accentText = Color::Hex(0x1A1633);  // white on this orange would fall far under text contrast
    p.gameplayButton = Color::Hex(0x4452A0);
    p.gameplayText = Color::Hex(0xE6E9FF);
    // Dark enough to pass 3:1 against white, which makes the panel painter add its hairline; the
    // white day panel gets none.
    p.panel = Color::Hex(0x222C5C);
    p.panelText = Color::Hex(0xF2F3FF);
    p.pill = Color::Hex(0x0A1029);
    p.pillText = Color::Hex(0xF2F3FF);
    p.shadow = Color::Hex(0x02040E, 0.55f);
    p.gameOverVeil = Color::Hex(0x02040E, 0.78f);
    p.veilText = Color::Hex(0xFFFFFF);
    p.coinLight = Color::Hex(0xFFE684);
    p.coinMid = Color::Hex(0xFFC233);
    p.coinDark = Color::Hex(0xD58E10);
    p.ring = Color::Hex(0x6370B8);
    p.revive = Color::Hex(0xAD2C86);
    p.reviveText = Color::Hex(0xFFFFFF);
    p.countdownFace = Color::Hex(0xFFFFFF);
    p.countdownFaceLow = Color::Hex(0xFFE39A);
    p.countdownRim = Color::Hex(0xFF9F1C);
    p.countdownOutline = Color::Hex(0x0A1029);
    p.comboText = Color::Hex(0xFFF7D6);
    p.comboOutline = Color::Hex(0x0A1029);
    p.blastOuter = Color::Hex(0xFF8A2A);
    p.emojiLight = Color::Hex(0xFFE36E);
    p.emojiDark = Color::Hex(0xEE9A2A);
    p.emojiInk = Color::Hex(0x3A2418);
    p.emojiTear = Color::Hex(0x6CC8FF);
    p.logoText = Color::Hex(0xFFFFFF);
    p.logoOutline = Color::Hex(0x0A1029);
    FillNumberColors(p);
    return p;
}

}  // namespace

float ContrastRatio(Color a, Color b) {
    float la = Luminance(a);
    float lb = Luminance(b);
    // Putting the lighter colour on top makes the argument order irrelevant and the result at
    // least 1.
    if (la < lb) std::swap(la, lb);
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    return (la + 0.05f) / (lb + 0.05f);
}

Color SkinPalette::TileColor(int number) const {
    // Anything above 10 counts as the bomb too, so the clamp below matters only for zero and
    // negatives, which become number 1.
    if (number >= kBombNumber) return bombTile;
    return tiles[std::clamp(number, 1, kTileNumberCount) - 1];
}

Color SkinPalette::NumberColor(int number) const {
    // The bomb has no entry in the digit table, so it takes the light colour without a contrast
    // check.
    if (number >= kBombNumber) return numberLight;
    return tileNumbers[std::clamp(number, 1, kTileNumberCount) - 1];
}

const SkinPalette& Skin(int index) {
    // Built once and kept until the program ends, so sprite recipes can hold a pointer to a
    // palette and paint later. The order fixes the indices.
    static const std::array<SkinPalette, kSkinCount> skins = {MakeDay(), MakeNight()};
    if (index < 0 || index >= kSkinCount) index = 0;
    return skins[index];
}

Color Mix(Color a, Color b, float t) {
    // `t` is not clamped; values outside 0..1 overshoot the two colours.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// By day, blue goes from 1.0 towards 0.478 by 12%, to about 0.94: a faintly golden white.
Color SkinPalette::PrizeCardFace() const { return Mix(panel, coinLight, 0.12f); }

}  // namespace content
