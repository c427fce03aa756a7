// The colours of one look of the game. The art builder paints every sprite from one of these,
// and the skin the elements take (content/SkinAssets) is made from the same values, for what
// the engine colours itself (clear colour, texts, tints).
#pragma once

#include <array>
#include <string_view>

#include "engine/Math.h"

namespace content {

constexpr int kSkinCount = 2;
constexpr int kTileNumberCount = 9;  // numbers 1..9; 10 is the bomb
constexpr int kBombNumber = 10;

struct SkinPalette {
    std::string_view name;

    engine::Color background;       // camera clear colour behind everything
    engine::Color boardBackground;  // an empty cell
    engine::Color boardCellShade;   // the recessed top edge of an empty cell

    std::array<engine::Color, kTileNumberCount> tiles;        // index 0 is number 1
    std::array<engine::Color, kTileNumberCount> tileNumbers;  // readable digit colour on each tile
    engine::Color numberLight;  // the two digit colours the choice is made between
    engine::Color numberDark;
    float landingShadowAlpha = 0.42f;  // fill opacity of a landing preview; dark backgrounds need more

    engine::Color bombTile;   // the hex behind the bomb; also the bomb's glow and connector
    engine::Color bombBody;
    engine::Color bombFuse;
    engine::Color bombSpark;

    engine::Color accent;          // the big play button
    engine::Color accentText;      // text drawn on it
    engine::Color gameplayButton;  // round buttons during play
    engine::Color gameplayText;    // score, labels and icons over the background
    engine::Color panel;           // popup panel body
    engine::Color panelText;
    engine::Color pill;            // counter pills (coins, best score)
    engine::Color pillText;
    engine::Color shadow;          // drop shadows under panels and the logo
    engine::Color gameOverVeil;    // laid over the board behind the game-over card
    engine::Color veilText;        // what reads on that veil

    engine::Color coinLight;
    engine::Color coinMid;
    engine::Color coinDark;

    engine::Color ring;  // the platform under the waiting piece

    // Every offer that plays a video for a reward (revive, extra coins) wears this colour, so
    // the player learns it; it must never be mistaken for the accent's free actions.
    engine::Color revive;
    engine::Color reviveText;

    // The big revive countdown numerals, shown over a dimmed game-over screen: a light face,
    // a warm rim and a dark outline, so they read over light and dark alike.
    engine::Color countdownFace;     // top of the face
    engine::Color countdownFaceLow;  // bottom of the face
    engine::Color countdownRim;
    engine::Color countdownOutline;

    // The rising combo text flies over tiles of every colour: a warm face inside a dark
    // outline reads over all of them.
    engine::Color comboText;
    engine::Color comboOutline;

    // A bomb's burst: the white-hot core fades through bombSpark to this at the rim.
    engine::Color blastOuter;

    // The "no connection" face.
    engine::Color emojiLight;
    engine::Color emojiDark;
    engine::Color emojiInk;  // eyes, brows and mouth
    engine::Color emojiTear;

    engine::Color logoText;
    engine::Color logoOutline;

    // Number 1..9 gives the tile colour, 10 the bomb's; anything else is clamped into range.
    engine::Color TileColor(int number) const;
    engine::Color NumberColor(int number) const;
    // The face of the surprise box's prize card, painted and named for its text's contrast.
    engine::Color PrizeCardFace() const;
};

// 0 is the bright day skin, 1 the night skin. Out-of-range indices fall back to 0 so a stale
// saved preference can never crash the game.
const SkinPalette& Skin(int index);

// `a` moved towards `b` by `t` (0: a, 1: b), every channel alpha included.
engine::Color Mix(engine::Color a, engine::Color b, float t);

// WCAG contrast ratio (1..21) between two opaque colours.
float ContrastRatio(engine::Color a, engine::Color b);

}  // namespace content
