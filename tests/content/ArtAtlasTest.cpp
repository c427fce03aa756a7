// The generated sprite sheet: layout, sizes, pixel format and what the art must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/art/ArtAtlas.h"
#include "content/art/SkinPalette.h"
#include "engine/PngWriter.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace {

using content::ArtScale;
using content::SkinPalette;
using engine::Atlas;
using engine::AtlasRegion;
using engine::Color;

constexpr ArtScale kSmall{89.0f, 0.5f};   // 540 x 960 window
constexpr ArtScale kPhone{178.0f, 1.0f};  // 1080 x 1920

struct Px {
    int r = 0, g = 0, b = 0, a = 0;
};

Px At(const Atlas& atlas, const AtlasRegion& region, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(region.y + y) * atlas.width + (region.x + x)) * 4;
    return {atlas.rgba[i], atlas.rgba[i + 1], atlas.rgba[i + 2], atlas.rgba[i + 3]};
}

Px Centre(const Atlas& atlas, const AtlasRegion& r) { return At(atlas, r, r.w / 2, r.h / 2); }

// A texel as the renderer shows it under a tint: each channel times the tint's.
Px Tinted(Px p, Color tint) {
    auto times = [](int v, float t) {
        return static_cast<int>(std::lround(static_cast<float>(v) * std::clamp(t, 0.0f, 1.0f)));
    };
    return {times(p.r, tint.r), times(p.g, tint.g), times(p.b, tint.b), p.a};
}

// `over` drawn on an opaque `under`, with straight alpha.
Px Over(Px under, Px over) {
    const float a = static_cast<float>(over.a) / 255.0f;
    auto mix = [a](int u, int o) {
        return static_cast<int>(std::lround(static_cast<float>(u) + static_cast<float>(o - u) * a));
    };
    return {mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b), 255};
}

int Byte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

int ColourDistance(Px p, Color c) { return std::abs(p.r - Byte(c.r)) + std::abs(p.g - Byte(c.g)) + std::abs(p.b - Byte(c.b)); }

float Luma(Px p) { return 0.2126f * static_cast<float>(p.r) + 0.7152f * static_cast<float>(p.g) + 0.0722f * static_cast<float>(p.b); }

const AtlasRegion& Region(const Atlas& atlas, const std::string& name) {
    const AtlasRegion* r = atlas.Find(name);
    if (r == nullptr) {
        ADD_FAILURE() << "missing region " << name;
        static const AtlasRegion none;
        return none;
    }
    return *r;
}

// Natural sizes in world units (world sprites) or reference pixels (names starting "ui_").
struct Expected {
    std::string name;
    float width;
    float height;
};

std::vector<Expected> RequiredRegions() {
    const float tw = 2.0f / std::sqrt(3.0f) * 1.40f, th = 1.40f;
    std::vector<Expected> out;
    for (int n = 1; n <= 9; ++n) {
        out.push_back({"tile_" + std::to_string(n), tw, th});
        out.push_back({"shadow_" + std::to_string(n), tw, th});
    }
    for (int n = 1; n <= 10; ++n) out.push_back({"connector_" + std::to_string(n), 0.22f, 0.16f});
    out.push_back({"hex_flat", tw, th});
    out.push_back({"hex_glow", tw, th});
    out.push_back({"tile_bomb", tw, th});
    out.push_back({"cell_empty", tw, th});
    out.push_back({"coin", 0.5f, 0.5f});
    out.push_back({"rotate_disc", 2.6f, 2.6f});
    out.push_back({"rotate_ring", 2.6f, 2.6f});
    out.push_back({"replace_ring", 1.6f, 1.6f});
    out.push_back({"ui_button_play", 520, 180});
    out.push_back({"ui_button_round", 150, 150});
    out.push_back({"ui_panel", 900, 1000});
    out.push_back({"ui_pill", 300, 100});
    out.push_back({"ui_logo", 800, 300});
    for (const char* icon : {"play", "pause", "settings", "home", "replay", "hammer", "trash", "undo", "video", "skin",
                             "close", "star", "share", "leaderboard", "sound", "music", "gift", "coin", "sound_off",
                             "music_off", "plus", "rate", "no_wifi"}) {
        out.push_back({std::string("ui_icon_") + icon, 110, 110});
    }
    out.push_back({"blast_flash", 1.6f, 1.6f});
    out.push_back({"blast_ring", 1.6f, 1.6f});
    out.push_back({"spark", 0.3f, 0.3f});
    for (int d = 0; d <= 5; ++d) out.push_back({"ui_digit_" + std::to_string(d), 220, 280});
    out.push_back({"ui_button_wide", 520, 180});
    out.push_back({"ui_button_revive", 560, 200});
    out.push_back({"ui_button_video_small", 420, 150});
    out.push_back({"ui_unhappy", 240, 240});
    out.push_back({"ui_bonus_coins", 300, 300});
    out.push_back({"ui_bonus_undo", 300, 300});
    out.push_back({"ui_ribbon", 820, 170});
    out.push_back({"ui_badge", 64, 64});
    out.push_back({"ui_card", 960, 1240});
    out.push_back({"ui_notice", 940, 150});
    return out;
}

bool IsUi(const std::string& name) { return name.rfind("ui_", 0) == 0; }

// Sheets are built once per skin and scale; building is the slow part of these tests.
class ArtAtlasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (int s = 0; s < content::kSkinCount; ++s) {
            small_[s] = content::BuildArtAtlas(content::Skin(s), kSmall);
            phone_[s] = content::BuildArtAtlas(content::Skin(s), kPhone);
        }
    }
    static const Atlas& Small(int skin) { return small_[skin]; }
    static const Atlas& Phone(int skin) { return phone_[skin]; }

    static std::array<Atlas, content::kSkinCount> small_;
    static std::array<Atlas, content::kSkinCount> phone_;
};

std::array<Atlas, content::kSkinCount> ArtAtlasTest::small_;
std::array<Atlas, content::kSkinCount> ArtAtlasTest::phone_;

// --- layout --------------------------------------------------------------------------------

TEST_F(ArtAtlasTest, EveryRequiredRegionExistsInsideTheSheet) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        for (const Atlas* atlas : {&Small(s), &Phone(s)}) {
            ASSERT_GT(atlas->width, 0);
            ASSERT_LE(atlas->width, content::kAtlasMaxWidth);
            ASSERT_EQ(atlas->rgba.size(), static_cast<std::size_t>(atlas->width) * atlas->height * 4);
            for (const Expected& e : RequiredRegions()) {
                SCOPED_TRACE("skin " + std::to_string(s) + " " + e.name);
                const AtlasRegion* r = atlas->Find(e.name);
                ASSERT_NE(r, nullptr);
                EXPECT_GE(r->x, 0);
                EXPECT_GE(r->y, 0);
                EXPECT_GE(r->w, 1);
                EXPECT_GE(r->h, 1);
                EXPECT_LE(r->x + r->w, atlas->width);
                EXPECT_LE(r->y + r->h, atlas->height);
                EXPECT_FLOAT_EQ(r->pivotX, 0.5f);
                EXPECT_FLOAT_EQ(r->pivotY, 0.5f);
            }
        }
    }
}

