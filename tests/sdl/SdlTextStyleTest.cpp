// Outlined and shrink-to-fit text through the real SDL backend: where the rim lands, how it
// fades with its label, how far a label shrinks, and that repairs of a frame take both along.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "SdlTestSupport.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/UiText.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"
#include "engine/sdl/Raster.h"
#include "engine/sdl/SdlText.h"

using namespace sdltest;
using engine::Color;
using engine::DrawList;
using engine::DrawRect;
using engine::DrawText;
using engine::Image;
using engine::TextAlign;
using engine::sdl::PixelRect;

namespace {

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

DrawText Label(const std::string& s, float x, float y, float w, float h, float size) {
    DrawText t;
    t.text = s;
    t.x = x;
    t.y = y;
    t.width = w;
    t.height = h;
    t.sizePx = size;
    return t;
}

DrawText Outlined(DrawText t, float px, Color color = Color(0.0f, 0.0f, 1.0f)) {
    t.outlinePx = px;
    t.outlineColor = color;
    return t;
}

PixelRect Grown(const PixelRect& r, int by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

std::string Describe(const PixelRect& r) {
    return "(" + std::to_string(r.x0) + "," + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) + "," +
           std::to_string(r.y1) + ")";
}

bool IsBlack(const Image& image, int x, int y) { return PixelAt(image, x, y) == kBlack; }

class StyledTextTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (HasFatalFailure()) return;
        if (!backend->Stats().fontFound) GTEST_SKIP() << "no font on this machine";
    }

    Image DrawOne(const DrawText& t) {
        DrawList list;
        list.clearColor = FromBytes(0, 0, 0);
        list.commands.push_back(t);
        return PresentAndCapture(list);
    }

    // Its own renderer, asked where text lands at any scale without drawing it.
    engine::sdl::TextRenderer renderer;
};

// ---- Outline ----

TEST_F(StyledTextTest, OutlineRimsTheGlyphsInItsColourAndStaysUnderThem) {
    DrawText plain = Label("Tazzle 42", 20, 100, 230, 100, 40);
    plain.color = FromBytes(255, 0, 0);
    const DrawText rimmed = Outlined(plain, 3);
    const Image before = DrawOne(plain);
    const Image after = DrawOne(rimmed);

    int glyph = 0, glyphCovered = 0;
    int rim = 0, rimMissing = 0;
    for (int y = 1; y < kHeight - 1; ++y) {
        for (int x = 1; x < kWidth - 1; ++x) {
            if (PixelAt(before, x, y) == kRed) {
                ++glyph;
                if (PixelAt(after, x, y) != kRed) ++glyphCovered;
                continue;
            }
            if (!IsBlack(before, x, y)) continue;
            // Background within two pixels of a solid glyph pixel is at most one and a half from
            // the glyph's edge: well inside a three pixel rim.
            bool nearGlyph = false;
            for (int dy = -2; dy <= 2 && !nearGlyph; ++dy) {
                for (int dx = -2; dx <= 2 && !nearGlyph; ++dx) nearGlyph = PixelAt(before, x + dx, y + dy) == kRed;
            }
            if (!nearGlyph) continue;
            ++rim;
            if (!Near(PixelAt(after, x, y), kBlue, 8)) ++rimMissing;
        }
    }
    EXPECT_GT(glyph, 100);
    EXPECT_EQ(glyphCovered, 0) << "solid glyph pixels no longer the glyph colour";
    EXPECT_GT(rim, 200);
    EXPECT_EQ(rimMissing, 0) << "pixels just outside the glyphs not in the outline colour";

    // The rim reaches the outline's width past the glyphs on every side, and no further than
    // the renderer says it draws.
    const PixelRect plainBounds = renderer.Bounds(plain, 1.0f);
    const PixelRect rimBounds = renderer.Bounds(rimmed, 1.0f);
    int inkX0 = kWidth, inkX1 = -1, inkY0 = kHeight, inkY1 = -1, plainX0 = kWidth, plainX1 = -1, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!IsBlack(before, x, y)) {
                plainX0 = std::min(plainX0, x);
                plainX1 = std::max(plainX1, x);
            }
            if (IsBlack(after, x, y)) continue;
            if (x < rimBounds.x0 || x >= rimBounds.x1 || y < rimBounds.y0 || y >= rimBounds.y1) ++outside;
            inkX0 = std::min(inkX0, x);
            inkX1 = std::max(inkX1, x);
            inkY0 = std::min(inkY0, y);
            inkY1 = std::max(inkY1, y);
        }
    }
    EXPECT_EQ(outside, 0) << "ink outside " << Describe(rimBounds);
    EXPECT_NEAR(plainX0 - inkX0, 3, 1);
    EXPECT_NEAR(inkX1 - plainX1, 3, 1);
    EXPECT_GE(inkY0, plainBounds.y0 - 3);
    EXPECT_LE(inkY1, plainBounds.y1 + 2);
}

