// The CPU side of the SDL backend: which rectangles a new frame must repair, how pixels are
// blended into the kept picture, and how sprites are resampled from their sheet. The pixel
// loops have a baseline and a wider path; both must give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SdlTestSupport.h"
#include "engine/DrawList.h"
#include "engine/sdl/Cpu.h"
#include "engine/sdl/DirtyRegion.h"
#include "engine/sdl/HelperThread.h"
#include "engine/sdl/Raster.h"
#include "engine/sdl/SpriteCache.h"
#include "engine/sdl/SpriteResampler.h"

namespace {

using engine::DrawList;
using engine::DrawSprite;
using engine::sdl::DirtyRegion;
using engine::sdl::PixelImage;
using engine::sdl::PixelRect;
using engine::sdl::Raster;
using engine::sdl::SpriteCache;
using engine::sdl::SpriteKey;
using engine::sdl::SpriteResampler;
using engine::sdl::SpriteSampler;
using engine::sdl::Tint;

using sdltest::BaselineScope;
using sdltest::HasAvx2;

// The paths this processor can take: the baseline always, the wider one where it has AVX2.
struct Path {
    const char* name;
    bool baseline;
};

std::vector<Path> Paths() {
    std::vector<Path> paths = {{"baseline", true}};
    if (HasAvx2()) paths.push_back({"AVX2", false});
    return paths;
}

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

// Every pixel a colour of its own, so a blend that reads the wrong one shows.
void Patterned(Raster& raster) {
    for (int y = 0; y < raster.Height(); ++y) {
        for (int x = 0; x < raster.Width(); ++x) {
            const Tint c{static_cast<std::uint8_t>(x * 23 + y * 7), static_cast<std::uint8_t>(x * 5 + y * 61),
                         static_cast<std::uint8_t>(200 - x * 3 - y), 255};
            raster.Fill({x, y, x + 1, y + 1}, {x, y, x + 1, y + 1}, c);
        }
    }
}

::testing::AssertionResult SameBytes(const Raster& a, const Raster& b) {
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.Row(y)[x] != b.Row(y)[x]) {
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << std::hex << a.Row(y)[x]
                                                     << " against " << b.Row(y)[x];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Raster, ARunOfPixelsDrawsWhatAPictureOfThemDraws) {
    // Rows of every kind: wholly clear, wholly opaque, see-through, and clear and opaque
    // stretches of every length around see-through edges.
    PixelImage image;
    image.width = 37;
    image.height = 6;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            int a = 0;
            if (y == 1) a = 255;
            if (y == 2) a = (x * 41 + 13) % 256;
            if (y >= 3) {
                const int stretch = (x * (y - 1)) / 7 % 3;
                a = stretch == 0 ? 0 : stretch == 1 ? 255 : (x * 29) % 255 + 1;
            }
            image.pixels.push_back(Premultiplied((x * 97) % 256, (y * 71 + x) % 256, (x * 13) % 256, a));
        }
    }
    engine::sdl::IndexRows(image);
    const Tint tints[] = {{255, 255, 255, 255}, {255, 255, 255, 90}, {200, 40, 90, 255}, {10, 250, 130, 160}};
    for (const Path& path : Paths()) {
        BaselineScope scope(path.baseline);
        for (const Tint& tint : tints) {
            // Inside, hanging off the left and hanging off the right.
            for (int x : {3, -5, 25}) {
                SCOPED_TRACE(std::string(path.name) + " tint a " + std::to_string(tint.a) + " at x " +
                             std::to_string(x));
                Raster picture, runs;
                for (Raster* r : {&picture, &runs}) {
                    r->Resize(48, 8);
                    Patterned(*r);
                }
                picture.Draw(image, x, 1, {0, 0, 48, 8}, tint);
                for (int y = 0; y < image.height; ++y) {
                    runs.DrawRun(&image.pixels[static_cast<std::size_t>(y * image.width)], x, 1 + y, image.width, tint);
                }
                EXPECT_TRUE(SameBytes(picture, runs));
            }
        }
    }
}

