// Cuts a sprite out of a sheet at the exact pixel size it is shown at, turned and flipped,
// in the CPU. Shrinking filters through a box-filtered chain of smaller copies of the region
// (so a big drawing shown small does not shimmer) and never reads outside the region, so a
// sheet's neighbours never bleed in. Edges of a turned sprite are antialiased.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/Atlas.h"

namespace engine::sdl {

// One resampled sprite: which part of which sheet, at what drawn size, how turned, and in
// what colour when it is drawn in one at full opacity.
struct SpriteKey {
    static constexpr std::uint32_t kUntinted = 0xFFFFFFFFu;
    int sheet = 0;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int width = 0;  // drawn size in output pixels, before turning
    int height = 0;
    float angleDeg = 0.0f;  // clockwise on screen
    bool flipX = false;     // mirrored before turning
    // 0xFFRRGGBB: the picture made for the key is tinted already, so a sprite drawn in a
    // colour of its own (the board's empty cells, in the skin's colour) is a copy where it is
    // opaque rather than a blend. The resampler itself makes every picture untinted.
    std::uint32_t tint = kUntinted;
    bool operator==(const SpriteKey&) const = default;
};

// A sheet region, or one of its halvings. 8-bit premultiplied loses nothing that shows for
// art that is mostly opaque or mostly clear, and filters without dark fringes.
struct MipLevel {
    int width = 0;
    int height = 0;
    // Premultiplied 0xAARRGGBB, rows `stride` apart: the region itself is read where it lies
    // in the sheet; its halvings are its own.
    const std::uint32_t* texels = nullptr;
    int stride = 0;
    std::vector<std::uint32_t> owned;
    const std::uint32_t* Row(int y) const { return texels + static_cast<std::ptrdiff_t>(y) * stride; }
};

// Where one output pixel (a column or a row) reads its level: two texels and the weight of
// the second, out of 256.
struct SampleTap {
    int first = 0;
    int second = 0;
    std::uint32_t weight = 0;
};

// Everything it takes to make any row of one sprite's picture, or any part of a row, on its
// own: a picture can then be drawn straight from the sheet, only where it shows, without
// being kept. The pixels are exactly those Render gives. Valid while its resampler keeps the
// sheet.
class SpriteSampler {
public:
    // Readies `out` to stretch a picture made elsewhere (premultiplied, `width` x `height`,
    // a line of text say) to `outWidth` x `outHeight`, upright. False for empty sizes.
    static bool Stretch(const std::uint32_t* pixels, int width, int height, int outWidth, int outHeight,
                        SpriteSampler& out);

    bool Valid() const { return texels_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Pixels [x0, x1) of row y, premultiplied, into `out`; all of them inside the picture.
    void Row(int y, int x0, int x1, std::uint32_t* out) const;

private:
    friend class SpriteResampler;
    // Taps for an upright picture of the size set, reading the texels set.
    void Upright(float toSrcX, float toSrcY, bool flipX);
    void UprightRow(int y, int x0, int x1, std::uint32_t* out) const;
    // Level row `sourceRow` resampled across for output columns [x0, x1), kept with the one
    // before it; `keep`, when not null, is the other row wanted now, which must stay.
    const std::uint32_t* Across(int sourceRow, int x0, int x1, const std::uint32_t* keep) const;
    void TurnedRow(int y, int x0, int x1, std::uint32_t* out) const;

    // The level read: texels, rows `texelsStride_` apart.
    const std::uint32_t* texels_ = nullptr;
    int texelsWidth_ = 0;
    int texelsHeight_ = 0;
    int texelsStride_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool copy_ = false;  // the region itself, texel for pixel
    bool turned_ = false;
    // Upright: per column and per row; and the columns again as the vector code reads them,
    // texels apart and each weight four times over, one for each channel.
    std::vector<SampleTap> columns_;
    std::vector<SampleTap> rows_;
    std::vector<std::uint16_t> columnWeights_;
    std::vector<int> columnFirsts_;
    std::vector<int> columnSeconds_;
    struct AcrossRow {
        int sourceRow = -1;
        int x0 = 0, x1 = 0;
        std::vector<std::uint32_t> pixels;
    };
    mutable AcrossRow across_[2];
    // Turned: the inverse turn, from output pixels back into the level.
    float cos_ = 1.0f, sin_ = 0.0f, flip_ = 1.0f;
    float halfW_ = 0.0f, halfH_ = 0.0f;
    float toSrcX_ = 1.0f, toSrcY_ = 1.0f;
};

class SpriteResampler {
public:
    static constexpr int kMaxSide = 4096;
    // Room around a turned sprite for its antialiased edge.
    static constexpr int kTurnPadding = 1;

    // Keeps the sheet's pixels for resampling: premultiplied ones shared where they lie, straight
    // RGBA premultiplied into a block of its own. A sheet with fewer pixels than its size needs
    // is dropped.
    void SetSheet(int sheet, const Atlas& atlas);
    void ForgetSheet(int sheet);
    bool HasSheet(int sheet) const { return sheets_.count(sheet) != 0; }
    // Where a sheet's texels lie; null for one not set.
    const std::uint32_t* Texels(int sheet) const {
        auto it = sheets_.find(sheet);
        return it == sheets_.end() ? nullptr : it->second.texels->Data();
    }

    // What the halvings made so far hold, over every sheet.
    std::size_t HalvingBytes() const;

    // The size of the picture Render makes for `key`: the drawn size, or the bounding box of
    // the turned sprite. False for sizes no screen needs.
    static bool OutputSize(const SpriteKey& key, int& width, int& height);

    // Readies `sampler` to make the picture for `key`. False when the sheet or the region is
    // unknown or the size is unusable.
    bool Prepare(const SpriteKey& key, SpriteSampler& sampler);

    // `out` gets width * height premultiplied 0xAARRGGBB pixels, the sprite centred.
    // False when the sheet or the region is unknown or the size is unusable.
    bool Render(const SpriteKey& key, std::vector<std::uint32_t>& out, int& width, int& height);

private:
    struct Sheet {
        int width = 0;
        int height = 0;
        // Premultiplied, so a region is drawn from where it lies with no copy of its own.
        std::shared_ptr<const PixelBuffer> texels;
        // Per region, the region itself premultiplied and, as far as asked for, its halvings;
        // a deque, so samplers keep pointing at their level while deeper ones are added.
        std::map<std::tuple<int, int, int, int>, std::deque<MipLevel>> mips;
    };

    // The region's copy at `level` halvings, or at the most there are (and `level` then says
    // how many); null for a region outside the sheet.
    const MipLevel* Mip(Sheet& sheet, const SpriteKey& key, int& level);

    std::map<int, Sheet> sheets_;
    SpriteSampler scratch_;
};

}  // namespace engine::sdl