// Linear filtering samples one texel beyond a sprite, and the edge colour bleed writes there:
// neighbours must keep the padding between them.
TEST_F(ArtAtlasTest, RegionsNeverOverlapAndKeepThePaddingApart) {
    for (const Atlas* atlas : {&Small(0), &Phone(1)}) {
        std::vector<const AtlasRegion*> all;
        for (const auto& [name, r] : atlas->regions) all.push_back(&r);
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                const AtlasRegion& a = *all[i];
                const AtlasRegion& b = *all[j];
                const bool apart = a.x + a.w + content::kAtlasPadding <= b.x || b.x + b.w + content::kAtlasPadding <= a.x ||
                                   a.y + a.h + content::kAtlasPadding <= b.y || b.y + b.h + content::kAtlasPadding <= a.y;
                EXPECT_TRUE(apart) << "regions at (" << a.x << "," << a.y << ") and (" << b.x << "," << b.y << ")";
            }
        }
        for (const auto& [name, r] : atlas->regions) {
            EXPECT_GE(r.x, content::kAtlasPadding) << name;
            EXPECT_GE(r.y, content::kAtlasPadding) << name;
        }
    }
}

TEST_F(ArtAtlasTest, RegionSizesMatchNaturalSizesAtTheGivenScale) {
    for (const auto& [scale, atlas] : {std::pair{kSmall, &Small(0)}, {kPhone, &Phone(1)}}) {
        for (const Expected& e : RequiredRegions()) {
            SCOPED_TRACE(e.name + " at " + std::to_string(scale.worldPixelsPerUnit));
            const AtlasRegion& r = Region(*atlas, e.name);
            const float factor = IsUi(e.name) ? scale.uiPixelsPerRef : scale.worldPixelsPerUnit;
            EXPECT_FLOAT_EQ(r.pixelsPerUnit, factor);
            EXPECT_EQ(r.w, std::max(1, static_cast<int>(std::ceil(e.width * factor - 1e-3f))));
            EXPECT_EQ(r.h, std::max(1, static_cast<int>(std::ceil(e.height * factor - 1e-3f))));
            // What the renderer derives: the size on screen in the sprite's own units.
            EXPECT_NEAR(static_cast<float>(r.w) / r.pixelsPerUnit, e.width, 1.0f / factor);
            EXPECT_NEAR(static_cast<float>(r.h) / r.pixelsPerUnit, e.height, 1.0f / factor);
        }
    }
}

TEST(ArtAtlasScaleTest, TinyAndInvalidScalesStillGiveUsableRegions) {
    struct Case {
        ArtScale scale;
        float expectedWorld;
        float expectedUi;
    };
    for (const Case& c : {Case{{1.0f, 0.001f}, 1.0f, 0.001f}, Case{{0.0f, -2.0f}, 1.0f, 1.0f}}) {
        const Atlas atlas = content::BuildArtAtlas(content::Skin(0), c.scale);
        for (const Expected& e : RequiredRegions()) {
            const AtlasRegion& r = Region(atlas, e.name);
            EXPECT_GE(r.w, 1) << e.name;
            EXPECT_GE(r.h, 1) << e.name;
            EXPECT_LE(r.x + r.w, atlas.width) << e.name;
            EXPECT_FLOAT_EQ(r.pixelsPerUnit, IsUi(e.name) ? c.expectedUi : c.expectedWorld) << e.name;
        }
    }
}

// A huge screen must not produce a sheet taller than a texture may be; the sprites keep their
// on-screen size and only their resolution drops, and no further than it must: the sheet is
// left nearly as tall as a texture may be.
TEST(ArtAtlasScaleTest, OversizedScaleShrinksTheSheetButKeepsNaturalSizes) {
    // A 1440 x 2560 phone, and a screen far beyond any phone.
    for (const ArtScale huge : {ArtScale{237.0f, 1.3333f}, ArtScale{420.0f, 2.4f}}) {
        SCOPED_TRACE(huge.worldPixelsPerUnit);
        const Atlas atlas = content::BuildArtAtlas(content::Skin(1), huge);
        EXPECT_LE(atlas.width, content::kAtlasMaxWidth);
        EXPECT_LE(atlas.height, content::kAtlasMaxHeight);
        EXPECT_GE(atlas.height, content::kAtlasMaxHeight * 9 / 10);
        const AtlasRegion& tile = Region(atlas, "tile_5");
        const AtlasRegion& panel = Region(atlas, "ui_panel");
        EXPECT_LT(tile.pixelsPerUnit, huge.worldPixelsPerUnit);
        EXPECT_GT(tile.pixelsPerUnit, huge.worldPixelsPerUnit * 0.3f);
        EXPECT_NEAR(static_cast<float>(tile.w) / tile.pixelsPerUnit, 1.6166f, 2.0f / tile.pixelsPerUnit);
        EXPECT_NEAR(static_cast<float>(panel.h) / panel.pixelsPerUnit, 1000.0f, 2.0f / panel.pixelsPerUnit);
        // Both kinds shrink together, so world and UI art stay equally sharp.
        EXPECT_NEAR(tile.pixelsPerUnit / huge.worldPixelsPerUnit, panel.pixelsPerUnit / huge.uiPixelsPerRef, 1e-4f);
    }
}

// The sprites are painted on several threads; a race would show up as a difference.
TEST_F(ArtAtlasTest, BuildingTwiceGivesTheSamePixels) {
    const Atlas again = content::BuildArtAtlas(content::Skin(0), kSmall);
    ASSERT_EQ(again.width, Small(0).width);
    ASSERT_EQ(again.height, Small(0).height);
    EXPECT_TRUE(again.rgba == Small(0).rgba);
}

// --- pixel format ---------------------------------------------------------------------------

// A premultiplied sheet would darken a 40 %-alpha shadow to 40 % of its colour.
TEST_F(ArtAtlasTest, SemiTransparentPixelsKeepTheirStraightColour) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinPalette& skin = content::Skin(s);
        for (int n = 1; n <= 9; ++n) {
            SCOPED_TRACE("skin " + std::to_string(s) + " shadow_" + std::to_string(n));
            const Px p = Centre(Phone(s), Region(Phone(s), "shadow_" + std::to_string(n)));
            EXPECT_NEAR(p.a, Byte(skin.landingShadowAlpha), 2);
            EXPECT_GE(skin.landingShadowAlpha, 0.35f);
            EXPECT_LE(skin.landingShadowAlpha, 0.5f);
            EXPECT_LE(ColourDistance(p, skin.TileColor(n)), 9);
        }
    }
}

TEST_F(ArtAtlasTest, WhiteIconsStayWhiteDownToTheirFaintestEdgePixels) {
    for (const Expected& e : RequiredRegions()) {
        if (e.name.rfind("ui_icon_", 0) != 0 || e.name == "ui_icon_coin") continue;
        SCOPED_TRACE(e.name);
        const Atlas& atlas = Small(1);
        const AtlasRegion& r = Region(atlas, e.name);
        int visible = 0;
        for (int y = 0; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) {
                const Px p = At(atlas, r, x, y);
                if (p.a == 0) continue;
                ++visible;
                ASSERT_GE(std::min({p.r, p.g, p.b}), 250) << "at " << x << "," << y << " alpha " << p.a;
            }
        }
        const double coverage = static_cast<double>(visible) / (r.w * r.h);
        EXPECT_GT(coverage, 0.12);  // a glyph, not a dot
        EXPECT_LT(coverage, 0.75);  // a glyph, not a block
        EXPECT_EQ(At(atlas, r, 0, 0).a, 0);
    }
}