TEST(Raster, FillsAndBlendsGiveTheSameBytesOnEveryPath) {
    if (!HasAvx2()) GTEST_SKIP() << "this processor has only the baseline paths";
    PixelImage image;
    image.width = 45;
    image.height = 1;
    for (int x = 0; x < image.width; ++x) {
        image.pixels.push_back(Premultiplied((x * 97) % 256, (x * 31) % 256, 255, x % 9 == 0 ? 0 : (x * 53) % 256));
    }
    const Tint fills[] = {{255, 0, 0, 1}, {0, 0, 0, 140}, {40, 200, 90, 128}, {255, 255, 255, 254}};
    const Tint tints[] = {{255, 255, 255, 255}, {128, 255, 0, 128}};
    // Widths around the eight- and four-at-a-time steps, from an odd column.
    for (int width : {1, 4, 7, 8, 9, 15, 16, 17, 33, 45}) {
        for (const Tint& fill : fills) {
            for (const Tint& tint : tints) {
                SCOPED_TRACE("width " + std::to_string(width) + " fill a " + std::to_string(fill.a) + " tint a " +
                             std::to_string(tint.a));
                Raster wide, baseline;
                for (Raster* r : {&wide, &baseline}) {
                    BaselineScope scope(r == &baseline);
                    r->Resize(48, 3);
                    Patterned(*r);
                    r->Fill({1, 0, 1 + width, 2}, {0, 0, 48, 3}, fill);
                    r->DrawRun(image.pixels.data(), 2, 2, width, tint);
                }
                EXPECT_TRUE(SameBytes(wide, baseline));
                // And a see-through fill is what it should be, not only the same both ways.
                Raster reference;
                reference.Resize(48, 3);
                Patterned(reference);
                for (int x = 1; x < 1 + width; ++x) {
                    const std::uint32_t want =
                        Expected(Premultiplied(fill.r, fill.g, fill.b, fill.a), reference.Row(1)[x], Tint{});
                    for (int shift : {0, 8, 16}) EXPECT_NEAR(Channel(wide.Row(1)[x], shift), Channel(want, shift), 1);
                }
            }
        }
    }
}

// ---- resampling -----------------------------------------------------------------------------

