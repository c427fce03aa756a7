// The picture the backend draws into, on the CPU: opaque 0xFFRRGGBB pixels, the layout
// window surfaces and textures take without conversion. Everything drawn into it is a
// one-to-one copy of premultiplied pixels (sprites already resampled, text already
// rasterised) or a filled rectangle, clipped to a rectangle: cheap enough to repair part of
// a frame every frame without a GPU, and exact, so a repair matches a full redraw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sdl/DirtyRegion.h"

namespace engine::sdl {

// A colour multiplier in bytes: 255 everywhere leaves pixels as they are.
struct Tint {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Where a row of an image shows anything, and a stretch of wholly opaque pixels to copy
// (IndexRows finds the longest; empty: none is copied): a sprite's clear corners cost
// nothing to draw and its opaque middle is a copy.
struct RowSpan {
    int visible0 = 0, visible1 = 0;
    int opaque0 = 0, opaque1 = 0;
};

// Premultiplied 0xAARRGGBB pixels, row after row.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // One per row once IndexRows has run; without them every pixel of a row is blended.
    std::vector<RowSpan> rows;
};

// Fills in `image.rows` from its pixels; call again whenever the pixels change.
void IndexRows(PixelImage& image);
// The same for rows [y0, y1) only, of an image whose `rows` already has one per row: parts of
// a picture made on different threads are indexed where they are made.
void IndexRowRange(PixelImage& image, int y0, int y1);
// Rows [y0, y1) of `image` multiplied by an opaque `tint` (0xFFRRGGBB) with the very arithmetic
// a tinted draw uses, so the tinted picture drawn untinted gives the same bytes. Before
// indexing: opaque pixels stay opaque, clear ones clear.
void TintRows(PixelImage& image, int y0, int y1, std::uint32_t tint);
// The part of a row of `width` premultiplied pixels that shows anything, with no opaque
// stretch: all that matters for an image always drawn tinted.
RowSpan VisibleSpan(const std::uint32_t* row, int width);

class Raster {
public:
    Raster() = default;
    // A copy would point into the original's pixels.
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;
    Raster(Raster&&) = default;
    Raster& operator=(Raster&&) = default;

    // Its own pixels, opaque black.
    void Resize(int width, int height);
    // Someone else's pixels, `stride` apart from row to row, as they are: a window surface
    // drawn into directly, so nothing has to be copied to show it. They must outlive their
    // use here, up to the next Resize or Borrow.
    void Borrow(std::uint32_t* pixels, int width, int height, int stride);
    bool Borrowed() const { return borrowed_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::uint32_t* Row(int y) const { return base_ + static_cast<std::ptrdiff_t>(y) * stride_; }

    // The pixels of `from` inside `area` (clipped to both), to the same place here.
    void Copy(const Raster& from, const PixelRect& area);
    // Straight-alpha colour, as drawing commands carry it; alpha 255 replaces.
    void Fill(const PixelRect& area, const PixelRect& clip, Tint color);
    // `image` with its top left at (x, y), tinted, over what is there.
    void Draw(const PixelImage& image, int x, int y, const PixelRect& clip, Tint tint);
    // `count` premultiplied pixels from (x, y) rightwards, tinted, over what is there: a row
    // of a picture made as it is drawn. The same pixels as Draw of a picture holding them.
    void DrawRun(const std::uint32_t* pixels, int x, int y, int count, Tint tint);

private:
    PixelRect Clip(const PixelRect& r) const;

    std::uint32_t* MutableRow(int y) { return base_ + static_cast<std::ptrdiff_t>(y) * stride_; }

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    bool borrowed_ = false;
    std::uint32_t* base_ = nullptr;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace engine::sdl