TEST_F(StyledTextTest, BoundsGrowByTheOutlineAsShownOnTheScreen) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float outlinePx;
        float outlineAlpha;
        float scale;
        int grow;
    } cases[] = {
        {1.0f, 1.0f, 1.0f, 1},
        {3.0f, 1.0f, 1.0f, 3},
        {1.5f, 1.0f, 2.0f, 3},  // in surface pixels, like the size
        {2.4f, 1.0f, 1.0f, 2},  // whole pixels
        {3.0f, 0.0f, 1.0f, 0},  // an invisible rim takes no room
        {0.0f, 1.0f, 1.0f, 0},
        {nan, 1.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("outline " + std::to_string(c.outlinePx) + " alpha " + std::to_string(c.outlineAlpha) + " scale " +
                     std::to_string(c.scale));
        const DrawText plain = Label("Best\n1200", 10, 20, 200, 120, 30);
        const DrawText rimmed = Outlined(plain, c.outlinePx, Color(0.0f, 0.0f, 0.0f, c.outlineAlpha));
        const PixelRect expected = Grown(renderer.Bounds(plain, c.scale), c.grow);
        const PixelRect got = renderer.Bounds(rimmed, c.scale);
        EXPECT_TRUE(got == expected) << Describe(got) << ", want " << Describe(expected);
    }
}

TEST_F(StyledTextTest, PlainTextAtTheSizeOfAnOutlinedOneKeepsItsShape) {
    engine::sdl::TextRenderer fresh;
    const DrawText plain = Label("Merge!", 0, 0, 270, 80, 36);
    const PixelRect alone = fresh.Bounds(plain, 1.0f);
    DrawText other = Outlined(Label("Score", 0, 100, 270, 80, 36), 4);
    ASSERT_FALSE(renderer.Bounds(other, 1.0f).Empty());
    EXPECT_TRUE(renderer.Bounds(plain, 1.0f) == alone) << "the outline leaked into the plain font";
}