engine::Atlas Sheet(int w, int h, const std::function<std::array<int, 4>(int, int)>& at) {
    return sdltest::MakeAtlas(w, h, at);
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

// A sheet drawn premultiplied (the game's own, as cairo paints it) is drawn from where it lies:
// no copy, no conversion, and a sheet set in its place (a skin switch) is the one drawn.
TEST(SpriteResampler, APremultipliedSheetIsDrawnFromWhereItLies) {
    auto sheetOf = [](std::uint32_t texel) {
        engine::Atlas atlas;
        atlas.width = 64;
        atlas.height = 64;
        std::shared_ptr<engine::PixelBuffer> texels = engine::PixelBuffer::Zeroed(64 * 64);
        std::fill(texels->Data(), texels->Data() + texels->Size(), texel);
        atlas.premultiplied = std::move(texels);
        return atlas;
    };
    SpriteResampler resampler;
    const engine::Atlas day = sheetOf(0x80800000u);  // half-transparent red
    resampler.SetSheet(1, day);
    EXPECT_EQ(resampler.Texels(1), day.premultiplied->Data());
    std::vector<std::uint32_t> out;
    int w = 0, h = 0;
    ASSERT_TRUE(resampler.Render(SpriteKey{1, 0, 0, 64, 64, 64, 64, 0.0f, false}, out, w, h));
    EXPECT_EQ(out[0], 0x80800000u);
    const engine::Atlas night = sheetOf(0xFF0000FFu);
    resampler.SetSheet(1, night);
    EXPECT_EQ(resampler.Texels(1), night.premultiplied->Data());
    ASSERT_TRUE(resampler.Render(SpriteKey{1, 0, 0, 64, 64, 64, 64, 0.0f, false}, out, w, h));
    EXPECT_EQ(out.back(), 0xFF0000FFu);
    // Fewer texels than the size says, or none at all: nothing is kept.
    engine::Atlas tooSmall = sheetOf(0xFF0000FFu);
    tooSmall.height = 65;
    resampler.SetSheet(1, tooSmall);
    EXPECT_EQ(resampler.Texels(1), nullptr);
    resampler.SetSheet(1, night);
    resampler.SetSheet(1, engine::Atlas{});
    EXPECT_EQ(resampler.Texels(1), nullptr);
}

TEST(SpriteResampler, EveryAlphaIsPremultipliedWithOneRounding) {
    // Every alpha with colours across the range, on a sheet whose texel count leaves some
    // over after the four-at-a-time steps.
    const int w = 257, h = 3;
    SpriteResampler resampler;
    auto texel = [](int x, int y) {
        return std::array<int, 4>{(x * 7 + y * 90) % 256, 255 - x % 256, (x * 131) % 256, x % 256};
    };
    resampler.SetSheet(1, Sheet(w, h, texel));
    std::vector<std::uint32_t> out;
    int ow = 0, oh = 0;
    ASSERT_TRUE(resampler.Render(SpriteKey{1, 0, 0, w, h, w, h, 0.0f, false}, out, ow, oh));
    ASSERT_EQ(out.size(), static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::array<int, 4> t = texel(x, y);
            ASSERT_EQ(out[static_cast<std::size_t>(y * w + x)], Premultiplied(t[0], t[1], t[2], t[3])) << x << "," << y;
        }
    }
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

// Neighbouring texels all differ, in colour and in alpha, with wholly clear and wholly
// opaque patches, so a row read from the wrong texel, level or column shows.
engine::Atlas BusySheet() {
    return Sheet(64, 64, [](int x, int y) {
        const int patch = (x / 8 + y / 8) % 3;
        const int a = patch == 0 ? 255 : patch == 1 ? 0 : (x * 29 + y * 13) % 256;
        return std::array<int, 4>{(x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 3) % 256, a};
    });
}

struct RowCase {
    const char* what;
    SpriteKey key;
};

const RowCase kRowCases[] = {
    {"at its own size", {1, 3, 5, 21, 19, 21, 19, 0.0f, false}},
    {"at its own size, flipped", {1, 3, 5, 21, 19, 21, 19, 0.0f, true}},
    {"upscaled", {1, 3, 5, 21, 19, 50, 43, 0.0f, false}},
    {"upscaled, flipped", {1, 3, 5, 21, 19, 50, 43, 0.0f, true}},
    {"slightly shrunk", {1, 2, 1, 48, 40, 43, 37, 0.0f, false}},
    {"stretched one way, squeezed the other", {1, 4, 4, 30, 50, 55, 21, 0.0f, false}},
    {"halved and more", {1, 0, 0, 61, 59, 27, 25, 0.0f, false}},
    {"to a few pixels", {1, 0, 0, 64, 64, 6, 9, 0.0f, true}},
    {"turned a little", {1, 3, 5, 21, 19, 30, 27, 7.5f, false}},
    {"turned a quarter", {1, 3, 5, 21, 19, 30, 27, 90.0f, false}},
    {"turned half, flipped", {1, 3, 5, 21, 19, 30, 27, 180.0f, true}},
    {"turned back and shrunk", {1, 0, 0, 60, 60, 25, 31, -47.0f, false}},
    {"turned three quarters and more, upscaled", {1, 3, 5, 21, 19, 44, 40, 271.5f, false}},
    {"turned a sixth, as a piece turns", {1, 0, 0, 64, 60, 57, 50, 60.0f, false}},
    {"turned a hair", {1, 3, 5, 21, 19, 33, 29, 0.3f, true}},
    {"turned, a few pixels", {1, 0, 0, 64, 64, 3, 4, 33.0f, false}},
};

// Where a row piece goes: row y, columns [x0, x1).
struct Piece {
    int y, x0, x1;
};

// The orders in which the backend asks for pieces of one picture within a frame. The same
// sampler is readied once a frame and serves every area the sprite is drawn in.
std::vector<std::pair<std::string, std::vector<Piece>>> Orders(int w, int h) {
    std::vector<std::pair<std::string, std::vector<Piece>>> orders;
    // Areas one after another, each a piece of columns down every row: pieces of every length
    // up to 20 from every odd column.
    std::vector<Piece> areas;
    for (int x0 = 1; x0 < w; x0 += 2) {
        for (int n = 1; n <= 20; ++n) {
            for (int y = 0; y < h; ++y) areas.push_back({y, x0, x0 + n});
        }
    }
    orders.emplace_back("pieces of every length from odd columns, each down every row", std::move(areas));
    // A repair cut into bands by the backdrop's tiles, each band drawn in two runs of tiles.
    for (int top = 1; top <= 3; ++top) {
        for (int split = 1; split < w; split += 6) {
            std::vector<Piece> bands;
            for (int y0 = 0; y0 < h; y0 = y0 == 0 ? top : y0 + 4) {
                const int y1 = std::min(h, y0 == 0 ? top : y0 + 4);
                for (const auto& [x0, x1] : {std::pair{0, split}, std::pair{split, w}}) {
                    for (int y = y0; y < y1; ++y) bands.push_back({y, x0, x1});
                }
            }
            orders.emplace_back("bands from row " + std::to_string(top) + ", runs split at " + std::to_string(split),
                                std::move(bands));
        }
    }
    // Two changed areas side by side, the first reaching only the sprite's top rows.
    for (int rows = 1; rows <= 3; ++rows) {
        for (int split = 1; split < w; split += 6) {
            std::vector<Piece> two;
            for (int y = 0; y < std::min(rows, h); ++y) two.push_back({y, 0, split});
            for (int y = 0; y < h; ++y) two.push_back({y, split, w});
            orders.emplace_back("the top " + std::to_string(rows) + " rows left of " + std::to_string(split) +
                                    ", then every row right of it",
                                std::move(two));
        }
    }
    return orders;
}

TEST(SpriteSampler, AnyPieceOfAnyRowIsThePictureRenderMakes) {
    SpriteResampler resampler;
    resampler.SetSheet(1, BusySheet());
    for (const Path& path : Paths()) {
        BaselineScope scope(path.baseline);
        for (const RowCase& c : kRowCases) {
            SCOPED_TRACE(std::string(path.name) + ", " + c.what);
            std::vector<std::uint32_t> whole;
            int w = 0, h = 0;
            ASSERT_TRUE(resampler.Render(c.key, whole, w, h));
            for (const auto& [order, pieces] : Orders(w, h)) {
                SpriteSampler sampler;
                ASSERT_TRUE(resampler.Prepare(c.key, sampler));
                ASSERT_EQ(sampler.Width(), w);
                ASSERT_EQ(sampler.Height(), h);
                int wrong = 0;
                std::vector<std::uint32_t> row(static_cast<std::size_t>(w) + 20u);
                for (const Piece& p : pieces) {
                    const int x1 = std::min(p.x1, w);
                    sampler.Row(p.y, p.x0, x1, row.data());
                    for (int x = p.x0; x < x1; ++x) {
                        const std::uint32_t want = whole[static_cast<std::size_t>(p.y * w + x)];
                        const std::uint32_t got = row[static_cast<std::size_t>(x - p.x0)];
                        if (got != want && wrong++ == 0) {
                            ADD_FAILURE() << order << ": row " << p.y << " [" << p.x0 << ", " << x1 << ") pixel " << x
                                          << " is " << std::hex << got << ", the picture has " << want;
                        }
                    }
                }
                EXPECT_EQ(wrong, 0) << order;
            }
        }
    }
}

// A frame's new pictures are readied as it is placed and filled together afterwards, in bands,
// on two threads when there are many pixels: each must be the picture made at once, row index
// and all.
TEST(SpriteCache, PicturesFilledTogetherAreThoseMadeOneByOne) {
    engine::sdl::HelperThread helper;
    SpriteCache atOnce;
    atOnce.SetSheet(1, BusySheet());
    std::vector<SpriteKey> few;
    for (const RowCase& c : kRowCases) few.push_back(c.key);
    std::vector<SpriteKey> many = few;
    // Big enough, together, to be shared: a blast's puffs and a tile growing in.
    many.push_back({1, 0, 0, 64, 64, 230, 230, -24.8f, false});
    many.push_back({1, 0, 0, 64, 64, 201, 201, -36.2f, true});
    many.push_back({1, 2, 1, 48, 40, 170, 147, 0.0f, false});
    for (const auto& [keys, shared] : {std::pair{few, false}, std::pair{many, true}}) {
        SCOPED_TRACE(shared ? "shared" : "alone");
        SpriteCache later;
        later.SetSheet(1, BusySheet());
        later.DeferFilling();
        std::vector<const PixelImage*> made;
        for (const SpriteKey& key : keys) made.push_back(later.Make(key));
        // Asked for again before the fill: the same picture, not a second one.
        EXPECT_EQ(later.Make(keys.front()), made.front());
        EXPECT_EQ(later.FillDeferred(helper), shared);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const PixelImage* want = atOnce.Make(keys[i]);
            ASSERT_NE(want, nullptr);
            ASSERT_NE(made[i], nullptr);
            ASSERT_EQ(made[i]->width, want->width);
            ASSERT_EQ(made[i]->height, want->height);
            EXPECT_TRUE(made[i]->pixels == want->pixels) << "picture " << i;
            ASSERT_EQ(made[i]->rows.size(), want->rows.size());
            for (std::size_t y = 0; y < want->rows.size(); ++y) {
                const auto& a = made[i]->rows[y];
                const auto& b = want->rows[y];
                ASSERT_TRUE(a.visible0 == b.visible0 && a.visible1 == b.visible1 && a.opaque0 == b.opaque0 &&
                            a.opaque1 == b.opaque1)
                    << "picture " << i << ", row " << y;
            }
        }
        // Made again later, outside a frame: at once, as before.
        EXPECT_NE(later.Make({1, 0, 0, 20, 20, 13, 13, 0.0f, false}), nullptr);
        EXPECT_FALSE(later.FillDeferred(helper));
    }
}