// Straight alpha plus linear filtering mixes in the colour of transparent neighbours, so those
// must carry the sprite's edge colour rather than black.
TEST_F(ArtAtlasTest, TransparentTexelsBesideASpriteCarryItsEdgeColour) {
    const Atlas& atlas = Phone(0);
    for (const char* name : {"tile_3", "ui_icon_star", "coin"}) {
        SCOPED_TRACE(name);
        const AtlasRegion& r = Region(atlas, name);
        const int y = r.h / 2;
        int first = 0;
        while (first < r.w && At(atlas, r, first, y).a == 0) ++first;
        ASSERT_GT(first, 0);
        ASSERT_LT(first, r.w);
        const Px edge = At(atlas, r, first, y);
        const Px outside = At(atlas, r, first - 1, y);
        EXPECT_EQ(outside.a, 0);
        EXPECT_LT(std::abs(outside.r - edge.r) + std::abs(outside.g - edge.g) + std::abs(outside.b - edge.b), 90);
        EXPECT_GT(outside.r + outside.g + outside.b, 120);  // not the black of an empty texel
    }
}

// --- what the art shows ----------------------------------------------------------------------

TEST_F(ArtAtlasTest, HexSpritesAreSolidInTheMiddleAndEmptyInTheBoxCorners) {
    std::vector<std::string> hexes = {"tile_bomb", "cell_empty", "hex_flat"};
    for (int n = 1; n <= 9; ++n) hexes.push_back("tile_" + std::to_string(n));
    for (int s = 0; s < content::kSkinCount; ++s) {
        for (const Atlas* atlas : {&Small(s), &Phone(s)}) {
            for (const std::string& name : hexes) {
                SCOPED_TRACE(name);
                const AtlasRegion& r = Region(*atlas, name);
                EXPECT_EQ(Centre(*atlas, r).a, 255);
                for (auto [x, y] : {std::pair{0, 0}, {r.w - 1, 0}, {0, r.h - 1}, {r.w - 1, r.h - 1}}) {
                    EXPECT_EQ(At(*atlas, r, x, y).a, 0) << "corner " << x << "," << y;
                }
                // Flat top and bottom: the middle of the top row is covered, unlike a circle's.
                EXPECT_GT(At(*atlas, r, r.w / 2, 2).a, 128);
                EXPECT_GT(At(*atlas, r, r.w / 2, r.h - 3).a, 128);
            }
        }
    }
}

struct Ink {
    int count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    std::vector<bool> mask;
};

// The pixels of a region for which `wanted` holds, with their bounding box.
template <typename Pred>
Ink InkWhere(const Atlas& atlas, const AtlasRegion& r, Pred wanted) {
    Ink ink;
    ink.mask.assign(static_cast<std::size_t>(r.w) * r.h, false);
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x) {
            if (!wanted(At(atlas, r, x, y))) continue;
            ink.mask[static_cast<std::size_t>(y) * r.w + x] = true;
            ++ink.count;
            ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

// Pixels of a tile painted in its digit colour.
Ink DigitInk(const Atlas& atlas, const AtlasRegion& r, Color digit) {
    return InkWhere(atlas, r, [&](Px p) { return p.a >= 250 && ColourDistance(p, digit) <= 45; });
}

// How much two same-sized masks cover the same pixels (intersection over union).
double Overlap(const Ink& a, const Ink& b) {
    int both = 0, either = 0;
    for (std::size_t k = 0; k < a.mask.size() && k < b.mask.size(); ++k) {
        both += a.mask[k] && b.mask[k];
        either += a.mask[k] || b.mask[k];
    }
    return either == 0 ? 1.0 : static_cast<double>(both) / either;
}

TEST_F(ArtAtlasTest, EveryTileShowsABigDigitCentredOnItsFace) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinPalette& skin = content::Skin(s);
        const Atlas& atlas = Phone(s);
        for (int n = 1; n <= 9; ++n) {
            SCOPED_TRACE("skin " + std::to_string(s) + " tile_" + std::to_string(n));
            const AtlasRegion& r = Region(atlas, "tile_" + std::to_string(n));
            const Ink ink = DigitInk(atlas, r, skin.NumberColor(n));
            ASSERT_GT(ink.count, r.w * r.h / 40) << "no digit drawn: did the font fail to load?";
            const double inkHeight = ink.maxY - ink.minY + 1;
            EXPECT_GT(inkHeight, 0.38 * r.h);
            EXPECT_LT(inkHeight, 0.62 * r.h);
            // The face sits a little above the sprite's middle, on top of its thicker bottom edge.
            const double midX = (ink.minX + ink.maxX) * 0.5, midY = (ink.minY + ink.maxY) * 0.5;
            EXPECT_NEAR(midX, r.w * 0.5, r.w * 0.03);
            EXPECT_NEAR(midY, r.h * 0.47, r.h * 0.03);
        }
    }
}

TEST_F(ArtAtlasTest, NumberTilesDifferInColourAndInTheShapeOfTheirDigit) {
    const Atlas& atlas = Phone(0);
    const SkinPalette& skin = content::Skin(0);
    std::vector<Ink> inks;
    std::vector<Px> faces;
    for (int n = 1; n <= 9; ++n) {
        const AtlasRegion& r = Region(atlas, "tile_" + std::to_string(n));
        inks.push_back(DigitInk(atlas, r, skin.NumberColor(n)));
        faces.push_back(At(atlas, r, r.w / 5, r.h / 2));  // left of the digit
    }
    for (int i = 0; i < 9; ++i) {
        for (int j = i + 1; j < 9; ++j) {
            SCOPED_TRACE(std::to_string(i + 1) + " vs " + std::to_string(j + 1));
            int both = 0, either = 0;
            for (std::size_t k = 0; k < inks[i].mask.size(); ++k) {
                both += inks[i].mask[k] && inks[j].mask[k];
                either += inks[i].mask[k] || inks[j].mask[k];
            }
            EXPECT_LT(static_cast<double>(both) / either, 0.8);  // "6" and "9" too
            const Px a = faces[i], b = faces[j];
            EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 40);
        }
    }
}

