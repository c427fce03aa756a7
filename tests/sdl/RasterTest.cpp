// The CPU side of the SDL backend: which rectangles a new frame must repair, how pixels are
// blended into the kept picture, and how sprites are resampled from their sheet.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <cstdint>
#include <vector>

#include "engine/DrawList.h"
#include "engine/sdl/DirtyRegion.h"
#include "engine/sdl/Raster.h"
#include "engine/sdl/SpriteResampler.h"

namespace {

using engine::DrawList;
using engine::DrawSprite;
using engine::sdl::DirtyRegion;
using engine::sdl::PixelImage;
using engine::sdl::PixelRect;
using engine::sdl::Raster;
using engine::sdl::SpriteKey;
using engine::sdl::SpriteResampler;
using engine::sdl::Tint;

// ---- the damage between two frames ----------------------------------------------------------

constexpr PixelRect kScreen{0, 0, 400, 800};

// A frame of sprites, each given by where it lands; the bounds are what the backend would
// compute for it.
struct Frame {
    DrawList list;
    std::vector<PixelRect> bounds;
    void Add(int id, PixelRect at) {
        DrawSprite s;
        s.texture = id;
        s.srcW = s.srcH = 1;
        s.centerX = static_cast<float>(at.x0 + at.x1) * 0.5f;
        s.centerY = static_cast<float>(at.y0 + at.y1) * 0.5f;
        s.width = static_cast<float>(at.x1 - at.x0);
        s.height = static_cast<float>(at.y1 - at.y0);
        list.commands.emplace_back(s);
        bounds.push_back(at);
    }
};

bool Covers(const std::vector<PixelRect>& rects, const PixelRect& r) {
    // Every pixel of r in some rectangle; small enough to check pixel by pixel.
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            bool in = false;
            for (const PixelRect& d : rects) in = in || (x >= d.x0 && x < d.x1 && y >= d.y0 && y < d.y1);
            if (!in) return false;
        }
    }
    return true;
}

TEST(DirtyRegion, AnUnchangedFrameNeedsNothingAndAMovedSpriteBothItsPlaces) {
    Frame before;
    before.Add(1, {0, 0, 400, 800});  // a background under everything
    before.Add(2, {10, 10, 50, 50});
    before.Add(3, {200, 300, 260, 360});
    DirtyRegion dirty;
    ASSERT_TRUE(dirty.Diff(before.list, before.bounds, before.list, before.bounds, kScreen));
    EXPECT_TRUE(dirty.Rects().empty());

    Frame after;
    after.Add(1, {0, 0, 400, 800});
    after.Add(2, {10, 10, 50, 50});
    after.Add(3, {210, 300, 270, 360});  // moved right by ten
    ASSERT_TRUE(dirty.Diff(before.list, before.bounds, after.list, after.bounds, kScreen));
    ASSERT_EQ(dirty.Rects().size(), 1u);  // the two places overlap: one rectangle
    EXPECT_EQ(dirty.Rects()[0], (PixelRect{200, 300, 270, 360}));
}

TEST(DirtyRegion, RemovedAddedAndReorderedCommandsAreAllRepaired) {
    Frame before;
    before.Add(2, {10, 10, 50, 50});
    before.Add(3, {30, 30, 70, 70});
    before.Add(4, {300, 600, 320, 620});
    Frame after;
    after.Add(3, {30, 30, 70, 70});  // now under 2: the overlap shows another colour
    after.Add(2, {10, 10, 50, 50});
    after.Add(5, {100, 100, 120, 120});  // new; 4 is gone
    DirtyRegion dirty;
    ASSERT_TRUE(dirty.Diff(before.list, before.bounds, after.list, after.bounds, kScreen));
    EXPECT_TRUE(Covers(dirty.Rects(), {30, 30, 50, 50}));
    EXPECT_TRUE(Covers(dirty.Rects(), {100, 100, 120, 120}));
    EXPECT_TRUE(Covers(dirty.Rects(), {300, 600, 320, 620}));
    // Nothing far from the changes is redrawn.
    for (const PixelRect& r : dirty.Rects()) EXPECT_FALSE(r.Intersects({150, 200, 290, 590}));
}

