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

// fontconfig keeps its configuration for the life of the process and never frees it; that is
// not ours to fix, and it must not hide real leaks in the art code.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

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
    for (int n = 1; n <= 10; ++n) {
        out.push_back({"color_" + std::to_string(n), tw, th});
        out.push_back({"connector_" + std::to_string(n), 0.22f, 0.16f});
    }
    out.push_back({"tile_bomb", tw, th});
    out.push_back({"cell_empty", tw, th});
    out.push_back({"coin", 0.5f, 0.5f});
    out.push_back({"rotate_ring", 2.6f, 2.6f});
    out.push_back({"ui_button_play", 520, 180});
    out.push_back({"ui_button_round", 150, 150});
    out.push_back({"ui_panel", 900, 1000});
    out.push_back({"ui_pill", 300, 100});
    out.push_back({"ui_logo", 800, 300});
    for (const char* icon : {"play", "pause", "settings", "home", "replay", "hammer", "trash", "undo", "video", "skin",
                             "close", "star", "share", "leaderboard", "sound", "music", "gift", "coin"}) {
        out.push_back({std::string("ui_icon_") + icon, 110, 110});
    }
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
// on-screen size and only their resolution drops.
TEST(ArtAtlasScaleTest, OversizedScaleShrinksTheSheetButKeepsNaturalSizes) {
    const ArtScale huge{420.0f, 2.4f};
    const Atlas atlas = content::BuildArtAtlas(content::Skin(1), huge);
    EXPECT_LE(atlas.width, content::kAtlasMaxWidth);
    EXPECT_LE(atlas.height, content::kAtlasMaxHeight);
    const AtlasRegion& tile = Region(atlas, "tile_5");
    const AtlasRegion& panel = Region(atlas, "ui_panel");
    EXPECT_LT(tile.pixelsPerUnit, huge.worldPixelsPerUnit);
    EXPECT_GT(tile.pixelsPerUnit, huge.worldPixelsPerUnit * 0.5f);
    EXPECT_NEAR(static_cast<float>(tile.w) / tile.pixelsPerUnit, 1.6166f, 2.0f / tile.pixelsPerUnit);
    EXPECT_NEAR(static_cast<float>(panel.h) / panel.pixelsPerUnit, 1000.0f, 2.0f / panel.pixelsPerUnit);
    // Both kinds shrink together, so world and UI art stay equally sharp.
    EXPECT_NEAR(tile.pixelsPerUnit / huge.worldPixelsPerUnit, panel.pixelsPerUnit / huge.uiPixelsPerRef, 1e-4f);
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
    std::vector<std::string> hexes = {"tile_bomb", "cell_empty"};
    for (int n = 1; n <= 9; ++n) hexes.push_back("tile_" + std::to_string(n));
    for (int n = 1; n <= 10; ++n) hexes.push_back("color_" + std::to_string(n));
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

// Pixels of a tile painted in its digit colour.
Ink DigitInk(const Atlas& atlas, const AtlasRegion& r, Color digit) {
    Ink ink;
    ink.mask.assign(static_cast<std::size_t>(r.w) * r.h, false);
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x) {
            const Px p = At(atlas, r, x, y);
            if (p.a < 250 || ColourDistance(p, digit) > 45) continue;
            ink.mask[static_cast<std::size_t>(y) * r.w + x] = true;
            ++ink.count;
            ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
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

TEST_F(ArtAtlasTest, GlowsAreLighterThanTheirTileAndCarryNoDigit) {
    const Atlas& atlas = Phone(1);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("color_" + std::to_string(n));
        const AtlasRegion& glow = Region(atlas, "color_" + std::to_string(n));
        const AtlasRegion& tile = Region(atlas, n == 10 ? "tile_bomb" : "tile_" + std::to_string(n));
        auto gapToWhite = [](Px p) { return 3 * 255 - p.r - p.g - p.b; };
        const int glowGap = gapToWhite(At(atlas, glow, glow.w / 5, glow.h / 2));
        const int tileGap = gapToWhite(At(atlas, tile, tile.w / 5, tile.h / 2));
        EXPECT_LT(glowGap, tileGap * 7 / 10);
        // A digit would cut sharp edges across the middle row; a glow only shades smoothly.
        int worst = 0;
        for (int x = glow.w / 5; x < glow.w * 4 / 5; ++x) {
            const Px p = At(atlas, glow, x, glow.h / 2), q = At(atlas, glow, x + 1, glow.h / 2);
            worst = std::max(worst, std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b));
        }
        EXPECT_LT(worst, 12);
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
        EXPECT_LE(ColourDistance(Centre(atlas, Region(atlas, "cell_empty")), skin.boardBackground), 6);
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
    }
}

TEST_F(ArtAtlasTest, PanelAndButtonsAreFilledWithTheSkinColours) {
    for (int s = 0; s < content::kSkinCount; ++s) {
        const SkinPalette& skin = content::Skin(s);
        const Atlas& atlas = Phone(s);
        SCOPED_TRACE("skin " + std::to_string(s));
        const AtlasRegion& panel = Region(atlas, "ui_panel");
        EXPECT_LE(ColourDistance(Centre(atlas, panel), skin.panel), 6);
        EXPECT_EQ(Centre(atlas, panel).a, 255);
        // Soft shadow below the body: partly transparent, fading to nothing at the edge.
        const Px below = At(atlas, panel, panel.w / 2, panel.h - 14);
        EXPECT_GT(below.a, 0);
        EXPECT_LT(below.a, 200);
        EXPECT_EQ(At(atlas, panel, panel.w / 2, panel.h - 1).a, 0);
        const AtlasRegion& play = Region(atlas, "ui_button_play");
        EXPECT_LE(ColourDistance(At(atlas, play, play.w * 2 / 3, play.h / 2), skin.accent), 60);
        EXPECT_EQ(At(atlas, play, 0, 0).a, 0);
        // The play triangle in the left cap.
        EXPECT_LE(ColourDistance(At(atlas, play, play.w * 96 / 520, play.h * 80 / 180), skin.accentText), 30);
    }
}

TEST_F(ArtAtlasTest, TheTwoSkinsLookDifferent) {
    // Board, panels and buttons change character between day and night.
    for (const char* name : {"cell_empty", "ui_panel", "ui_button_play", "ui_button_round", "ui_pill", "tile_bomb"}) {
        SCOPED_TRACE(name);
        const AtlasRegion& a = Region(Phone(0), name);
        const AtlasRegion& b = Region(Phone(1), name);
        ASSERT_EQ(a.w, b.w);
        ASSERT_EQ(a.h, b.h);
        int differing = 0, visible = 0;
        for (int y = 0; y < a.h; y += 2) {
            for (int x = 0; x < a.w; x += 2) {
                const Px p = At(Phone(0), a, x, y), q = At(Phone(1), b, x, y);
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