// A tile's colour visual is the flat face tinted with the tile's colour under the white glow.
TEST_F(ArtAtlasTest, GlowsAreLighterThanTheirTileAndCarryNoDigit) {
    const Atlas& atlas = Phone(1);
    const SkinPalette& skin = content::Skin(1);
    const AtlasRegion& flat = Region(atlas, "hex_flat");
    const AtlasRegion& glow = Region(atlas, "hex_glow");
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("colour visual " + std::to_string(n));
        auto shown = [&](int x, int y) {
            return Over(Tinted(At(atlas, flat, x, y), skin.TileColor(n)), At(atlas, glow, x, y));
        };
        const AtlasRegion& tile = Region(atlas, n == 10 ? "tile_bomb" : "tile_" + std::to_string(n));
        auto gapToWhite = [](Px p) { return 3 * 255 - p.r - p.g - p.b; };
        const int glowGap = gapToWhite(shown(glow.w / 5, glow.h / 2));
        const int tileGap = gapToWhite(At(atlas, tile, tile.w / 5, tile.h / 2));
        EXPECT_LT(glowGap, tileGap * 7 / 10);
        // A digit would cut sharp edges across the middle row; a glow only shades smoothly.
        int worst = 0;
        for (int x = glow.w / 5; x < glow.w * 4 / 5; ++x) {
            const Px p = shown(x, glow.h / 2), q = shown(x + 1, glow.h / 2);
            worst = std::max(worst, std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b));
        }
        EXPECT_LT(worst, 12);
    }
    // The pieces are the same in every skin: the tint carries the colour.
    for (const char* name : {"hex_flat", "hex_glow"}) {
        EXPECT_EQ(Centre(Phone(0), Region(Phone(0), name)).r, Centre(atlas, Region(atlas, name)).r) << name;
    }
}

TEST_F(ArtAtlasTest, SmallBoardPiecesShowTheirOwnColours) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinPalette& skin = content::Skin(s);
        const Atlas& atlas = Phone(s);
        SCOPED_TRACE("skin " + std::to_string(s));
        for (int n = 1; n <= 10; ++n) {
            // A connector is a darker joint of its tile's colour.
            const Px joint = Centre(atlas, Region(atlas, "connector_" + std::to_string(n)));
            EXPECT_EQ(joint.a, 255);
            const Color c = skin.TileColor(n);
            const Px tileColour{Byte(c.r), Byte(c.g), Byte(c.b), 255};
            EXPECT_LT(Luma(joint), Luma(tileColour)) << n;
            EXPECT_LT(ColourDistance(joint, c), 260) << n;
        }
        // The empty cell is tinted with the board's colour.
        EXPECT_LE(ColourDistance(Tinted(Centre(atlas, Region(atlas, "cell_empty")), skin.boardBackground),
                                 skin.boardBackground),
                  6);
        const Px coin = Centre(atlas, Region(atlas, "coin"));
        EXPECT_GT(coin.r - coin.b, 60);  // gold, not grey
        EXPECT_GT(coin.g - coin.b, 30);
        const Px bombCentre = Centre(atlas, Region(atlas, "tile_bomb"));
        EXPECT_LT(Luma(bombCentre), 60.0f);  // the bomb's dark body
        // The ring stays in the background: even its strongest pixel, seen over the screen's
        // background, is a low-contrast shape.
        const AtlasRegion& ring = Region(atlas, "rotate_ring");
        float worstContrast = 1.0f;
        for (int y = 0; y < ring.h; y += 2) {
            for (int x = 0; x < ring.w; x += 2) {
                const Px p = At(atlas, ring, x, y);
                const float a = static_cast<float>(p.a) / 255.0f;
                const Color bg = skin.background;
                const Color seen{bg.r + (static_cast<float>(p.r) / 255.0f - bg.r) * a,
                                 bg.g + (static_cast<float>(p.g) / 255.0f - bg.g) * a,
                                 bg.b + (static_cast<float>(p.b) / 255.0f - bg.b) * a};
                worstContrast = std::max(worstContrast, content::ContrastRatio(seen, bg));
            }
        }
        EXPECT_GT(worstContrast, 1.15f);  // but still there
        EXPECT_LT(worstContrast, 2.5f);
        // The disc under it, in the board's colour, is quieter still.
        const AtlasRegion& disc = Region(atlas, "rotate_disc");
        const Px bg{Byte(skin.background.r), Byte(skin.background.g), Byte(skin.background.b), 255};
        const Px rim = Over(bg, Tinted(At(atlas, disc, disc.w / 2, disc.h / 20), skin.boardBackground));
        const float discContrast =
            content::ContrastRatio(Color{static_cast<float>(rim.r) / 255.0f, static_cast<float>(rim.g) / 255.0f,
                                         static_cast<float>(rim.b) / 255.0f},
                                   skin.background);
        EXPECT_GT(discContrast, 1.05f);
        EXPECT_LT(discContrast, worstContrast);
    }
}

TEST_F(ArtAtlasTest, PanelAndButtonsAreFilledWithTheSkinColours) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinPalette& skin = content::Skin(s);
        const Atlas& atlas = Phone(s);
        SCOPED_TRACE("skin " + std::to_string(s));
        for (const char* name : {"ui_panel", "ui_card"}) {
            SCOPED_TRACE(name);
            const AtlasRegion& panel = Region(atlas, name);
            EXPECT_LE(ColourDistance(Centre(atlas, panel), skin.panel), 6);
            EXPECT_EQ(Centre(atlas, panel).a, 255);
            // Soft shadow below the body: partly transparent, fading to nothing at the edge.
            const Px below = At(atlas, panel, panel.w / 2, panel.h - 14);
            EXPECT_GT(below.a, 0);
            EXPECT_LT(below.a, 200);
            EXPECT_EQ(At(atlas, panel, panel.w / 2, panel.h - 1).a, 0);
            // Rounded corners.
            EXPECT_EQ(At(atlas, panel, 20, 12).a, 0);
        }
        const AtlasRegion& play = Region(atlas, "ui_button_play");
        EXPECT_LE(ColourDistance(At(atlas, play, play.w * 2 / 3, play.h / 2), skin.accent), 60);
        EXPECT_EQ(At(atlas, play, 0, 0).a, 0);
        // The play triangle in the left cap.
        EXPECT_LE(ColourDistance(At(atlas, play, play.w * 96 / 520, play.h * 80 / 180), skin.accentText), 30);
    }
}

TEST_F(ArtAtlasTest, TheTwoSkinsLookDifferent) {
    // Board, panels and buttons change character between day and night.
    for (const char* name : {"cell_empty", "ui_panel", "ui_button_play", "ui_button_round", "ui_pill", "tile_bomb",
                             "ui_card", "ui_button_wide", "ui_ribbon"}) {
        SCOPED_TRACE(name);
        const AtlasRegion& a = Region(Phone(0), name);
        const AtlasRegion& b = Region(Phone(1), name);
        ASSERT_EQ(a.w, b.w);
        ASSERT_EQ(a.h, b.h);
        // Empty cells take the board's colour as a tint; everything else is painted in it.
        const bool tinted = std::string(name) == "cell_empty";
        const Color tint0 = tinted ? content::Skin(0).boardBackground : Color::white();
        const Color tint1 = tinted ? content::Skin(1).boardBackground : Color::white();
        int differing = 0, visible = 0;
        for (int y = 0; y < a.h; y += 2) {
            for (int x = 0; x < a.w; x += 2) {
                const Px p = Tinted(At(Phone(0), a, x, y), tint0), q = Tinted(At(Phone(1), b, x, y), tint1);
                if (p.a == 0 && q.a == 0) continue;
                ++visible;
                differing += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 40;
            }
        }
        EXPECT_GT(differing, visible / 2);
    }
    EXPECT_NE(content::Skin(0).background, content::Skin(1).background);
    EXPECT_NE(content::Skin(0).name, content::Skin(1).name);
    EXPECT_GT(Luma(Px{Byte(content::Skin(0).background.r), Byte(content::Skin(0).background.g),
                      Byte(content::Skin(0).background.b), 255}),
              200.0f);
    EXPECT_LT(Luma(Px{Byte(content::Skin(1).background.r), Byte(content::Skin(1).background.g),
                      Byte(content::Skin(1).background.b), 255}),
              50.0f);
}