TEST(DirtyRegion, LongRunsOfRemovedOrNewCommandsLeaveTheRestAlone) {
    // Thirty sprites in a grid; five in a row go and six new ones come in elsewhere in the
    // list, more than a short look ahead spans, so the kept ones are found by searching.
    auto cell = [](int i) { return PixelRect{(i % 6) * 60, (i / 6) * 150, (i % 6) * 60 + 20, (i / 6) * 150 + 20}; };
    Frame before, after;
    for (int i = 0; i < 30; ++i) before.Add(100 + i, cell(i));
    for (int i = 0; i < 30; ++i) {
        if (i == 3) {
            for (int k = 0; k < 6; ++k) after.Add(200 + k, {20 + k * 60, 760, 30 + k * 60, 770});
        }
        if (i >= 10 && i < 15) continue;
        after.Add(100 + i, cell(i));
    }
    DirtyRegion dirty;
    ASSERT_TRUE(dirty.Diff(before.list, before.bounds, after.list, after.bounds, kScreen));
    for (int i = 10; i < 15; ++i) EXPECT_TRUE(Covers(dirty.Rects(), cell(i))) << "removed " << i;
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(Covers(dirty.Rects(), {20 + k * 60, 760, 30 + k * 60, 770})) << "new " << k;
    // The sprites after the removed ones sit in rows 3 and 4, away from every change.
    for (int i = 18; i < 30; ++i) {
        for (const PixelRect& r : dirty.Rects()) EXPECT_FALSE(r.Intersects(cell(i))) << "kept " << i;
    }
}

TEST(DirtyRegion, ManySmallChangesFoldIntoFewRectanglesThatStillCoverThem) {
    Frame before, after;
    std::vector<PixelRect> moved;
    for (int i = 0; i < 20; ++i) {
        PixelRect a{(i % 5) * 80, (i / 5) * 200, (i % 5) * 80 + 10, (i / 5) * 200 + 10};
        PixelRect b{a.x0 + 2, a.y0, a.x1 + 2, a.y1};
        before.Add(10 + i, a);
        after.Add(10 + i, b);
        moved.push_back(a.Union(b));
    }
    DirtyRegion dirty;
    ASSERT_TRUE(dirty.Diff(before.list, before.bounds, after.list, after.bounds, kScreen));
    EXPECT_LE(dirty.Rects().size(), DirtyRegion::kMaxRects);
    for (const PixelRect& r : moved) EXPECT_TRUE(Covers(dirty.Rects(), r));
    for (size_t i = 0; i < dirty.Rects().size(); ++i) {
        for (size_t j = i + 1; j < dirty.Rects().size(); ++j) EXPECT_FALSE(dirty.Rects()[i].Intersects(dirty.Rects()[j]));
    }
}

TEST(DirtyRegion, ANewClearColourOrAMostlyNewScreenIsDrawnWhole) {
    Frame before;
    before.Add(2, {10, 10, 50, 50});
    Frame recoloured = before;
    recoloured.list.clearColor = engine::Color(0.2f, 0.3f, 0.4f, 1.0f);
    DirtyRegion dirty;
    EXPECT_FALSE(dirty.Diff(before.list, before.bounds, recoloured.list, recoloured.bounds, kScreen));

    Frame popup = before;
    popup.Add(9, {0, 0, 400, 700});  // a panel over most of the screen
    EXPECT_FALSE(dirty.Diff(before.list, before.bounds, popup.list, popup.bounds, kScreen));
}

// ---- blending -------------------------------------------------------------------------------

std::uint32_t Premultiplied(int r, int g, int b, int a) {
    auto p = [a](int c) { return static_cast<std::uint32_t>(std::lround(c * a / 255.0)); };
    return (static_cast<std::uint32_t>(a) << 24) | (p(r) << 16) | (p(g) << 8) | p(b);
}

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFFu); }

// The blend done the slow way, in doubles: tint, then premultiplied source over the pixel.
std::uint32_t Expected(std::uint32_t src, std::uint32_t dst, Tint t) {
    double a = Channel(src, 24) / 255.0 * t.a / 255.0;
    auto mix = [&](int shift, int tint) {
        double s = Channel(src, shift) * tint / 255.0 * t.a / 255.0;
        return static_cast<std::uint32_t>(std::lround(s + Channel(dst, shift) * (1.0 - a)));
    };
    return 0xFF000000u | (mix(16, t.r) << 16) | (mix(8, t.g) << 8) | mix(0, t.b);
}

