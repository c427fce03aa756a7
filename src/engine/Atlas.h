// A sprite sheet: pixels plus named regions. The content code draws the art into one of these;
// the backend uploads it as one texture.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/PixelBuffer.h"

namespace engine {

struct AtlasRegion {
    int x = 0;
    int y = 0;  // from the top of the sheet
    int w = 0;
    int h = 0;
    float pivotX = 0.5f;  // 0 left, 1 right
    float pivotY = 0.5f;  // 0 bottom, 1 top
    float pixelsPerUnit = 100.0f;  // world sprites: sheet pixels per world unit; UI: per reference pixel
};

struct Atlas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, straight (not premultiplied) alpha
    std::map<std::string, AtlasRegion> regions;
    // A sheet drawn ahead of time may leave its pixels in a picture file beside the game for a
    // backend that loads pictures itself (the browser's); rgba is then empty.
    std::string picture;
    // Or, for a backend that draws on the CPU, premultiplied 0xAARRGGBB words (width * height of
    // them) as the art was drawn: shared with the backend as they are, never copied or converted.
    // rgba is then empty.
    std::shared_ptr<const PixelBuffer> premultiplied;
    // A picture the first frame can do without (the rest of a sheet split for a slow network):
    // a backend that loads pictures may draw before it has come, without its sprites.
    bool later = false;

    // One texel as straight RGBA, whichever form the pixels are in; zeros outside the sheet or
    // for a sheet whose pixels lie in a picture file.
    std::array<std::uint8_t, 4> TexelRgba(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
        if (premultiplied != nullptr && i < premultiplied->Size()) {
            const std::uint32_t t = premultiplied->Data()[i];
            const std::uint32_t a = t >> 24;
            if (a == 0) return {0, 0, 0, 0};
            auto straight = [a](std::uint32_t c) { return static_cast<std::uint8_t>(std::min(255u, (c * 255u + a / 2u) / a)); };
            return {straight((t >> 16) & 0xFFu), straight((t >> 8) & 0xFFu), straight(t & 0xFFu), static_cast<std::uint8_t>(a)};
        }
        if (i * 4 + 3 >= rgba.size()) return {0, 0, 0, 0};
        return {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
    }

    const AtlasRegion* Find(const std::string& name) const {
        auto it = regions.find(name);
        return it == regions.end() ? nullptr : &it->second;
    }
};

}  // namespace engine