// --- effects ---------------------------------------------------------------------------------

// Mean alpha of the pixels whose distance from the centre, as a fraction of half the width, is
// in [from, to).
double MeanAlphaInRing(const Atlas& atlas, const AtlasRegion& r, double from, double to) {
    const double half = r.w * 0.5;
    double sum = 0;
    int n = 0;
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x) {
            const double d = std::hypot(x + 0.5 - half, y + 0.5 - r.h * 0.5) / half;
            if (d < from || d >= to) continue;
            sum += At(atlas, r, x, y).a;
            ++n;
        }
    }
    return n == 0 ? 0.0 : sum / n;
}

// Animations scale these up and fade them; a hard rim or a filled box would show at once.
TEST_F(ArtAtlasTest, EffectSpritesFadeToNothingAtTheirEdges) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        for (const Atlas* atlas : {&Small(s), &Phone(s)}) {
            for (const char* name : {"blast_flash", "blast_ring", "spark"}) {
                SCOPED_TRACE(std::string(name) + " skin " + std::to_string(s));
                const AtlasRegion& r = Region(*atlas, name);
                for (auto [x, y] : {std::pair{0, 0}, {r.w - 1, 0}, {0, r.h - 1}, {r.w - 1, r.h - 1}}) {
                    EXPECT_EQ(At(*atlas, r, x, y).a, 0);
                }
                for (auto [x, y] : {std::pair{0, r.h / 2}, {r.w - 1, r.h / 2}, {r.w / 2, 0}, {r.w / 2, r.h - 1}}) {
                    EXPECT_LE(At(*atlas, r, x, y).a, 12) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(ArtAtlasTest, BlastFlashIsAWarmBurstAroundAWhiteHotCore) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        SCOPED_TRACE("skin " + std::to_string(s));
        const Atlas& atlas = Phone(s);
        const AtlasRegion& r = Region(atlas, "blast_flash");
        const Px core = Centre(atlas, r);
        EXPECT_GE(core.a, 240);
        EXPECT_GE(std::min({core.r, core.g, core.b}), 235);
        // Brightest in the middle, fading out on the way to the edge.
        const double inner = MeanAlphaInRing(atlas, r, 0.1, 0.2), middle = MeanAlphaInRing(atlas, r, 0.4, 0.5),
                     outer = MeanAlphaInRing(atlas, r, 0.8, 0.9);
        EXPECT_GT(inner, middle + 40);
        EXPECT_GT(middle, outer + 30);
        EXPECT_GT(outer, 2.0);  // the haze reaches out that far
        // Rays: round the burst, the strength comes and goes; and the colour is warm.
        const double cx = r.w * 0.5, cy = r.h * 0.5, radius = r.w * 0.5 * 0.62;
        int weakest = 255, strongest = 0;
        long warmth = 0;
        for (int i = 0; i < 360; ++i) {
            const double a = i * 3.14159265358979 / 180.0;
            const Px p = At(atlas, r, static_cast<int>(cx + std::cos(a) * radius), static_cast<int>(cy + std::sin(a) * radius));
            weakest = std::min(weakest, p.a), strongest = std::max(strongest, p.a);
            warmth += p.r - p.b;
        }
        EXPECT_GT(strongest, 2 * weakest + 40);
        EXPECT_GT(warmth / 360, 60);
    }
}

TEST_F(ArtAtlasTest, BlastRingIsAThinBrightBandAroundNothing) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        SCOPED_TRACE("skin " + std::to_string(s));
        const Atlas& atlas = Phone(s);
        const AtlasRegion& r = Region(atlas, "blast_ring");
        EXPECT_EQ(Centre(atlas, r).a, 0);
        EXPECT_LT(MeanAlphaInRing(atlas, r, 0.0, 0.55), 1.0);
        // The crest: somewhere near the rim, a ring of bright, nearly opaque pixels.
        double crest = 0;
        for (double d = 0.7; d < 1.0; d += 0.02) crest = std::max(crest, MeanAlphaInRing(atlas, r, d, d + 0.02));
        EXPECT_GT(crest, 200);
        const Px top = At(atlas, r, r.w / 2, static_cast<int>(r.h * 0.5 * (1.0 - 0.915)));
        EXPECT_GE(std::min({top.r, top.g, top.b}), 200);
        // Thin: most of the box stays see-through.
        int solid = 0;
        for (int y = 0; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) solid += At(atlas, r, x, y).a >= 128;
        }
        EXPECT_LT(static_cast<double>(solid) / (r.w * r.h), 0.2);
    }
}

TEST_F(ArtAtlasTest, SparkIsAFourPointedTwinkle) {
    for (const Atlas* atlas : {&Small(0), &Phone(1)}) {
        const AtlasRegion& r = Region(*atlas, "spark");
        const Px core = Centre(*atlas, r);
        EXPECT_GE(core.a, 250);
        EXPECT_GE(std::min({core.r, core.g, core.b}), 245);
        // Out along the axes the points are solid; at the same distance on the diagonals only
        // the glow remains.
        const double d = r.w * 0.5 * 0.6, c = r.w * 0.5;
        for (int k = 0; k < 4; ++k) {
            const double axis = k * 3.14159265358979 / 2.0, diagonal = axis + 3.14159265358979 / 4.0;
            const Px onAxis = At(*atlas, r, static_cast<int>(c + std::cos(axis) * d), static_cast<int>(c + std::sin(axis) * d));
            const Px between =
                At(*atlas, r, static_cast<int>(c + std::cos(diagonal) * d), static_cast<int>(c + std::sin(diagonal) * d));
            EXPECT_GT(onAxis.a, between.a + 80) << "point " << k;
        }
    }
}

// --- new glyphs and pictures -------------------------------------------------------------------

bool Opaque(Px p) { return p.a > 128; }

