// Window, drawing and capture of the SDL backend, checked on the pixels it really produces.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "SdlTestSupport.h"

using namespace sdltest;
using engine::Color;
using engine::DrawList;
using engine::DrawRect;
using engine::DrawSprite;
using engine::DrawText;
using engine::Image;

namespace {

// The same colour in two forms, bytes to compare pixels with and a Color to put in the draw list.
// Change both together, or the background checks fail.
const Rgba kClear{20, 30, 60, 255};
const Color kClearColor = FromBytes(20, 30, 60);

// Position is the centre, not a corner: centre 200,60 with size 50x50 covers x 175 to 225 and y 35
// to 85. Source offset, angle, flip and tint keep the defaults of DrawSprite until a test sets
// them.
DrawSprite Sprite(int texture, int srcW, int srcH, float cx, float cy, float w, float h) {
    DrawSprite s;
    s.texture = texture;
    s.srcW = srcW;
    s.srcH = srcH;
    s.centerX = cx;
    s.centerY = cy;
    s.width = w;
    s.height = h;
    return s;
}

}  // namespace

// Each case spoils one side only, by zero, a negative or a huge value, so both width and height
// have to be checked. The refusal must come with a message that fits on one line.
TEST(SdlBackendCreate, RejectsUnusableSurfaceSizes) {
    UseHeadlessDrivers();
    struct Case {
        int w, h;
    } cases[] = {{0, 960}, {540, 0}, {-540, 960}, {540, -1}, {100000, 960}};
    for (const Case& c : cases) {
        engine::SdlOptions options;
        options.width = c.w;
        options.height = c.h;
        options.hidden = true;
        std::string error;
        EXPECT_EQ(engine::SdlBackend::Create(options, error), nullptr) << c.w << "x" << c.h;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(SdlBackendCreate, OnlyOneAtATimeAndAnotherAfterIt) {
    UseHeadlessDrivers();
    engine::SdlOptions options;
    // Width and height are left alone, so the 540x960 expected below are the defaults of
    // SdlOptions.
    options.hidden = true;
    std::string error;
    auto first = engine::SdlBackend::Create(options, error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(first->ScreenWidth(), 540);
    EXPECT_EQ(first->ScreenHeight(), 960);

    // The second Create writes to its own string, so the message checked here cannot be one left
    // from the first call.
    std::string secondError;
    EXPECT_EQ(engine::SdlBackend::Create(options, secondError), nullptr);
    EXPECT_FALSE(secondError.empty());

    // The limit is on backends alive at the same time: the first has to be destroyed before Create
    // can succeed again.
    first.reset();
    auto again = engine::SdlBackend::Create(options, error);
    ASSERT_NE(again, nullptr) << error;
    // The first one's shutdown must not have left the new one without a working renderer.
    DrawList list;
    list.clearColor = kClearColor;
    again->Present(list);
    Image image;
    ASSERT_TRUE(again->Capture(image));
    EXPECT_TRUE(Near(PixelAt(image, 10, 10), kClear));
}

TEST_F(BackendTest, DrawsIntoTheWindowSurfaceOfTheChosenDriver) {
    engine::SdlStats stats = backend->Stats();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // An ASSERT, because the next line compares the name as text and needs a real pointer.
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(stats.videoDriver, chosen);
    EXPECT_EQ(stats.renderer, "surface");
    EXPECT_EQ(backend->ScreenWidth(), kWidth);
    EXPECT_EQ(backend->ScreenHeight(), kHeight);
}

TEST_F(BackendTest, CaptureBeforeAnyPresentIsRefused) {
    Image image;
    // Filled with junk first, so the checks below prove that a refused Capture empties the image
    // and not merely that a new Image starts empty.
    image.width = 3;
    image.rgba.assign(12, 7);
    EXPECT_FALSE(backend->Capture(image));
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.rgba.empty());
}

TEST_F(BackendTest, SceneWithRectSpriteAndTextLandsWhereAsked) {
    backend->UploadTexture(1, MakeAtlas(2, 2, [](int, int) { return Rgba{255, 255, 255, 255}; }));
    DrawList list;
    list.clearColor = kClearColor;
    // Covers x 20 to 79 and y 30 to 69. The background probes at 19, 81 and 71 lie just outside
    // it, so a shift of two pixels shows up.
    list.commands.push_back(Rect(20, 30, 60, 40, FromBytes(255, 0, 0)));
    DrawSprite sprite = Sprite(1, 2, 2, 200, 60, 50, 50);
    // The sheet is plain white, so the pixel on screen is the tint itself.
    sprite.tint = FromBytes(0, 200, 100);
    list.commands.push_back(sprite);
    DrawText text;
    text.text = "Tazzle 42";
    text.x = 20;
    text.y = 300;
    text.width = 230;
    text.height = 80;
    text.sizePx = 36;
    text.color = Color::white();
    list.commands.push_back(text);

    Image image = PresentAndCapture(list);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    ASSERT_EQ(image.rgba.size(), static_cast<std::size_t>(kWidth * kHeight * 4));

    // Only the first element names its type; the loop takes the list's type from it, and the bare
    // braces after it become pairs too.
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {150, 200}, {19, 50}, {81, 50}, {50, 71}}) {
        EXPECT_TRUE(Near(PixelAt(image, x, y), kClear)) << "background at " << x << "," << y;
    }
    for (auto [x, y] : {std::pair{21, 31}, {50, 50}, {78, 68}}) {
        EXPECT_TRUE(Near(PixelAt(image, x, y), {255, 0, 0, 255})) << "rect at " << x << "," << y;
    }
    for (auto [x, y] : {std::pair{200, 60}, {180, 40}, {220, 80}}) {
        EXPECT_TRUE(Near(PixelAt(image, x, y), {0, 200, 100, 255})) << "sprite at " << x << "," << y;
    }
    EXPECT_TRUE(Near(PixelAt(image, 200, 90), kClear)) << "below the sprite";

    // The text's own box, x 20 to 250 and y 300 to 380.
    Ink inside = FindInk(image, 20, 300, 250, 380, kClear);
    EXPECT_GT(inside.count, 100);
    // Starts at y 100, below the rectangle (ends at 70) and the sprite (ends at 85), so the only
    // ink left to count is text. Equal counts mean none of it lies outside the box.
    Ink all = FindInk(image, 0, 100, kWidth, kHeight, kClear);
    EXPECT_EQ(all.count, inside.count) << "text spilled out of its box";
    // Text checks also fail where no font was found, so a failure prints that fact beside it.
    if (HasFailure()) {
        std::fprintf(stderr, "font found: %d\n", static_cast<int>(backend->Stats().fontFound));
    }
}

