// Sprite sheets drawn ahead of time, for a platform that cannot draw them itself: a picture
// per skin, shipped beside the game, and its regions, compiled in.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Atlas.h"

namespace content {

struct PreparedSheet {
    std::string picture;  // file name, next to the game
    int width = 0;
    int height = 0;
    std::map<std::string, engine::AtlasRegion> regions;
};

// Day first, then night, as the skin indices go.
const std::vector<PreparedSheet>& PreparedSheets();

}  // namespace content