// The bar of a switched-off glyph runs from the top left to the bottom right, with a gap cut
// through the glyph on either side of it so it reads at a glance.
TEST_F(ArtAtlasTest, SwitchedOffIconsAreTheirGlyphCrossedOut) {
    const Atlas& atlas = Phone(0);
    struct Case {
        const char* off;
        const char* on;  // null when there is no switched-on glyph to compare with
    };
    for (const Case& c : {Case{"ui_icon_sound_off", "ui_icon_sound"}, Case{"ui_icon_music_off", "ui_icon_music"},
                          Case{"ui_icon_no_wifi", nullptr}}) {
        SCOPED_TRACE(c.off);
        const AtlasRegion& off = Region(atlas, c.off);
        int onBar = 0;
        for (int i = 0; i <= 20; ++i) {
            const int p = static_cast<int>(off.w * (0.25 + 0.5 * i / 20.0));
            onBar += Opaque(At(atlas, off, p, p));
        }
        EXPECT_GE(onBar, 20);
        if (c.on == nullptr) continue;
        const AtlasRegion& on = Region(atlas, c.on);
        ASSERT_EQ(on.w, off.w);
        int kept = 0, away = 0, cut = 0, gap = 0;
        for (int y = 0; y < on.h; ++y) {
            for (int x = 0; x < on.w; ++x) {
                if (!Opaque(At(atlas, on, x, y))) continue;
                const double fromBar = std::abs(x - y) / std::sqrt(2.0) / on.w;  // distance from the diagonal
                const bool visible = Opaque(At(atlas, off, x, y));
                if (fromBar > 0.2) ++away, kept += visible;
                if (fromBar > 0.075 && fromBar < 0.105) ++gap, cut += !visible;
            }
        }
        EXPECT_GT(kept, away * 95 / 100);  // the same glyph away from the bar
        ASSERT_GT(gap, 0);
        EXPECT_GT(cut, gap * 9 / 10);  // and cleared beside it
    }
}

TEST_F(ArtAtlasTest, NewIconsDoNotRepeatOldOnes) {
    const Atlas& atlas = Phone(1);
    auto glyph = [&](const char* name) { return InkWhere(atlas, Region(atlas, name), Opaque); };
    for (auto [a, b] : {std::pair{"ui_icon_rate", "ui_icon_star"}, {"ui_icon_plus", "ui_icon_close"},
                        {"ui_icon_no_wifi", "ui_icon_sound_off"}, {"ui_icon_rate", "ui_icon_gift"}}) {
        EXPECT_LT(Overlap(glyph(a), glyph(b)), 0.6) << a << " vs " << b;
    }
    // The heart and the plus are mirror-symmetric, as drawn.
    for (const char* name : {"ui_icon_rate", "ui_icon_plus"}) {
        const AtlasRegion& r = Region(atlas, name);
        const Ink ink = glyph(name);
        int mirrored = 0;
        for (int y = 0; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) {
                mirrored += ink.mask[y * r.w + x] && ink.mask[y * r.w + (r.w - 1 - x)];
            }
        }
        EXPECT_GT(mirrored, ink.count * 9 / 10) << name;
    }
}

// The engine tints the badge; a coloured badge would come out a different colour than asked.
TEST_F(ArtAtlasTest, BadgeIsANeutralDiscReadyForTinting) {
    for (const Atlas* atlas : {&Small(0), &Phone(1)}) {
        const AtlasRegion& r = Region(*atlas, "ui_badge");
        const Px centre = Centre(*atlas, r);
        EXPECT_EQ(centre.a, 255);
        EXPECT_GE(std::min({centre.r, centre.g, centre.b}), 250);
        int covered = 0;
        for (int y = 0; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) {
                const Px p = At(*atlas, r, x, y);
                covered += p.a > 128;
                // Below that the straight colour is rounding noise of a nearly clear texel.
                if (p.a < 64) continue;
                ASSERT_LE(std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}), 8) << x << "," << y;
            }
        }
        const double coverage = static_cast<double>(covered) / (r.w * r.h);
        EXPECT_GT(coverage, 0.6);  // a disc filling its box...
        EXPECT_LT(coverage, 0.8);   // ...but round
        EXPECT_EQ(At(*atlas, r, 0, 0).a, 0);
    }
}

// The engine writes a label over these; only the revive offers carry a glyph, in their left
// cap, and every video offer wears the revive colour.
TEST_F(ArtAtlasTest, LabelButtonsKeepTheirMiddleFreeForText) {
    struct Case {
        const char* name;
        bool video;
        double lip;  // reference pixels of bottom edge under the face
    };
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinPalette& skin = content::Skin(s);
        const Atlas& atlas = Phone(s);
        for (const Case& c : {Case{"ui_button_wide", false, 16}, Case{"ui_button_revive", true, 18},
                              Case{"ui_button_video_small", true, 13}}) {
            SCOPED_TRACE(std::string(c.name) + " skin " + std::to_string(s));
            const AtlasRegion& r = Region(atlas, c.name);
            const Color body = c.video ? skin.revive : skin.accent;
            const int face = r.h - static_cast<int>(c.lip);
            // The text area: right of any glyph, below the gloss, above the lip.
            const int fromX = c.video ? r.w * 2 / 5 : r.w / 8;
            for (int y = face * 46 / 100; y < face * 80 / 100; y += 3) {
                for (int x = fromX; x < r.w * 85 / 100; x += 3) {
                    ASSERT_LE(ColourDistance(At(atlas, r, x, y), body), 60) << x << "," << y;
                }
            }
            EXPECT_EQ(At(atlas, r, 0, 0).a, 0);
            if (!c.video) continue;
            // A white disc in the left cap, the camera on it in the button's colour.
            const int capX = face / 2, capY = face / 2;
            const Px rimOfDisc = At(atlas, r, capX, capY - face * 30 / 100);
            EXPECT_GE(std::min({rimOfDisc.r, rimOfDisc.g, rimOfDisc.b}), 235);
            const Px camera = At(atlas, r, capX - face * 10 / 100, capY);
            EXPECT_LE(ColourDistance(camera, body), 90);
        }
    }
}

TEST_F(ArtAtlasTest, RibbonHasAPlainBandCentredForTheTitleAndNotchedTails) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        SCOPED_TRACE("skin " + std::to_string(s));
        const SkinPalette& skin = content::Skin(s);
        const Atlas& atlas = Phone(s);
        const AtlasRegion& r = Region(atlas, "ui_ribbon");
        for (int x = r.w / 5; x < r.w * 4 / 5; x += 2) {
            ASSERT_LE(ColourDistance(At(atlas, r, x, r.h / 2), skin.accent), 60) << x;
        }
        // The band's face, top to bottom down the middle (above its darker lip), is centred on
        // the sprite.
        const Color a = skin.accent;
        const float accentLuma = Luma(Px{Byte(a.r), Byte(a.g), Byte(a.b), 255});
        int top = -1, bottom = -1;
        for (int y = 0; y < r.h; ++y) {
            const Px p = At(atlas, r, r.w / 2, y);
            if (p.a == 255 && Luma(p) >= accentLuma * 0.85f) {
                if (top < 0) top = y;
                bottom = y;
            }
        }
        ASSERT_GE(top, 0);
        EXPECT_NEAR((top + bottom) * 0.5, r.h * 0.5, r.h * 0.025);
        EXPECT_GT(bottom - top, r.h / 2);
        // Each tail: darker than the band, with a V cut into its outer end.
        for (int side = 0; side < 2; ++side) {
            auto x = [&](int fromEdge) { return side == 0 ? fromEdge : r.w - 1 - fromEdge; };
            const int middle = r.h * 114 / 170, upper = r.h * 76 / 170;
            EXPECT_EQ(At(atlas, r, x(r.w * 20 / 820), middle).a, 0) << "notch, side " << side;
            const Px tail = At(atlas, r, x(r.w * 20 / 820), upper);
            EXPECT_EQ(tail.a, 255) << "side " << side;
            EXPECT_LT(Luma(tail), accentLuma) << "side " << side;
            EXPECT_EQ(At(atlas, r, x(0), 0).a, 0);
        }
    }
}