TEST(Raster, BlendsPremultipliedPixelsWithTintAtEveryRunLength) {
    // Odd widths cover the four- and eight-at-a-time paths and the pixels left over after
    // them; bands of wholly opaque and wholly clear pixels, aligned and not, the short cuts.
    const Tint tints[] = {{255, 255, 255, 255}, {128, 255, 0, 128}, {255, 255, 255, 77}, {10, 200, 90, 255}};
    for (int width : {1, 3, 4, 7, 9, 16, 25, 40}) {
        PixelImage image;
        image.width = width;
        image.height = 2;
        for (int i = 0; i < width * 2; ++i) {
            const int band = (i / 9) % 3;
            int a = band == 0 ? (i * 53) % 256 : band == 1 ? 255 : 0;
            image.pixels.push_back(Premultiplied((i * 97) % 256, (i * 31) % 256, 255, a));
        }
        for (const Tint& tint : tints) {
            Raster raster;
            raster.Resize(48, 4);
            raster.Fill({0, 0, 48, 4}, {0, 0, 48, 4}, Tint{40, 120, 200, 255});
            raster.Draw(image, 2, 1, {0, 0, 48, 4}, tint);
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::uint32_t want = Expected(image.pixels[static_cast<size_t>(y * width + x)], 0xFF2878C8u, tint);
                    std::uint32_t got = raster.Row(1 + y)[2 + x];
                    for (int shift : {0, 8, 16}) {
                        EXPECT_NEAR(Channel(got, shift), Channel(want, shift), 1)
                            << "width " << width << " pixel " << x << "," << y << " tint a " << int(tint.a);
                    }
                    EXPECT_EQ(Channel(got, 24), 255);
                }
            }
            // Pixels beside the image are untouched.
            EXPECT_EQ(raster.Row(1)[1], 0xFF2878C8u);
            EXPECT_EQ(raster.Row(0)[3], 0xFF2878C8u);
        }
    }
}

TEST(Raster, RowSpansGiveTheSameBytesAsBlendingEveryPixel) {
    // A hexagon-like sprite: clear corners, antialiased edges, an opaque middle, and one row
    // with two opaque stretches; drawn whole, hanging off an edge and through a clip.
    PixelImage image;
    image.width = 30;
    image.height = 12;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int d = std::abs(2 * x - 29) + std::abs(2 * y - 11) * 3;
            int a = d < 20 ? 255 : d < 26 ? 40 + d * 3 : 0;
            if (y == 6 && x == 14) a = 90;
            image.pixels.push_back(Premultiplied((x * 41) % 256, (y * 67) % 256, 90, a));
        }
    }
    PixelImage indexed = image;
    engine::sdl::IndexRows(indexed);
    ASSERT_EQ(indexed.rows.size(), 12u);
    EXPECT_EQ(indexed.rows[0].visible0, indexed.rows[0].visible1) << "a wholly clear row";

    const Tint tints[] = {{255, 255, 255, 255}, {255, 255, 255, 100}, {30, 200, 250, 255}};
    const PixelRect clips[] = {{0, 0, 40, 20}, {7, 3, 19, 9}, {0, 0, 40, 20}};
    const int offsets[] = {5, 5, -9};
    for (const Tint& tint : tints) {
        for (int k = 0; k < 3; ++k) {
            Raster a, b;
            for (Raster* r : {&a, &b}) {
                r->Resize(40, 20);
                r->Fill({0, 0, 40, 20}, {0, 0, 40, 20}, Tint{40, 120, 200, 255});
            }
            a.Draw(image, offsets[k], 4, clips[k], tint);
            b.Draw(indexed, offsets[k], 4, clips[k], tint);
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 40; ++x) {
                    ASSERT_EQ(a.Row(y)[x], b.Row(y)[x]) << "pixel " << x << "," << y << " case " << k;
                }
            }
        }
    }
}

TEST(Raster, ClipsToTheRectangleAndTheRasterAndFillsSeeThrough) {
    Raster raster;
    raster.Resize(10, 10);
    raster.Fill({0, 0, 10, 10}, {0, 0, 10, 10}, Tint{0, 0, 255, 255});
    PixelImage white;
    white.width = white.height = 6;
    white.pixels.assign(36, 0xFFFFFFFFu);
    raster.Draw(white, -3, 7, {0, 0, 10, 10}, Tint{});  // hangs off the left and bottom
    EXPECT_EQ(raster.Row(7)[0], 0xFFFFFFFFu);
    EXPECT_EQ(raster.Row(9)[2], 0xFFFFFFFFu);
    EXPECT_EQ(raster.Row(7)[3], 0xFF0000FFu);
    raster.Draw(white, 4, 0, {5, 0, 10, 2}, Tint{});  // only inside the clip
    EXPECT_EQ(raster.Row(0)[4], 0xFF0000FFu);
    EXPECT_EQ(raster.Row(1)[5], 0xFFFFFFFFu);
    EXPECT_EQ(raster.Row(2)[5], 0xFF0000FFu);
    // Half-transparent red over blue.
    raster.Fill({0, 3, 10, 5}, {0, 0, 10, 10}, Tint{255, 0, 0, 128});
    EXPECT_NEAR(Channel(raster.Row(4)[6], 16), 128, 1);
    EXPECT_NEAR(Channel(raster.Row(4)[6], 0), 127, 1);
}