// A sprite drawn in a colour of its own at full opacity (an empty cell in the skin's board
// colour) is made tinted once, and then drawn as a copy where it is opaque: the same bytes as
// its untinted picture drawn tinted, made at once or filled with others, on every pixel path.
TEST(SpriteCache, APictureTintedAheadDrawsWhatItsTintedDrawDoes) {
    engine::sdl::HelperThread helper;
    const Tint tint{30, 200, 120, 255};
    const std::uint32_t packed = 0xFF000000u | (30u << 16) | (200u << 8) | 120u;
    for (bool baseline : {false, true}) {
        if (!baseline && !HasAvx2()) continue;
        BaselineScope paths(baseline);
        for (bool deferred : {false, true}) {
            SCOPED_TRACE(std::string(baseline ? "baseline" : "wide") +
                         (deferred ? ", filled later" : ", made at once"));
            SpriteCache cache;
            cache.SetSheet(1, BusySheet());
            for (const SpriteKey& plain :
                 {SpriteKey{1, 0, 0, 64, 64, 47, 47, 0.0f, false}, SpriteKey{1, 2, 1, 48, 40, 170, 147, 0.0f, false},
                  SpriteKey{1, 0, 0, 64, 64, 90, 90, -24.8f, true}}) {
                SpriteKey tinted = plain;
                tinted.tint = packed;
                const PixelImage* untintedImage = cache.Make(plain);
                if (deferred) cache.DeferFilling();
                const PixelImage* tintedImage = cache.Make(tinted);
                if (deferred) cache.FillDeferred(helper);
                ASSERT_NE(untintedImage, nullptr);
                ASSERT_NE(tintedImage, nullptr);
                ASSERT_NE(untintedImage, tintedImage) << "a picture of its own";
                Raster a, b;
                for (Raster* r : {&a, &b}) {
                    r->Resize(200, 180);
                    r->Fill({0, 0, 200, 180}, {0, 0, 200, 180}, Tint{40, 120, 200, 255});
                }
                a.Draw(*untintedImage, 3, 5, {0, 0, 200, 180}, tint);
                b.Draw(*tintedImage, 3, 5, {0, 0, 200, 180}, Tint{});
                for (int y = 0; y < 180; ++y) {
                    for (int x = 0; x < 200; ++x) ASSERT_EQ(a.Row(y)[x], b.Row(y)[x]) << "pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(SpriteSampler, BothPathsMakeTheSamePictures) {
    if (!HasAvx2()) GTEST_SKIP() << "this processor has only the baseline paths";
    SpriteResampler resampler;
    resampler.SetSheet(1, BusySheet());
    for (const RowCase& c : kRowCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> wide, baseline;
        int w = 0, h = 0;
        ASSERT_TRUE(resampler.Render(c.key, wide, w, h));
        {
            BaselineScope scope(true);
            ASSERT_TRUE(resampler.Render(c.key, baseline, w, h));
        }
        ASSERT_EQ(wide.size(), baseline.size());
        int differ = 0;
        for (std::size_t i = 0; i < wide.size(); ++i) {
            if (wide[i] != baseline[i] && differ++ == 0) {
                ADD_FAILURE() << "pixel " << i % static_cast<std::size_t>(w) << "," << i / static_cast<std::size_t>(w)
                              << " is " << std::hex << wide[i] << " on the wide path, " << baseline[i]
                              << " on the baseline";
            }
        }
        EXPECT_EQ(differ, 0) << "of " << wide.size() << " pixels";
    }
}

TEST(SpriteSampler, AFlippedUprightSpriteIsTheMirrorImageOfItself) {
    SpriteResampler resampler;
    resampler.SetSheet(1, BusySheet());
    for (const Path& path : Paths()) {
        BaselineScope scope(path.baseline);
        for (const RowCase& c : kRowCases) {
            if (c.key.angleDeg != 0.0f) continue;
            SCOPED_TRACE(std::string(path.name) + ", " + c.what);
            SpriteKey flipped = c.key;
            flipped.flipX = true;
            SpriteKey upright = c.key;
            upright.flipX = false;
            std::vector<std::uint32_t> mirror, plain;
            int w = 0, h = 0;
            ASSERT_TRUE(resampler.Render(flipped, mirror, w, h));
            ASSERT_TRUE(resampler.Render(upright, plain, w, h));
            int wrong = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t got = mirror[static_cast<std::size_t>(y * w + x)];
                    const std::uint32_t want = plain[static_cast<std::size_t>(y * w + (w - 1 - x))];
                    if (got != want && wrong++ == 0) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got << ", its mirror "
                                      << want;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "of " << w * h << " pixels";
        }
    }
}

TEST(SpriteSampler, APictureStretchedToItsOwnSizeIsThePicture) {
    std::vector<std::uint32_t> picture;
    const int w = 29, h = 7;
    for (int i = 0; i < w * h; ++i) {
        picture.push_back(Premultiplied((i * 97) % 256, (i * 31) % 256, 90, (i * 53) % 256));
    }
    SpriteSampler stretch;
    ASSERT_TRUE(SpriteSampler::Stretch(picture.data(), w, h, w, h, stretch));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        stretch.Row(y, 0, w, row.data());
        EXPECT_TRUE(std::equal(row.begin(), row.end(), picture.begin() + y * w)) << "row " << y;
        stretch.Row(y, 5, 18, row.data());
        EXPECT_TRUE(std::equal(row.begin(), row.begin() + 13, picture.begin() + y * w + 5)) << "part of row " << y;
    }
    EXPECT_FALSE(SpriteSampler::Stretch(picture.data(), w, h, 0, h, stretch));
    EXPECT_FALSE(SpriteSampler::Stretch(nullptr, w, h, w, h, stretch));
}

}  // namespace
