// Builds the game's whole sprite sheet in code, at the resolution of the window it will be
// shown in, so the art is sharp on every screen without shipping image files.
//
// World sprites ("tile_3", "coin", ...) are measured in world units; UI sprites (names starting
// with "ui_") in reference pixels of the 1080x1920 layout. For every region,
// w / pixelsPerUnit is the sprite's size in those units.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "content/art/SkinPalette.h"
#include "engine/Atlas.h"

namespace content {

struct ArtScale {
    float worldPixelsPerUnit;  // screen pixels per world unit for this window (e.g. 960 px tall / 10.8 units ≈ 89)
    float uiPixelsPerRef;      // screen pixels per reference pixel of the 1080x1920 UI (e.g. 960/1920 = 0.5)
};

// Sizes the sprites have at scale 1, in their own units. The tile faces are drawn at half scale
// on the board, so a face there is 0.70 across the flats in cells 0.741 apart.
namespace art_size {
constexpr float kTileAcrossFlats = 1.40f;
constexpr float kTileAcrossCorners = 1.6165808f;  // 2 / sqrt(3) * 1.40
constexpr float kConnectorWidth = 0.22f;
constexpr float kConnectorHeight = 0.16f;
constexpr float kCoinDiameter = 0.5f;
constexpr float kRotateRingDiameter = 2.6f;
constexpr float kBlastDiameter = 1.6f;  // flash and shock ring; the animation scales them up from here
constexpr float kSparkDiameter = 0.3f;
constexpr float kHammerTargetDiameter = 0.9f;  // around a tile on the board, 0.70 across its flats
constexpr float kPlayButtonWidth = 520.0f, kPlayButtonHeight = 180.0f;
constexpr float kRoundButton = 150.0f;
constexpr float kPanelWidth = 900.0f, kPanelHeight = 1000.0f;
constexpr float kPillWidth = 300.0f, kPillHeight = 100.0f;
constexpr float kIcon = 110.0f;
constexpr float kLogoWidth = 800.0f, kLogoHeight = 300.0f;
constexpr float kWideButtonWidth = 520.0f, kWideButtonHeight = 180.0f;
constexpr float kReviveButtonWidth = 560.0f, kReviveButtonHeight = 200.0f;
constexpr float kVideoButtonWidth = 420.0f, kVideoButtonHeight = 150.0f;
constexpr float kCountdownDigitWidth = 220.0f, kCountdownDigitHeight = 280.0f;
constexpr int kCountdownDigits = 6;  // "ui_digit_0" .. "ui_digit_5"
constexpr float kUnhappyFace = 240.0f;
constexpr float kPrize = 300.0f;  // the daily bonus and open surprise box pictures
constexpr float kGiftBox = 140.0f;
constexpr float kHandWidth = 160.0f, kHandHeight = 200.0f;  // the tutorial's hand
constexpr float kPrizeCardWidth = 200.0f, kPrizeCardHeight = 260.0f;
constexpr float kRibbonWidth = 820.0f, kRibbonHeight = 170.0f;
constexpr float kBadge = 64.0f;
constexpr float kCardWidth = 960.0f, kCardHeight = 1240.0f;
constexpr float kNoticeWidth = 940.0f, kNoticeHeight = 150.0f;  // room for two lines of a message
// A panel's or card's face lies this far inside its sprite on the left, right and top, and this
// plus twice the drop at the bottom: the room its soft shadow takes.
constexpr float kPanelShadowSpread = 26.0f, kPanelShadowDrop = 10.0f;
}  // namespace art_size

// Sheet layout limits. The height cap keeps the sheet a texture every phone GPU accepts.
constexpr int kAtlasMaxWidth = 2048;
constexpr int kAtlasMaxHeight = 4096;
constexpr int kAtlasPadding = 2;

// Scales that are not positive are treated as 1 pixel per unit. Each region's pixelsPerUnit is
// the scale's factor for its kind (world or UI); only when the sheet would not fit in
// kAtlasMaxWidth x kAtlasMaxHeight is everything drawn at a proportionally lower resolution,
// and the regions say so.
//
// A skin's sheet at one scale, laid out but not painted yet: laying out costs microseconds and
// painting tens of milliseconds, so a sheet kept from an earlier run is held to the layout
// before anything is painted.
class ArtSheetPlan {
public:
    ArtSheetPlan(const SkinPalette& skin, const ArtScale& scale);
    ~ArtSheetPlan();
    ArtSheetPlan(const ArtSheetPlan&) = delete;
    ArtSheetPlan& operator=(const ArtSheetPlan&) = delete;

    int Width() const;
    int Height() const;
    const std::map<std::string, engine::AtlasRegion>& Regions() const { return regions_; }

    // Premultiplied, in Atlas::premultiplied: what the CPU backend draws from, as cairo paints it.
    engine::Atlas Paint() const;
    // Straight alpha in Atlas::rgba, each transparent texel beside a visible one given its
    // colour: for a picture file, or a texture a GPU filters.
    engine::Atlas PaintStraight() const;

private:
    struct Layout;
    std::unique_ptr<Layout> layout_;
    std::map<std::string, engine::AtlasRegion> regions_;
};

// The same, straight (ArtSheetPlan::PaintStraight) and premultiplied (ArtSheetPlan::Paint).
engine::Atlas BuildArtAtlas(const SkinPalette& skin, const ArtScale& scale);
engine::Atlas BuildArtSheet(const SkinPalette& skin, const ArtScale& scale);

// Whether a sprite belongs on the first page of a sheet split for a slow network: the sprites
// the screens a start can show are drawn with (home, the day's bonus over it), so that the first
// frame needs that page alone and the rest may come behind it.
bool OnFirstPage(const std::string& sprite);

// Debug aid: writes the sheet as a PNG. False when it cannot be written.
bool WriteAtlasPng(const engine::Atlas& atlas, const std::string& path);

}  // namespace content