// ---- resampling -----------------------------------------------------------------------------

engine::Atlas Sheet(int w, int h, const std::function<std::array<int, 4>(int, int)>& at) {
    engine::Atlas atlas;
    atlas.width = w;
    atlas.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c : at(x, y)) atlas.rgba.push_back(static_cast<std::uint8_t>(c));
        }
    }
    return atlas;
}

TEST(SpriteResampler, ACopyAtItsOwnSizeIsTheRegionPremultiplied) {
    SpriteResampler resampler;
    resampler.SetSheet(1, Sheet(4, 4, [](int x, int y) { return std::array<int, 4>{x * 60, y * 60, 200, 128}; }));
    SpriteKey key{1, 1, 1, 2, 2, 2, 2, 0.0f, false};
    std::vector<std::uint32_t> out;
    int w = 0, h = 0;
    ASSERT_TRUE(resampler.Render(key, out, w, h));
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 2);
    EXPECT_EQ(out[0], Premultiplied(60, 60, 200, 128));
    EXPECT_EQ(out[3], Premultiplied(120, 120, 200, 128));
}

TEST(SpriteResampler, ShrinkingAveragesAndNeverReadsOutsideTheRegion) {
    // A black-and-white checkerboard in the middle of a magenta sheet.
    SpriteResampler resampler;
    resampler.SetSheet(1, Sheet(48, 48, [](int x, int y) {
        if (x < 8 || y < 8 || x >= 40 || y >= 40) return std::array<int, 4>{255, 0, 255, 255};
        int v = ((x + y) % 2 == 0) ? 255 : 0;
        return std::array<int, 4>{v, v, v, 255};
    }));
    for (int size : {4, 5, 8, 13}) {
        SpriteKey key{1, 8, 8, 32, 32, size, size, 0.0f, false};
        std::vector<std::uint32_t> out;
        int w = 0, h = 0;
        ASSERT_TRUE(resampler.Render(key, out, w, h));
        for (std::uint32_t p : out) {
            // Grey, not a beat of black and white, and no magenta from beside the region.
            EXPECT_NEAR(Channel(p, 16), 128, 40) << "size " << size;
            EXPECT_NEAR(Channel(p, 16), Channel(p, 8), 2) << "size " << size;
        }
    }
}

TEST(SpriteResampler, AThinRegionShrunkFarStillShowsAllOfItself) {
    // One texel wide, 64 tall: its halvings stay one wide while the height keeps halving.
    SpriteResampler resampler;
    resampler.SetSheet(1, Sheet(1, 64, [](int, int y) { return y < 32 ? std::array<int, 4>{255, 0, 0, 255} : std::array<int, 4>{0, 0, 255, 255}; }));
    SpriteKey key{1, 0, 0, 1, 64, 1, 4, 0.0f, false};
    std::vector<std::uint32_t> out;
    int w = 0, h = 0;
    ASSERT_TRUE(resampler.Render(key, out, w, h));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_GT(Channel(out[0], 16), 200);  // red at the top
    EXPECT_GT(Channel(out[3], 0), 200);   // blue at the bottom
}

TEST(SpriteResampler, ATurnedSpriteIsBoxedAndRefusesAbsurdSizes) {
    int w = 0, h = 0;
    ASSERT_TRUE(SpriteResampler::OutputSize(SpriteKey{1, 0, 0, 8, 4, 80, 40, 90.0f, false}, w, h));
    EXPECT_EQ(w, 40 + 2 * SpriteResampler::kTurnPadding);
    EXPECT_EQ(h, 80 + 2 * SpriteResampler::kTurnPadding);
    EXPECT_FALSE(SpriteResampler::OutputSize(SpriteKey{1, 0, 0, 8, 4, 0, 40, 0.0f, false}, w, h));
    EXPECT_FALSE(SpriteResampler::OutputSize(SpriteKey{1, 0, 0, 8, 4, 100000, 40, 0.0f, false}, w, h));

    SpriteResampler resampler;
    std::vector<std::uint32_t> out;
    EXPECT_FALSE(resampler.Render(SpriteKey{1, 0, 0, 8, 4, 8, 4, 0.0f, false}, out, w, h));  // no such sheet
    resampler.SetSheet(1, Sheet(8, 4, [](int, int) { return std::array<int, 4>{1, 2, 3, 255}; }));
    EXPECT_FALSE(resampler.Render(SpriteKey{1, 4, 0, 8, 4, 8, 4, 0.0f, false}, out, w, h));  // region off the sheet
}

}  // namespace