TEST_F(BackendTest, RectsBlendWithStraightAlphaInOrder) {
    DrawList list;
    list.clearColor = FromBytes(0, 0, 0);
    list.commands.push_back(Rect(0, 0, 100, 100, FromBytes(255, 255, 255, 128)));
    list.commands.push_back(Rect(50, 0, 100, 100, FromBytes(0, 0, 255)));  // drawn over the first
    list.commands.push_back(Rect(200, 0, 0, 50, FromBytes(255, 0, 0)));    // empty: nothing
    list.commands.push_back(Rect(200, 0, 50, -50, FromBytes(255, 0, 0)));  // negative: nothing
    Image image = PresentAndCapture(list);
    // White at alpha 128 over black gives 255 * 128 / 255 = 128. The next probe, x 75, lies in
    // both rectangles, where the later opaque blue must win.
    EXPECT_TRUE(Near(PixelAt(image, 25, 50), {128, 128, 128, 255}));
    EXPECT_TRUE(Near(PixelAt(image, 75, 50), {0, 0, 255, 255}));
    // Inside the area the negative height would cover if its sign were dropped, x 200 to 250 and y
    // 0 to 50.
    EXPECT_TRUE(Near(PixelAt(image, 210, 10), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(PixelAt(image, 210, 60), {0, 0, 0, 255}));
}

// An opaque rectangle over the whole screen hides what was drawn before it, and nothing else:
// not what comes after it, not what an almost opaque or a smaller one leaves showing.
TEST_F(BackendTest, OnlyWhatAnOpaqueRectangleCoversIsHidden) {
    backend->UploadTexture(5, MakeAtlas(2, 2, [](int, int) { return Rgba{255, 255, 255, 255}; }));
    const Color green = FromBytes(0, 100, 0);
    struct Case {
        const char* name;
        Color cover;
        float coverHeight;
        Rgba underSprite;  // where the first sprite lies, under the cover
        Rgba belowCover;   // the clear colour's place, below a short cover
    };
    const float full = static_cast<float>(kHeight);
    // Alpha 250 lets 5/255 of what lies below through. Over the white sprite: red 5, green 100 *
    // 250 / 255 + 5 = 103. Over the clear colour: red 0.4, green 98.0 + 0.6 = 99, blue 1.2. If
    // this cover were treated as opaque, the first probe would read 0, 100, 0.
    const Case cases[] = {
        {"opaque, whole screen", green, full, {0, 100, 0, 255}, {0, 100, 0, 255}},
        {"almost opaque", FromBytes(0, 100, 0, 250), full, {5, 103, 5, 255}, {0, 99, 1, 255}},
        {"opaque, top half", green, full / 2, {0, 100, 0, 255}, kClear},
    };
    for (const Case& c : cases) {
        DrawList list;
        list.clearColor = kClearColor;
        list.commands.push_back(Sprite(5, 2, 2, 50, 50, 40, 40));
        list.commands.push_back(Rect(0, 0, static_cast<float>(kWidth), c.coverHeight, c.cover));
        // Comes after the cover in the list, so it must show in all three cases, whatever is left
        // out below the cover.
        DrawSprite above = Sprite(5, 2, 2, 150, 50, 40, 40);
        above.tint = FromBytes(255, 0, 0);
        list.commands.push_back(above);
        Image image = PresentAndCapture(list);
        EXPECT_TRUE(Near(PixelAt(image, 50, 50), c.underSprite, 1)) << c.name;
        EXPECT_TRUE(Near(PixelAt(image, 150, 50), {255, 0, 0, 255})) << c.name << ": drawn after the cover";
        EXPECT_TRUE(Near(PixelAt(image, 10, kHeight - 10), c.belowCover, 1)) << c.name;
    }
}

TEST_F(BackendTest, SheetPixelsAreStraightAlphaAndTintMultiplies) {
    // One half-transparent red texel: straight alpha means it covers half, not that it is dark.
    backend->UploadTexture(3, MakeAtlas(4, 4, [](int, int) { return Rgba{255, 0, 0, 128}; }));
    // Opaque, unlike the sheet above, so the half cover of the second sprite comes from the tint's
    // alpha alone.
    backend->UploadTexture(4, MakeAtlas(4, 4, [](int, int) { return Rgba{200, 100, 255, 255}; }));
    DrawList list;
    list.clearColor = FromBytes(0, 0, 255);
    list.commands.push_back(Sprite(3, 4, 4, 50, 50, 40, 40));
    DrawSprite tinted = Sprite(4, 4, 4, 150, 50, 40, 40);
    tinted.tint = Color(0.5f, 1.0f, 0.0f, 0.5f);
    list.commands.push_back(tinted);
    Image image = PresentAndCapture(list);
    // Red at alpha 128 over blue: red 255 * 128 / 255 = 128, blue 255 * 127 / 255 = 127. Colour
    // already multiplied by alpha would give a red of about 64.
    EXPECT_TRUE(Near(PixelAt(image, 50, 50), {128, 0, 127, 255}));
    // (200*0.5, 100, 0) at half cover over blue.
    EXPECT_TRUE(Near(PixelAt(image, 150, 50), {50, 50, 127, 255}, 3));
}

TEST_F(BackendTest, SpriteRotatesClockwiseAndFlips) {
    // Red on the left half of the sheet, blue on the right.
    backend->UploadTexture(1, MakeAtlas(8, 4, [](int x, int) { return x < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; }));
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    const float cx = 135, cy = 240;
    // Quarter turns swap which pair of probes hits the sprite, and -90 must look the same as 270.
    struct Case {
        float angle;
        bool flip;
        Rgba left, right, top, bottom;  // 30 px from the centre
    } cases[] = {
        {0, false, red, blue, kClear, kClear},
        {90, false, kClear, kClear, red, blue},  // clockwise: the left end goes up
        {180, false, blue, red, kClear, kClear},
        {270, false, kClear, kClear, blue, red},
        {-90, false, kClear, kClear, blue, red},
        {0, true, blue, red, kClear, kClear},
        {90, true, kClear, kClear, blue, red},
    };
    for (const Case& c : cases) {
        DrawList list;
        list.clearColor = kClearColor;
        // Unturned it covers x 95 to 175 and y 220 to 260, so probes 30 px left and right hit it
        // and those above and below miss. After a quarter turn it covers x 115 to 155 and y 200 to
        // 280, and the reverse holds.
        DrawSprite s = Sprite(1, 8, 4, cx, cy, 80, 40);
        s.angleDeg = c.angle;
        // The flip comes before the turn: flipped, blue is on the left, and 90 degrees clockwise
        // brings the left end to the top, so blue is on top.
        s.flipX = c.flip;
        list.commands.push_back(s);
        Image image = PresentAndCapture(list);
        // The four checks are the same lines for every case, so a failure needs the angle and flip
        // to be told apart.
        SCOPED_TRACE("angle " + std::to_string(c.angle) + (c.flip ? " flipped" : ""));
        EXPECT_TRUE(Near(PixelAt(image, 105, 240), c.left)) << "left";
        EXPECT_TRUE(Near(PixelAt(image, 165, 240), c.right)) << "right";
        EXPECT_TRUE(Near(PixelAt(image, 135, 210), c.top)) << "top";
        EXPECT_TRUE(Near(PixelAt(image, 135, 270), c.bottom)) << "bottom";
    }
}

TEST_F(BackendTest, SpriteUsesOnlyItsSourceRegion) {
    // Four 4x4 cells; the sprite asks for the bottom-right one.
    backend->UploadTexture(2, MakeAtlas(8, 8, [](int x, int y) {
        // Every other cell is magenta, so a sample taken from a neighbour brings in red, which the
        // wanted cell has none of.
        if (x >= 4 && y >= 4) return Rgba{0, 255, 0, 255};
        return Rgba{255, 0, 255, 255};
    }));
    DrawSprite s = Sprite(2, 4, 4, 100, 100, 60, 60);
    s.srcX = 4;
    s.srcY = 4;
    DrawList list;
    list.clearColor = kClearColor;
    list.commands.push_back(s);
    Image image = PresentAndCapture(list);
    EXPECT_TRUE(Near(PixelAt(image, 100, 100), {0, 255, 0, 255}));
    // Resampling never reads past the region's edge, even when shrinking through smaller
    // copies of it.
    Ink magenta;
    // The sprite covers 70 to 130, and the scan stays two pixels inside it, away from edges that
    // may mix with the background.
    for (int y = 72; y < 128; ++y) {
        for (int x = 72; x < 128; ++x) {
            // Green has red 0, the clear colour 20 and magenta 255, so a value above 128 means
            // mostly magenta. Ink serves only as a counter here.
            if (PixelAt(image, x, y)[0] > 128) ++magenta.count;
        }
    }
    EXPECT_EQ(magenta.count, 0);
}

TEST_F(BackendTest, UploadReplacesAndBadSheetsDrawNothing) {
    DrawList list;
    list.clearColor = kClearColor;
    // Commands name a sheet by id, and the id is looked up when the list is drawn. The same list
    // can therefore be presented after each upload to see what the upload changed.
    list.commands.push_back(Sprite(5, 2, 2, 50, 50, 40, 40));
    list.commands.push_back(Sprite(99, 2, 2, 150, 50, 40, 40));  // never uploaded

    backend->UploadTexture(5, MakeAtlas(2, 2, [](int, int) { return Rgba{255, 0, 0, 255}; }));
    backend->UploadTexture(5, MakeAtlas(2, 2, [](int, int) { return Rgba{0, 255, 0, 255}; }));
    Image image = PresentAndCapture(list);
    EXPECT_TRUE(Near(PixelAt(image, 50, 50), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(PixelAt(image, 150, 50), kClear));

    // Fewer bytes than the size claims: refused, and the old art under that id is gone too.
    engine::Atlas broken;
    // The size calls for 64 * 64 * 4 = 16384 bytes, and only 16 are there.
    broken.width = 64;
    broken.height = 64;
    broken.rgba.assign(16, 255);
    backend->UploadTexture(5, broken);
    image = PresentAndCapture(list);
    EXPECT_TRUE(Near(PixelAt(image, 50, 50), kClear));

    engine::Atlas empty;
    backend->UploadTexture(6, empty);
    list.commands.push_back(Sprite(6, 1, 1, 50, 150, 40, 40));
    image = PresentAndCapture(list);
    EXPECT_TRUE(Near(PixelAt(image, 50, 150), kClear));
}

TEST_F(BackendTest, DegenerateCommandsAreSkipped) {
    backend->UploadTexture(1, MakeAtlas(2, 2, [](int, int) { return Rgba{255, 255, 255, 255}; }));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    DrawList list;
    list.clearColor = kClearColor;
    // Each command has one unusable value: position, size, source region, alpha or angle. The
    // sprites aim at or around 50,50, so one probe there catches any that is drawn.
    list.commands.push_back(Sprite(1, 2, 2, nan, 50, 40, 40));
    list.commands.push_back(Sprite(1, 2, 2, 50, 50, inf, 40));
    list.commands.push_back(Sprite(1, 0, 0, 50, 50, 40, 40));
    DrawSprite invisible = Sprite(1, 2, 2, 50, 50, 40, 40);
    invisible.tint.a = 0.0f;
    list.commands.push_back(invisible);
    DrawSprite nanAngle = Sprite(1, 2, 2, 50, 50, 40, 40);
    nanAngle.angleDeg = nan;
    list.commands.push_back(nanAngle);
    list.commands.push_back(Rect(nan, 0, 10, 10, Color::white()));
    DrawText text;
    text.text = "x";
    text.sizePx = nan;
    list.commands.push_back(text);
    Image image = PresentAndCapture(list);
    EXPECT_TRUE(Near(PixelAt(image, 50, 50), kClear));

    // An absurd size is clamped rather than asking for a gigabyte surface.
    text.sizePx = 1e9f;
    text.width = 100;
    text.height = 100;
    list.commands.push_back(text);
    image = PresentAndCapture(list);
    EXPECT_FALSE(Near(PixelAt(image, 50, 50), kClear));
}

TEST_F(BackendTest, CaptureIsRepeatableAndIndependentOfWindowSize) {
    // The factors keep the channels in byte range, 7 * 30 = 210 at most. Part transparency and the
    // odd angle bring in blending and resampling, where two runs could differ by rounding.
    backend->UploadTexture(1, MakeAtlas(8, 8, [](int x, int y) { return Rgba{x * 30, y * 30, 128, 200}; }));
    DrawList list;
    list.clearColor = kClearColor;
    list.commands.push_back(Rect(10, 10, 100, 30, FromBytes(255, 200, 0, 180)));
    DrawSprite s = Sprite(1, 8, 8, 140, 200, 90, 70);
    s.angleDeg = 33.0f;
    list.commands.push_back(s);
    DrawText text;
    text.text = "Level 7\nBest 1200";
    text.x = 0;
    text.y = 300;
    text.width = kWidth;
    text.height = 100;
    text.sizePx = 28;
    list.commands.push_back(text);

    Image first = PresentAndCapture(list);
    // Captured again without a Present between: reading a frame must not change it.
    Image second;
    ASSERT_TRUE(backend->Capture(second));
    EXPECT_EQ(first.rgba, second.rgba);
    // Drawn anew, now with anything cached by the first pass, and still equal to the byte.
    Image third = PresentAndCapture(list);
    EXPECT_EQ(first.rgba, third.rgba);

    // A window the player stretched is letterboxed, but the game surface is the same.
    SDL_Window* window = nullptr;
    // SDL numbers windows from 1, so trying ids finds the backend's window without asking the
    // backend for it. The search gives up at 64, and the ASSERT reports that.
    for (Uint32 id = 1; id < 64 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 700, 600);
    std::vector<engine::InputEvent> events;
    // Lets the backend see the size change before the next frame.
    backend->Poll(events);
    Image resized = PresentAndCapture(list);
    EXPECT_EQ(resized.width, kWidth);
    EXPECT_EQ(first.rgba, resized.rgba);
}

// Fixture for the tests that need real glyphs: without a font the body does not run, so an ink
// count of zero there means a drawing fault and not a bare machine.
class TextTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (HasFatalFailure()) return;
        if (!backend->Stats().fontFound) GTEST_SKIP() << "no font on this machine";
    }

    // Draws one text in the fixed box on black, so whatever is not black in the result is ink from
    // that text. The weight stays at the default of DrawText.
    Image Draw(const std::string& s, engine::TextAlign align, float size = 32, Color color = Color::white()) {
        DrawList list;
        list.clearColor = FromBytes(0, 0, 0);
        DrawText text;
        text.text = s;
        text.x = kBoxX;
        text.y = kBoxY;
        text.width = kBoxW;
        text.height = kBoxH;
        text.sizePx = size;
        text.color = color;
        text.align = align;
        list.commands.push_back(text);
        return PresentAndCapture(list);
    }

    // The box runs from x 30 to 240 and y 100 to 300, with its centre at 135,200. Expected
    // positions are worked out from these constants, so the box can move without touching the
    // tests.
    static constexpr int kBoxX = 30, kBoxY = 100, kBoxW = 210, kBoxH = 200;
    const Rgba kBlack{0, 0, 0, 255};
};