// The engine's rule, seen on the screen: a rim fades with its text's colour and with the
// groups above it, on top of its own alpha. Strokes thicker than the rim show whether the rim
// is solid under them: a fading glyph stays one flat colour.
TEST_F(StyledTextTest, OutlineFadesWithTheTextColourAndItsGroup) {
    engine::HeadlessBackend headless{kWidth, kHeight};  // a quarter of the reference canvas
    engine::ScriptedPlatform platform;
    engine::MemoryStorage storage;
    engine::PrefsStore prefs{storage};
    prefs.Load();
    engine::Engine e{headless, platform, prefs, 7};
    engine::GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* panel = e.CreateObject("Panel", &canvas->transform());
    auto* group = panel->AddComponent<engine::ui::CanvasGroup>();
    engine::GameObject* object = e.CreateObject("Label", &panel->transform());
    object->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 400.0f});
    auto* label = object->AddComponent<engine::ui::Text>();
    label->text = "Hex";
    label->fontSize = 240.0f;
    label->outlineWidth = 8.0f;

    struct Case {
        float textAlpha, groupAlpha, outlineAlpha;
    } cases[] = {{1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.8f}, {0.5f, 0.5f, 1.0f}, {0.2f, 1.0f, 0.5f}};
    int probeX = -1, probeY = -1;
    std::vector<std::pair<int, int>> solid;
    for (const Case& c : cases) {
        SCOPED_TRACE("text " + std::to_string(c.textAlpha) + " group " + std::to_string(c.groupAlpha) + " outline " +
                     std::to_string(c.outlineAlpha));
        label->color = Color(1.0f, 0.0f, 0.0f, c.textAlpha);
        label->outlineColor = Color(0.0f, 0.0f, 1.0f, c.outlineAlpha);
        group->alpha = c.groupAlpha;
        e.Step(true);
        const DrawList& list = e.lastDrawList();
        ASSERT_EQ(list.commands.size(), 1u);
        const auto* drawn = std::get_if<DrawText>(&list.commands[0]);
        ASSERT_NE(drawn, nullptr);
        EXPECT_FLOAT_EQ(drawn->sizePx, 60.0f);
        EXPECT_FLOAT_EQ(drawn->outlinePx, 2.0f) << "scaled like the size";
        const float alpha = c.textAlpha * c.groupAlpha * c.outlineAlpha;
        EXPECT_FLOAT_EQ(drawn->outlineColor.a, alpha);

        const Image image = PresentAndCapture(list);
        if (probeX < 0) {
            // A pixel of pure rim, found on the opaque frame.
            for (int y = 0; y < kHeight && probeX < 0; ++y) {
                for (int x = 0; x < kWidth && probeX < 0; ++x) {
                    if (PixelAt(image, x, y) == kBlue) {
                        probeX = x;
                        probeY = y;
                    }
                }
            }
            ASSERT_GE(probeX, 0) << "no rim pixel";
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    if (PixelAt(image, x, y) == kRed) solid.emplace_back(x, y);
                }
            }
            ASSERT_GT(solid.size(), 200u);
        }
        const int blue = static_cast<int>(std::lround(255.0f * alpha));
        EXPECT_TRUE(Near(PixelAt(image, probeX, probeY), {0, 0, blue, 255}, 2));
        const Rgba flat = PixelAt(image, solid[0].first, solid[0].second);
        int banded = 0;
        for (auto [x, y] : solid) banded += Near(PixelAt(image, x, y), flat, 1) ? 0 : 1;
        EXPECT_EQ(banded, 0) << "glyph pixels unlike (" << flat[0] << "," << flat[1] << "," << flat[2] << ")";
    }
}

// ---- Shrink to fit ----