// The revive countdown is read in a hurry over a dimmed screen: light face, warm rim and dark
// outline, one size for every digit, and a drop below.
TEST_F(ArtAtlasTest, CountdownDigitsAreChunkyOutlinedAndDistinct) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinPalette& skin = content::Skin(s);
        const Atlas& atlas = Phone(s);
        std::vector<Ink> faces;
        for (int d = 0; d <= 5; ++d) {
            const std::string name = "ui_digit_" + std::to_string(d);
            SCOPED_TRACE(name + " skin " + std::to_string(s));
            const AtlasRegion& r = Region(atlas, name);
            const Ink face = InkWhere(atlas, r, [&](Px p) {
                return p.a == 255 && std::min(ColourDistance(p, skin.countdownFace), ColourDistance(p, skin.countdownFaceLow)) <= 30;
            });
            const Ink rim = InkWhere(atlas, r, [&](Px p) { return p.a == 255 && ColourDistance(p, skin.countdownRim) <= 40; });
            const Ink outline =
                InkWhere(atlas, r, [&](Px p) { return p.a == 255 && ColourDistance(p, skin.countdownOutline) <= 40; });
            const Ink any = InkWhere(atlas, r, [](Px p) { return p.a > 0; });
            ASSERT_GT(face.count, r.w * r.h / 14) << "a face too thin to read, or the font failed";
            EXPECT_GT(rim.count, r.w * r.h / 40);
            EXPECT_GT(outline.count, r.w * r.h / 40);
            EXPECT_NEAR((face.minX + face.maxX) * 0.5, r.w * 0.5, r.w * 0.04);
            EXPECT_GT(face.maxY - face.minY, r.h * 0.55);
            EXPECT_GE(any.minY, 1);  // nothing clipped by the box
            EXPECT_LE(any.maxY, r.h - 2);
            EXPECT_GT(any.maxY - face.maxY, face.minY - any.minY + 6);  // the drop
            // From the left edge in, along the middle of the face: outline, then rim, then face.
            const int y = (face.minY + face.maxY) / 2;
            int firstOutline = -1, firstRim = -1, firstFace = -1;
            for (int x = 0; x < r.w; ++x) {
                const std::size_t k = static_cast<std::size_t>(y) * r.w + x;
                if (firstOutline < 0 && outline.mask[k]) firstOutline = x;
                if (firstRim < 0 && rim.mask[k]) firstRim = x;
                if (firstFace < 0 && face.mask[k]) firstFace = x;
            }
            ASSERT_GE(firstOutline, 0);
            EXPECT_LT(firstOutline, firstRim);
            EXPECT_LT(firstRim, firstFace);
            faces.push_back(face);
        }
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const double height = faces[i].maxY - faces[i].minY;
            EXPECT_NEAR(height, faces[0].maxY - faces[0].minY, (faces[0].maxY - faces[0].minY) * 0.05) << i;
            for (std::size_t j = i + 1; j < faces.size(); ++j) EXPECT_LT(Overlap(faces[i], faces[j]), 0.75) << i << " vs " << j;
        }
    }
}

TEST_F(ArtAtlasTest, UnhappyFaceFrowns) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        SCOPED_TRACE("skin " + std::to_string(s));
        const SkinPalette& skin = content::Skin(s);
        const Atlas& atlas = Phone(s);
        const AtlasRegion& r = Region(atlas, "ui_unhappy");
        const Px cheek = At(atlas, r, r.w * 7 / 10, r.h * 6 / 10);
        EXPECT_EQ(cheek.a, 255);
        EXPECT_GT(cheek.r, 200);  // a yellow face
        EXPECT_GT(cheek.g, 140);
        EXPECT_LT(cheek.b, 140);
        const Ink ink = InkWhere(atlas, r, [&](Px p) { return p.a == 255 && ColourDistance(p, skin.emojiInk) <= 40; });
        // Two eyes, one each side of the middle, at the same height.
        auto inkIn = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) n += ink.mask[static_cast<std::size_t>(y) * r.w + x];
            }
            return n;
        };
        const int eyeTop = r.h * 35 / 100, eyeBottom = r.h * 52 / 100;
        EXPECT_GT(inkIn(r.w * 25 / 100, eyeTop, r.w * 45 / 100, eyeBottom), 150);
        EXPECT_GT(inkIn(r.w * 55 / 100, eyeTop, r.w * 75 / 100, eyeBottom), 150);
        // The mouth, below the eyes: its middle rides higher than its corners.
        const int mouthTop = r.h * 58 / 100;
        int minX = r.w, maxX = -1;
        for (int y = mouthTop; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) {
                if (ink.mask[static_cast<std::size_t>(y) * r.w + x]) minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
        }
        ASSERT_GT(maxX - minX, r.w / 4) << "no mouth";
        auto meanY = [&](int x0, int x1) {
            double sum = 0;
            int n = 0;
            for (int y = mouthTop; y < r.h; ++y) {
                for (int x = x0; x < x1; ++x) {
                    if (ink.mask[static_cast<std::size_t>(y) * r.w + x]) sum += y, ++n;
                }
            }
            return n == 0 ? 0.0 : sum / n;
        };
        const int span = maxX - minX;
        const double middle = meanY(minX + span * 2 / 5, minX + span * 3 / 5);
        EXPECT_LT(middle + r.h * 0.04, meanY(minX, minX + span / 5));
        EXPECT_LT(middle + r.h * 0.04, meanY(maxX - span / 5, maxX + 1));
    }
}

TEST_F(ArtAtlasTest, BonusPrizesArePaintedInFullColour) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        SCOPED_TRACE("skin " + std::to_string(s));
        const SkinPalette& skin = content::Skin(s);
        const Atlas& atlas = Phone(s);
        // A heap of gold: mostly gold pixels, broader at the bottom than at the top.
        const AtlasRegion& coins = Region(atlas, "ui_bonus_coins");
        const Ink solid = InkWhere(atlas, coins, [](Px p) { return p.a == 255; });
        const Ink gold = InkWhere(atlas, coins, [](Px p) { return p.a == 255 && p.r - p.b > 60 && p.g - p.b > 30; });
        EXPECT_GT(solid.count, coins.w * coins.h / 4);
        EXPECT_GT(gold.count, solid.count * 8 / 10);
        auto widthAt = [&](int y) {
            int n = 0;
            for (int x = 0; x < coins.w; ++x) n += solid.mask[static_cast<std::size_t>(y) * coins.w + x];
            return n;
        };
        EXPECT_GT(widthAt(coins.h * 75 / 100), widthAt(coins.h * 40 / 100) * 3 / 2);
        // The undo charge: the undo arrow in white on a disc of the undo button's colour, in a
        // gold ring.
        const AtlasRegion& undo = Region(atlas, "ui_bonus_undo");
        const int cx = undo.w / 2, cy = undo.h * 142 / 300;
        const Px ring = At(atlas, undo, cx, cy - undo.h * 111 / 300);
        EXPECT_GT(ring.r - ring.b, 60);
        const Px disc = At(atlas, undo, cx, cy + undo.h * 80 / 300);
        EXPECT_LE(ColourDistance(disc, skin.gameplayButton), 90);
        int white = 0;
        for (int y = cy - undo.h / 5; y < cy + undo.h / 5; ++y) {
            for (int x = cx - undo.w / 5; x < cx + undo.w / 5; ++x) {
                const Px p = At(atlas, undo, x, y);
                white += p.a == 255 && std::min({p.r, p.g, p.b}) >= 245;
            }
        }
        EXPECT_GT(white, undo.w * undo.h / 40);
        EXPECT_EQ(At(atlas, undo, 0, 0).a, 0);
    }
}