TEST_F(TextTest, AlignsHorizontallyAndCentresVertically) {
    struct Case {
        engine::TextAlign align;
        const char* name;
    } cases[] = {{engine::TextAlign::Left, "left"}, {engine::TextAlign::Center, "center"}, {engine::TextAlign::Right, "right"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ink ink = FindInk(Draw("Merge", c.align), kBlack);
        // An ASSERT, because the bounds below mean nothing without ink.
        ASSERT_GT(ink.count, 50);
        EXPECT_GT(ink.maxX - ink.minX, 60) << "32 px text five letters wide";
        if (c.align == engine::TextAlign::Left) {
            EXPECT_GE(ink.minX, kBoxX);
            // Six pixels of slack, since a glyph's ink need not begin exactly where the text does.
            EXPECT_LE(ink.minX, kBoxX + 6);
        } else if (c.align == engine::TextAlign::Right) {
            EXPECT_LE(ink.maxX, kBoxX + kBoxW);
            EXPECT_GE(ink.maxX, kBoxX + kBoxW - 6);
        } else {
            EXPECT_NEAR(ink.CenterX(), kBoxX + kBoxW / 2.0, 4.0);
        }
        // Looser than the horizontal check: the capital and the g's tail reach unequally far from
        // the middle of the line, so the ink's centre is not quite the line's.
        EXPECT_NEAR(ink.CenterY(), kBoxY + kBoxH / 2.0, 8.0);
    }
}

TEST_F(TextTest, NewlinesStackLinesAroundTheBoxCentre) {
    // Capitals without tails, so the lines have the same ink height and their bounds can be
    // compared directly.
    Ink one = FindInk(Draw("HEXA", engine::TextAlign::Center), kBlack);
    Ink two = FindInk(Draw("HEXA\nHEXA", engine::TextAlign::Center), kBlack);
    Ink three = FindInk(Draw("HEXA\n\nHEXA", engine::TextAlign::Center), kBlack);
    ASSERT_GT(one.count, 50);
    // The slack is a tenth of one line, in whole pixels: 500 inked pixels allow 950 to 1050 for
    // two lines.
    EXPECT_NEAR(two.count, 2 * one.count, one.count / 10);
    // The gap between lines counts too. If a line's ink were 23 px high and lines lay 38 px apart,
    // two lines would span 61, more than 46.
    EXPECT_GT(two.maxY - two.minY, 2 * (one.maxY - one.minY));
    EXPECT_GT(three.maxY - three.minY, two.maxY - two.minY) << "an empty line still takes its place";
    // Identical lines, so the block's ink is centred where the single line's is.
    EXPECT_NEAR(two.CenterY(), one.CenterY(), 2.0);
    EXPECT_NEAR(three.CenterY(), one.CenterY(), 2.0);
    EXPECT_NEAR(two.CenterX(), one.CenterX(), 1.0);
}

TEST_F(TextTest, TakesItsColourAndAlphaAndSize) {
    Image orange = Draw("Score", engine::TextAlign::Center, 40, FromBytes(255, 128, 0));
    int solid = 0;
    for (std::size_t i = 0; i < orange.rgba.size(); i += 4) {
        // The background has red 0 and a partly covered edge pixel less than 255, so full red
        // picks out the solid inside of the glyphs, where green and blue must match the asked
        // colour.
        if (orange.rgba[i] == 255) {
            ++solid;
            EXPECT_NEAR(orange.rgba[i + 1], 128, 2);
            EXPECT_LE(orange.rgba[i + 2], 1);
        }
    }
    EXPECT_GT(solid, 20) << "fully covered glyph pixels carry the exact colour";

    Image faded = Draw("Score", engine::TextAlign::Center, 40, FromBytes(255, 128, 0, 0));
    // With alpha 0 the text leaves no trace, not even at its edges.
    EXPECT_EQ(FindInk(faded, kBlack).count, 0);

    Ink small = FindInk(Draw("Score", engine::TextAlign::Center, 16), kBlack);
    Ink big = FindInk(Draw("Score", engine::TextAlign::Center, 48), kBlack);
    // 48 / 16 = 3, so the width should triple; the 0.4 allows for glyph widths rounded to whole
    // pixels at the small size.
    EXPECT_NEAR(static_cast<double>(big.maxX - big.minX) / (small.maxX - small.minX), 3.0, 0.4);
}

TEST_F(TextTest, RegularAndBoldDiffer) {
    DrawList list;
    list.clearColor = FromBytes(0, 0, 0);
    DrawText text;
    text.text = "Tazzle";
    text.width = kWidth;
    text.height = 100;
    text.sizePx = 40;
    list.commands.push_back(text);
    Image bold = PresentAndCapture(list);
    // Changes the copy inside the list, because `text` was copied when pushed. The first image
    // relied on bold being the default.
    std::get<DrawText>(list.commands[0]).bold = false;
    Image regular = PresentAndCapture(list);
    // Without this a regular font that drew nothing would also count as different.
    EXPECT_GT(FindInk(regular, kBlack).count, 50);
    EXPECT_NE(bold.rgba, regular.rgba);
}

TEST_F(TextTest, CacheForgetsTextNoLongerDrawn) {
    // A counter that changes every frame: one new line a frame, old ones must go.
    for (int frame = 0; frame < 300; ++frame) {
        DrawList list;
        DrawText text;
        // Runs from 1000 to 1299 without repeats, so no line is used a second time and each one
        // ages from the frame that drew it.
        text.text = std::to_string(1000 + frame);
        text.width = 200;
        text.height = 50;
        // Sizes run from 10 to 16, seven in all, which is where the limit of 7 open fonts comes
        // from.
        text.sizePx = 10.0f + static_cast<float>(frame % 7);  // and a pulsing size
        list.commands.push_back(text);
        backend->Present(list);
    }
    engine::SdlStats stats = backend->Stats();
    // One line is added a frame, so the count tells how long an undrawn line is kept: between 100
    // and 125 frames. Changing how long the cache keeps lines means changing these bounds.
    EXPECT_LE(stats.cachedTextLines, 125u);
    EXPECT_GE(stats.cachedTextLines, 100u) << "recent lines are kept";
    EXPECT_LE(stats.openFonts, 7u);

    DrawList blank;
    // 125 frames without text are enough for the newest line to go as well, while the fonts must
    // outlast them.
    for (int frame = 0; frame < 125; ++frame) backend->Present(blank);
    stats = backend->Stats();
    EXPECT_EQ(stats.cachedTextLines, 0u);
    EXPECT_EQ(stats.openFonts, 7u) << "the sizes come back, so the fonts stay a while longer";
}

TEST_F(TextTest, SameLabelEveryFrameStaysOneTexture) {
    for (int frame = 0; frame < 200; ++frame) {
        DrawList list;
        DrawText text;
        text.text = "Tap to start";
        text.width = 200;
        text.height = 50;
        // Fading and colour-cycling, as a title prompt does.
        text.color = Color(1.0f, static_cast<float>(frame % 10) / 10.0f, 0.5f, static_cast<float>(frame % 20) / 20.0f);
        list.commands.push_back(text);
        backend->Present(list);
    }
    // Colour and alpha took 20 different combinations over the 200 frames. If they were part of
    // what identifies a cached line, there would be up to 20 entries instead of one.
    EXPECT_EQ(backend->Stats().cachedTextLines, 1u);
    EXPECT_EQ(backend->Stats().openFonts, 1u);
}

TEST_F(TextTest, ALineTooLongToRasteriseIsSkippedAndTheRestDraws) {
    DrawList list;
    list.clearColor = FromBytes(0, 0, 0);
    DrawText huge;
    huge.text = std::string(3000, 'W');
    huge.x = 0;
    huge.y = 0;
    huge.width = kWidth;
    huge.height = 100;
    huge.sizePx = 400;
    list.commands.push_back(huge);
    // Copied from the huge one and placed after it, so it appears only if skipping a line does not
    // end the whole frame.
    DrawText label = huge;
    label.text = "ok";
    label.y = 300;
    label.sizePx = 30;
    list.commands.push_back(label);
    Image image = PresentAndCapture(list);
    // Reaches to y 250, well past the huge text's box, which ends at 100, so ink spilling
    // downwards is caught too.
    EXPECT_EQ(FindInk(image, 0, 0, kWidth, 250, kBlack).count, 0);
    EXPECT_GT(FindInk(image, 0, 300, kWidth, 400, kBlack).count, 20);
}

// The window itself, read back, holds the same frame: drawing for a capture must leave the
// window's picture and letterbox as they were.
TEST_F(BackendTest, WindowShowsWhatCaptureReturns) {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 64 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);

    backend->UploadTexture(1, MakeAtlas(2, 2, [](int x, int) { return x == 0 ? Rgba{250, 10, 10, 255} : Rgba{10, 250, 10, 255}; }));
    DrawList list;
    list.clearColor = kClearColor;
    list.commands.push_back(Rect(30, 40, 100, 60, FromBytes(200, 100, 50)));
    DrawSprite s = Sprite(1, 2, 2, 150, 300, 100, 100);
    s.angleDeg = 20.0f;
    list.commands.push_back(s);

    // Reads the window's own surface as an RGBA image; scale says how many window pixels a game
    // pixel should take each way.
    auto readWindow = [&](int scale) {
        Image image;
        // Fetched on each call, because SDL invalidates a window's surface when the window is
        // resized.
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        EXPECT_NE(surface, nullptr) << SDL_GetError();
        // An ASSERT cannot be used in a lambda that returns a value, so the null case is left by
        // hand with an empty image.
        if (surface == nullptr) return image;
        EXPECT_EQ(surface->w, kWidth * scale);
        EXPECT_EQ(surface->h, kHeight * scale);
        image.width = surface->w;
        image.height = surface->h;
        image.rgba.resize(static_cast<std::size_t>(image.width * image.height * 4));
        EXPECT_EQ(SDL_ConvertPixels(image.width, image.height, surface->format->format, surface->pixels, surface->pitch,
                                    SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4),
                  0)
            << SDL_GetError();
        // A window's pixel format may carry no useful alpha, so it is set to opaque to compare
        // equal with the captured frame.
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        return image;
    };

    Image captured = PresentAndCapture(list);
    // Presented again after the capture, so the window is compared as it looks once a capture has
    // been made.
    backend->Present(list);
    EXPECT_EQ(readWindow(1).rgba, captured.rgba);

    // Twice the size: the same frame, each surface pixel now 2x2 window pixels.
    SDL_SetWindowSize(window, kWidth * 2, kHeight * 2);
    std::vector<engine::InputEvent> events;
    // The backend learns of the new size here, before it draws into the larger window.
    backend->Poll(events);
    backend->Present(list);
    Image big = readWindow(2);
    // The shape is unchanged, so there are no bars and game pixel 80,70 lies at 160,140. The
    // probes are two background points, the middle of the rectangle, and the centre and both
    // halves of the turned sprite.
    for (auto [x, y] : {std::pair{10, 10}, {80, 70}, {150, 300}, {120, 300}, {180, 300}, {260, 470}}) {
        EXPECT_TRUE(Near(PixelAt(big, 2 * x, 2 * y), PixelAt(captured, x, y), 6)) << x << "," << y;
    }
}
