// Shared helpers for the SDL backend tests: a headless backend and pixel probes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "OffscreenSdl.h"
#include "engine/sdl/Cpu.h"
#include "engine/sdl/DirtyRegion.h"
#include "engine/sdl/SdlBackend.h"

namespace sdltest {

using Rgba = std::array<int, 4>;

// Headless drivers unless the caller chose others: the software renderer then gives the
// same pixels on every machine.
inline void UseHeadlessDrivers() {
    // The final 0 keeps a value that is already in the environment. SDL reads these variables when
    // it initialises, so this has to run before that.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// The surface size that tests built on BackendTest work in. The letterbox cases in the input tests
// derive their window sizes and click positions from it.
constexpr int kWidth = 270;
constexpr int kHeight = 480;

// Gives each test a backend of its own, so no textures, queued input or pointer state carry over.
// A derived fixture that overrides SetUp must call this one first.
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        backend = tools::CreateOffscreenSdl(kWidth, kHeight, error);
        ASSERT_NE(backend, nullptr) << error;
    }
    void TearDown() override { backend.reset(); }

    engine::Image PresentAndCapture(const engine::DrawList& list) {
        backend->Present(list);
        engine::Image image;
        // A failed capture is recorded without stopping the test, and the image is returned either
        // way.
        EXPECT_TRUE(backend->Capture(image));
        return image;
    }

    std::unique_ptr<engine::SdlBackend> backend;
};

// Outside the picture all four channels are -1, a value no stored byte has. Inside, rows follow
// each other at four bytes a pixel: at width 270, the pixel (3, 2) starts at byte (2 * 270 + 3) *
// 4 = 2172.
inline Rgba PixelAt(const engine::Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {-1, -1, -1, -1};
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4u;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

// Alpha is compared like the colours, and a gap equal to the tolerance still passes: with 2, 100
// matches 102 but not 103. The result carries both colours into the failure message.
inline ::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected, int tolerance = 2) {
    for (int c = 0; c < 4; ++c) {
        if (std::abs(actual[c] - expected[c]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << actual[0] << "," << actual[1] << "," << actual[2] << "," << actual[3] << "), want ("
                   << expected[0] << "," << expected[1] << "," << expected[2] << "," << expected[3] << ") +-"
                   << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

// Everything in `image` that differs from the background inside a box.
struct Ink {
    int count = 0;
    // The limits start reversed, so the first pixel found replaces all four.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    // Both limits are inclusive, so columns 10 to 13 give 11.5. The centre means something only
    // when count is above zero.
    double CenterX() const { return (minX + maxX) / 2.0; }
    double CenterY() const { return (minY + maxY) / 2.0; }
};

// The box excludes x1 and y1 and is clipped to the image, so callers may pass one that reaches
// past the edges.
inline Ink FindInk(const engine::Image& image, int x0, int y0, int x1, int y1, const Rgba& background) {
    Ink ink;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
            // The wide tolerance of 24 keeps slight shade differences from counting as ink.
            if (Near(PixelAt(image, x, y), background, 24)) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

inline Ink FindInk(const engine::Image& image, const Rgba& background) {
    return FindInk(image, 0, 0, image.width, image.height, background);
}

// Calls `pixel` once per position, row by row from the top left.
inline engine::Atlas MakeAtlas(int w, int h, const std::function<Rgba(int, int)>& pixel) {
    engine::Atlas atlas;
    atlas.width = w;
    atlas.height = h;
    atlas.rgba.resize(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgba p = pixel(x, y);
            // The cast keeps the low eight bits, so the callback should stay within 0 to 255: 256
            // would be stored as 0.
            for (int c = 0; c < 4; ++c) atlas.rgba[static_cast<std::size_t>((y * w + x) * 4 + c)] = static_cast<std::uint8_t>(p[c]);
        }
    }
    return atlas;
}

// Fields not set here keep the defaults of DrawRect.
inline engine::DrawRect Rect(float x, float y, float w, float h, engine::Color c) {
    engine::DrawRect r;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    r.color = c;
    return r;
}

inline engine::Color FromBytes(int r, int g, int b, int a = 255) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
}

// Takes the baseline pixel loops while alive, and gives back whatever was set before.
class BaselineScope {
public:
    // The old value is saved before the body overwrites it, so nested scopes unwind correctly. The
    // switch is shared by the whole process.
    explicit BaselineScope(bool baseline) : before_(engine::sdl::BaselineOnly().load()) {
        engine::sdl::BaselineOnly() = baseline;
    }
    ~BaselineScope() { engine::sdl::BaselineOnly() = before_; }
    // A copy would restore the setting a second time, at the wrong moment.
    BaselineScope(const BaselineScope&) = delete;
    BaselineScope& operator=(const BaselineScope&) = delete;

private:
    bool before_;
};

inline bool HasAvx2() {
#if defined(__GNUC__) && defined(__x86_64__)
    // Asks the processor the test is running on, not the build settings. Other compilers and
    // architectures report false.
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

// Where two pictures of one size differ in colour (alpha aside); count -1 when their sizes do.
struct Difference {
    int count = 0;
    int firstX = -1;
    int firstY = -1;
    engine::sdl::PixelRect box;
};

inline Difference Compare(const engine::Image& a, const engine::Image& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height) {
        d.count = -1;
        return d;
    }
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)) * 4u;
            // Colours must match exactly, with no tolerance.
            if (a.rgba[i] == b.rgba[i] && a.rgba[i + 1] == b.rgba[i + 1] && a.rgba[i + 2] == b.rgba[i + 2]) continue;
            // The scan goes row by row, so the first difference is the leftmost one in the topmost
            // differing row.
            if (d.count++ == 0) {
                d.firstX = x;
                d.firstY = y;
            }
            // A single pixel is a box whose far edges are one past it, so (3, 4) enters as
            // (3,4)-(4,5).
            d.box = d.box.Union(engine::sdl::PixelRect{x, y, x + 1, y + 1});
        }
    }
    return d;
}

inline std::string Describe(const Difference& d) {
    // A size mismatch is handled first because no position or box was filled in for it.
    if (d.count < 0) return "the pictures differ in size";
    return std::to_string(d.count) + " pixels differ, first at (" + std::to_string(d.firstX) + ", " +
           std::to_string(d.firstY) + "), all within (" + std::to_string(d.box.x0) + "," + std::to_string(d.box.y0) +
           ")-(" + std::to_string(d.box.x1) + "," + std::to_string(d.box.y1) + ")";
}

}  // namespace sdltest
