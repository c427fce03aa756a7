// Cuts a sprite out of a sheet at the exact pixel size it is shown at, turned and flipped,
// in the CPU. Shrinking filters through a box-filtered chain of smaller copies of the region
// (so a big drawing shown small does not shimmer) and never reads outside the region, so a
// sheet's neighbours never bleed in. Edges of a turned sprite are antialiased.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/Atlas.h"

namespace engine::sdl {

// One resampled sprite: which part of which sheet, at what drawn size, how turned.
struct SpriteKey {
    int sheet = 0;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int width = 0;  // drawn size in output pixels, before turning
    int height = 0;
    float angleDeg = 0.0f;  // clockwise on screen
    bool flipX = false;     // mirrored before turning
    bool operator==(const SpriteKey&) const = default;
};

class SpriteResampler {
public:
    static constexpr int kMaxSide = 4096;
    // Room around a turned sprite for its antialiased edge.
    static constexpr int kTurnPadding = 1;

    // Keeps the sheet's pixels (straight alpha RGBA, as in Atlas) for resampling. A sheet with
    // fewer bytes than its size needs is dropped.
    void SetSheet(int sheet, const Atlas& atlas);
    void ForgetSheet(int sheet);
    bool HasSheet(int sheet) const { return sheets_.count(sheet) != 0; }

    // The size of the picture Render makes for `key`: the drawn size, or the bounding box of
    // the turned sprite. False for sizes no screen needs.
    static bool OutputSize(const SpriteKey& key, int& width, int& height);

    // `out` gets width * height premultiplied 0xAARRGGBB pixels, the sprite centred.
    // False when the sheet or the region is unknown or the size is unusable.
    bool Render(const SpriteKey& key, std::vector<std::uint32_t>& out, int& width, int& height);

private:
    // 8-bit premultiplied loses nothing that shows for art that is mostly opaque or mostly
    // clear, and filters without dark fringes.
    struct Level {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB
    };
    struct Sheet {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;  // straight alpha, as uploaded
        // Per region, the region itself premultiplied and, as far as asked for, its halvings.
        std::map<std::tuple<int, int, int, int>, std::vector<Level>> mips;
    };

    // The region's copy at `level` halvings, or at the most there are (and `level` then says
    // how many); null for a region outside the sheet.
    const Level* Mip(Sheet& sheet, const SpriteKey& key, int& level);
    static void RenderUpright(const SpriteKey& key, const Level& level, int halvings, std::vector<std::uint32_t>& out);
    static void RenderTurned(const SpriteKey& key, const Level& level, int halvings, int outW, int outH,
                             std::vector<std::uint32_t>& out);

    std::map<int, Sheet> sheets_;
};

}  // namespace engine::sdl