// Each case against the plain text drawn at every size from the asked one down: the flag must
// give exactly the largest that fits, and leave a text that fits as it was.
TEST_F(StyledTextTest, ShrinkToFitDrawsTheLargestWholeSizeThatFits) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        float size;
        float outlinePx;
        float scale;
        TextAlign align;
        bool fitsAsAsked;
    } cases[] = {
        {"too long", "Best score 12345", 120, 40, 0, 1, TextAlign::Center, false},
        {"the long line is the second", "OK\nA much longer line", 150, 36, 0, 1, TextAlign::Left, false},
        {"outline counts", "Merge!", 100, 48, 4, 1, TextAlign::Right, false},
        {"on a big window", "Best score 12345", 120, 40, 0, 2, TextAlign::Center, false},
        {"fits already", "42", 200, 40, 0, 1, TextAlign::Center, true},
        {"fits already with outline", "Play", 200, 40, 3, 1, TextAlign::Center, true},
        {"no room at all", "Hello", 2, 20, 0, 1, TextAlign::Center, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawText asked = Outlined(Label(c.text, 30, 50, c.width, 100, c.size), c.outlinePx);
        asked.align = c.align;
        DrawText shrunk = asked;
        shrunk.shrinkToFit = true;
        const int boxPx = static_cast<int>(std::floor(c.width * c.scale));
        const int askedPx = static_cast<int>(std::lround(c.size * c.scale));

        PixelRect expected;
        for (int px = askedPx; px >= 1; --px) {
            DrawText at = asked;
            at.sizePx = static_cast<float>(px) / c.scale;
            expected = renderer.Bounds(at, c.scale);
            if (expected.x1 - expected.x0 <= boxPx) break;
        }
        const PixelRect plain = renderer.Bounds(asked, c.scale);
        const PixelRect got = renderer.Bounds(shrunk, c.scale);
        EXPECT_TRUE(got == expected) << Describe(got) << ", want " << Describe(expected);
        ASSERT_FALSE(got.Empty());
        if (c.fitsAsAsked) {
            EXPECT_TRUE(got == plain) << "a text that fits keeps its size";
        } else {
            EXPECT_GT(plain.x1 - plain.x0, boxPx) << "the case should need shrinking";
            EXPECT_LT(got.y1 - got.y0, plain.y1 - plain.y0);
            // The glyphs are aligned as without a rim, so a rim may reach past the box's edge
            // by its width; the whole is never wider than the box.
            const int rim = static_cast<int>(std::lround(c.outlinePx * c.scale));
            if (boxPx > 10) {
                EXPECT_GE(got.x0, static_cast<int>(30 * c.scale) - rim);
                EXPECT_LE(got.x1, static_cast<int>((30 + c.width) * c.scale) + rim);
            }
        }
    }
}

TEST_F(StyledTextTest, AShrunkLabelStaysInsideItsBoxFrameAfterFrame) {
    const int boxX = 60, boxW = 150;
    DrawText spilling = Label("Best score 12345", boxX, 150, boxW, 100, 40);
    DrawText shrunk = spilling;
    shrunk.shrinkToFit = true;

    Ink wide = FindInk(DrawOne(spilling), 0, 0, kWidth, kHeight, kBlack);
    EXPECT_TRUE(wide.minX < boxX || wide.maxX >= boxX + boxW) << "the plain label should spill out";

    const Image first = DrawOne(shrunk);
    Ink inside = FindInk(first, boxX, 0, boxX + boxW, kHeight, kBlack);
    Ink all = FindInk(first, 0, 0, kWidth, kHeight, kBlack);
    EXPECT_GT(inside.count, 100);
    EXPECT_EQ(all.count, inside.count) << "ink outside the box";
    EXPECT_NEAR(inside.CenterX(), boxX + boxW / 2.0, 3.0);
    for (int frame = 0; frame < 30; ++frame) {
        DrawList list;
        list.clearColor = FromBytes(0, 0, 0);
        list.commands.push_back(shrunk);
        // Something else changing every frame, so the label is drawn again each time.
        list.commands.push_back(Label(std::to_string(frame), 0, 400, kWidth, 60, 30));
        backend->Present(list);
    }
    const Image later = DrawOne(shrunk);
    EXPECT_EQ(first.rgba, later.rgba) << "the fitted size must not change from frame to frame";
}

