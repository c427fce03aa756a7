// A sprite sheet: straight-alpha RGBA pixels plus named regions. The content code draws the
// art into one of these; the backend uploads it as one texture.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
    // A picture the first frame can do without (the rest of a sheet split for a slow network):
    // a backend that loads pictures may draw before it has come, without its sprites.
    bool later = false;

    const AtlasRegion* Find(const std::string& name) const {
        auto it = regions.find(name);
        return it == regions.end() ? nullptr : &it->second;
    }
};

}  // namespace engine