// --- palettes --------------------------------------------------------------------------------

struct Lab {
    double l, a, b;
};

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

Lab ToLab(std::array<double, 3> rgbLinear) {
    const auto [r, g, b] = rgbLinear;
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado, Oliveira and Fernandes' full-severity dichromacy simulations, in linear RGB.
const Matrix kNormal = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Matrix kDeutan = {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
const Matrix kProtan = {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};

Lab Seen(Color c, const Matrix& m) {
    const std::array<double, 3> lin = {Linear(c.r), Linear(c.g), Linear(c.b)};
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) out[i] = std::clamp(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2], 0.0, 1.0);
    return ToLab(out);
}

TEST(SkinPaletteTest, TileColoursStayApartForColourWeakPlayersToo) {
    struct Vision {
        const char* name;
        const Matrix* matrix;
        double minimumDeltaE;
    };
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinPalette& skin = content::Skin(s);
        for (const Vision& v : {Vision{"normal", &kNormal, 25.0}, Vision{"deuteranopia", &kDeutan, 10.0},
                                Vision{"protanopia", &kProtan, 10.0}}) {
            for (int i = 1; i <= 9; ++i) {
                for (int j = i + 1; j <= 9; ++j) {
                    const Lab a = Seen(skin.TileColor(i), *v.matrix), b = Seen(skin.TileColor(j), *v.matrix);
                    const double deltaE = std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
                    EXPECT_GE(deltaE, v.minimumDeltaE) << skin.name << ", " << v.name << ": " << i << " vs " << j;
                }
            }
        }
    }
}

TEST(SkinPaletteTest, DigitsAreReadableOnEveryTile) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinPalette& skin = content::Skin(s);
        for (int n = 1; n <= 9; ++n) {
            const Color digit = skin.NumberColor(n);
            EXPECT_TRUE(digit == skin.numberLight || digit == skin.numberDark) << n;
            EXPECT_GE(content::ContrastRatio(skin.TileColor(n), digit), 3.0f) << skin.name << " " << n;
            // White wherever white reads: the dark digit is only for the light tiles.
            if (content::ContrastRatio(skin.TileColor(n), skin.numberLight) >= 3.0f) {
                EXPECT_EQ(digit, skin.numberLight) << skin.name << " " << n;
            }
        }
    }
}

TEST(SkinPaletteTest, OffersAndTheCountdownReadOverTheDimmedGameOverScreen) {
    auto distance = [](Color a, Color b) {
        return std::abs(Byte(a.r) - Byte(b.r)) + std::abs(Byte(a.g) - Byte(b.g)) + std::abs(Byte(a.b) - Byte(b.b));
    };
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinPalette& skin = content::Skin(s);
        SCOPED_TRACE(std::string(skin.name));
        // A paid offer must not pass for the free accent button beside it.
        EXPECT_GT(distance(skin.revive, skin.accent), 150);
        EXPECT_GE(content::ContrastRatio(skin.revive, skin.reviveText), 3.0f);
        // The game-over screen darkens the board under a 55 % black veil.
        const Color bg = skin.background;
        const Color dimmed{bg.r * 0.45f, bg.g * 0.45f, bg.b * 0.45f};
        EXPECT_GE(content::ContrastRatio(skin.countdownFace, dimmed), 4.5f);
        EXPECT_GE(content::ContrastRatio(skin.countdownFace, skin.countdownOutline), 7.0f);
        EXPECT_GE(std::max(content::ContrastRatio(skin.countdownRim, dimmed), content::ContrastRatio(skin.countdownOutline, dimmed)),
                  2.0f);
    }
}

TEST(SkinPaletteTest, LookupsClampOutOfRangeValues) {
    const SkinPalette& day = content::Skin(0);
    EXPECT_EQ(day.TileColor(10), day.bombTile);
    EXPECT_EQ(day.TileColor(42), day.bombTile);
    EXPECT_EQ(day.TileColor(0), day.tiles[0]);
    EXPECT_EQ(day.TileColor(9), day.tiles[8]);
    EXPECT_EQ(&content::Skin(-1), &day);
    EXPECT_EQ(&content::Skin(content::kSkinCount), &day);
    EXPECT_NE(&content::Skin(1), &day);
    EXPECT_FLOAT_EQ(content::ContrastRatio(Color{0, 0, 0}, Color{1, 1, 1}), 21.0f);
    EXPECT_FLOAT_EQ(content::ContrastRatio(Color{1, 1, 1}, Color{0, 0, 0}), 21.0f);
}

// --- PNG output ------------------------------------------------------------------------------

std::filesystem::path TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           (name + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png");
}

TEST(PngWriterTest, WritesAStraightAlphaImageThatReadsBackExactly) {
    engine::Image image;
    image.width = 3;
    image.height = 2;
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 200, 100, 50, 1, 255, 255, 255, 255};
    const std::filesystem::path path = TempPath("tazzle_png_roundtrip");
    ASSERT_TRUE(engine::WritePng(path.string(), image));
    int w = 0, h = 0, channels = 0;
    unsigned char* back = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(std::equal(image.rgba.begin(), image.rgba.end(), back));
    stbi_image_free(back);
    std::filesystem::remove(path);
}

TEST(PngWriterTest, RefusesWhatItCannotWrite) {
    engine::Image good;
    good.width = 2;
    good.height = 2;
    good.rgba.assign(16, 200);
    EXPECT_FALSE(engine::WritePng("/nonexistent-dir/for/sure/out.png", good));
    EXPECT_FALSE(engine::WritePng("", good));

    engine::Image shortPixels = good;
    shortPixels.rgba.resize(15);
    engine::Image empty;
    engine::Image negative = good;
    negative.width = -2;
    const std::filesystem::path path = TempPath("tazzle_png_refused");
    for (const engine::Image* bad : {&shortPixels, &empty, &negative}) {
        EXPECT_FALSE(engine::WritePng(path.string(), *bad));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(ArtAtlasTest, AtlasPngHoldsTheWholeSheet) {
    const std::filesystem::path path = TempPath("tazzle_atlas");
    ASSERT_TRUE(content::WriteAtlasPng(Small(1), path.string()));
    int w = 0, h = 0, channels = 0;
    unsigned char* back = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, Small(1).width);
    EXPECT_EQ(h, Small(1).height);
    EXPECT_TRUE(std::equal(Small(1).rgba.begin(), Small(1).rgba.end(), back));
    stbi_image_free(back);
    std::filesystem::remove(path);
    EXPECT_FALSE(content::WriteAtlasPng(Small(1), "/nonexistent-dir/atlas.png"));
}

}  // namespace