TEST_F(StyledTextTest, AFitIsWorkedOutOnceAndForgottenWithItsText) {
    DrawText shrunk = Label("Best score 12345", 0, 0, 120, 60, 40);
    shrunk.shrinkToFit = true;
    const PixelRect first = renderer.Bounds(shrunk, 1.0f);
    renderer.EndFrame();
    const std::size_t fonts = renderer.OpenFontCount();
    for (int frame = 0; frame < 60; ++frame) {
        EXPECT_TRUE(renderer.Bounds(shrunk, 1.0f) == first);
        renderer.EndFrame();
    }
    EXPECT_EQ(renderer.CachedFitCount(), 1u);
    EXPECT_EQ(renderer.OpenFontCount(), fonts) << "no sizes tried again";

    using engine::sdl::TextRenderer;
    for (std::uint64_t frame = 0; frame <= TextRenderer::kUnusedFramesBeforeEviction + 1; ++frame) renderer.EndFrame();
    EXPECT_EQ(renderer.CachedFitCount(), 0u);
    EXPECT_EQ(renderer.CachedLineCount(), 0u);
    EXPECT_EQ(renderer.OpenFontCount(), fonts) << "fonts outlive their lines";
    for (std::uint64_t frame = 0; frame <= TextRenderer::kUnusedFramesBeforeClosing; ++frame) renderer.EndFrame();
    EXPECT_EQ(renderer.OpenFontCount(), 0u);
}

// Fonts are kept for minutes, so what bounds them is their number: past it the ones drawn
// longest ago are closed, and one drawn this frame never is.
TEST_F(StyledTextTest, KeptFontsStayWithinTheirNumberClosingTheOldestFirst) {
    using engine::sdl::TextRenderer;
    const DrawText recurring = Outlined(Label("COMBO!", 0, 0, 900, 200, 96), 6);
    const PixelRect first = renderer.Bounds(recurring, 1.0f);
    renderer.EndFrame();
    // Every size from 10 px up, a new one each frame, and the recurring one now and then.
    const int sizes = static_cast<int>(TextRenderer::kMaxOpenFonts) * 3;
    for (int frame = 0; frame < sizes; ++frame) {
        renderer.Bounds(Label("x", 0, 0, 900, 200, 10.0f + static_cast<float>(frame)), 1.0f);
        if (frame % 10 == 0) {
            EXPECT_TRUE(renderer.Bounds(recurring, 1.0f) == first);
        }
        renderer.EndFrame();
        EXPECT_LE(renderer.OpenFontCount(), TextRenderer::kMaxOpenFonts) << "frame " << frame;
    }
    EXPECT_EQ(renderer.OpenFontCount(), TextRenderer::kMaxOpenFonts);
    // The newest size and the recurring one are open: asking for them opens nothing.
    renderer.Bounds(recurring, 1.0f);
    renderer.Bounds(Label("x", 0, 0, 900, 200, 10.0f + static_cast<float>(sizes - 1)), 1.0f);
    EXPECT_EQ(renderer.OpenFontCount(), TextRenderer::kMaxOpenFonts);
    // The first size was closed long ago: asking for it opens it again.
    renderer.Bounds(Label("x", 0, 0, 900, 200, 10.0f), 1.0f);
    EXPECT_EQ(renderer.OpenFontCount(), TextRenderer::kMaxOpenFonts + 1);
}

// Lines are bounded by their pixels too: a burst of big lines is cut back to the budget once
// its frame is over, the ones drawn longest ago first, while a frame's own lines all stay
// until it ends; and what is kept to be set in again stays within its own budget.
TEST_F(StyledTextTest, KeptLinesStayWithinTheirBytesDroppingTheOldestFirst) {
    using engine::sdl::TextRenderer;
    const DrawText recurring = Label("Best", 0, 0, 2000, 400, 300);
    renderer.Bounds(recurring, 1.0f);
    renderer.EndFrame();
    std::size_t most = 0;
    for (int frame = 0; frame < 12; ++frame) {
        renderer.Bounds(recurring, 1.0f);
        // Four big new lines a frame, each some 1.5 MB.
        for (int i = 0; i < 4; ++i) {
            renderer.Bounds(Label(std::to_string(100000 + frame * 4 + i), 0, 0, 3000, 400, 300), 1.0f);
        }
        const std::size_t lines = renderer.CachedLineCount();
        renderer.EndFrame();
        most = std::max(most, renderer.LineBytes());
        EXPECT_LE(renderer.LineBytes(), TextRenderer::kMaxLineBytes + TextRenderer::kMaxSpareBytes) << "frame " << frame;
        EXPECT_LE(renderer.CachedLineCount(), lines);
    }
    EXPECT_GT(most, TextRenderer::kMaxLineBytes / 2) << "the lines were big enough to reach the budget";
    // The line drawn on every frame was never the one to go: it is set again without a font
    // or a picture being made (its bounds come straight from the kept line).
    const std::size_t linesBefore = renderer.CachedLineCount();
    renderer.Bounds(recurring, 1.0f);
    EXPECT_EQ(renderer.CachedLineCount(), linesBefore);
}

