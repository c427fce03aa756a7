// Sprite sheets drawn ahead of time, for a platform that cannot draw them itself: for each skin
// and each of a few screen heights, pictures shipped beside the game (a first page with what
// the first screens show, then the rest) and their regions, compiled in as constant tables.
#pragma once

#include <span>

#include "engine/Atlas.h"

namespace content {

struct PreparedRegion {
    const char* name;
    engine::AtlasRegion region;
};

struct PreparedPage {
    const char* picture;  // file name, next to the game
    int width;
    int height;
    std::span<const PreparedRegion> regions;
};

struct PreparedSheet {
    int skin;
    int screenHeight;  // the screen it was drawn for, in pixels
    std::span<const PreparedPage> pages;
};

// Every skin at every height drawn, the heights rising.
std::span<const PreparedSheet> PreparedSheets();

}  // namespace content