// A new line is set in the memory of one forgotten lately; nothing of the old one may show.
TEST_F(StyledTextTest, ALineSetWhereAForgottenOneWasIsTheLineAlone) {
    using engine::sdl::TextRenderer;
    auto draw = [](TextRenderer& r, const DrawText& t) {
        engine::sdl::Raster raster;
        raster.Resize(kWidth, kHeight);
        const PixelRect all{0, 0, kWidth, kHeight};
        raster.Fill(all, all, engine::sdl::Tint{0, 0, 0, 255});
        r.Draw(t, 1.0f, raster, all);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y) pixels.insert(pixels.end(), raster.Row(y), raster.Row(y) + kWidth);
        return pixels;
    };
    const DrawText wide = Label("88888888", 0, 0, kWidth, 200, 120);
    const DrawText narrow = Label("1", 0, 0, kWidth, 200, 60);
    draw(renderer, wide);
    for (std::uint64_t frame = 0; frame <= TextRenderer::kUnusedFramesBeforeEviction + 1; ++frame) renderer.EndFrame();
    ASSERT_EQ(renderer.CachedLineCount(), 0u);
    TextRenderer fresh;
    EXPECT_EQ(draw(renderer, narrow), draw(fresh, narrow));
}

// ---- Repairs ----

// A frame is repaired only where something changed; the old rim and the old size of a label
// must be inside what is repainted, or they stay on screen.
TEST_F(StyledTextTest, RepairedFramesTakeTheRimAndTheFittedSizeAlong) {
    const DrawText rimmed = Outlined(Label("Tazzle", 40, 100, 190, 80, 40), 4);
    DrawText moved = rimmed;
    moved.x += 7.0f;
    moved.y += 5.0f;
    DrawText thinner = rimmed;
    thinner.outlinePx = 1.0f;
    DrawText fitted = Outlined(Label("Best score 12345", 40, 100, 190, 80, 40), 3);
    fitted.shrinkToFit = true;
    DrawText longer = fitted;
    longer.text = "Best score 1234567";
    DrawText unfitted = fitted;
    unfitted.shrinkToFit = false;
    struct Case {
        const char* name;
        DrawText before;
        bool drawnAfter;
        DrawText after;
    } cases[] = {
        {"removed", rimmed, false, {}},
        {"moved", rimmed, true, moved},
        {"thinner rim", rimmed, true, thinner},
        {"shrunk further", fitted, true, longer},
        {"shrink turned off", fitted, true, unfitted},
    };
    const DrawRect kStill{0.0f, 300.0f, 270.0f, 40.0f, FromBytes(40, 200, 90)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        list.clearColor = FromBytes(0, 0, 0);
        list.commands.push_back(kStill);
        list.commands.push_back(c.before);
        backend->Present(list);
        list.commands.pop_back();
        if (c.drawnAfter) list.commands.push_back(c.after);
        const std::uint64_t repairs = backend->Stats().partialRedraws;
        backend->Present(list);
        EXPECT_EQ(backend->Stats().partialRedraws, repairs + 1) << "a repair, not a full redraw";
        Image kept, full;
        ASSERT_TRUE(backend->CaptureKeptFrame(kept));
        ASSERT_TRUE(backend->Capture(full));
        EXPECT_EQ(kept.rgba, full.rgba);
    }
}

}  // namespace
