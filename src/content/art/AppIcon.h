// The game's icon for desktop menus and docks: one raised tile of the board, painted by the
// same brushes as the tiles in play, so the icon and the game look like one thing.
#pragma once

#include "engine/Backend.h"

namespace content {

constexpr int kAppIconMaxSize = 1024;

// A size x size picture in straight-alpha RGBA, clear around the tile. Small sizes leave the
// number out: at a few pixels a digit is a smudge, and the tile's shape alone reads cleanly.
// Empty (0 x 0) when the size is not within 1..kAppIconMaxSize or there is no memory for it.
engine::Image PaintAppIcon(int size);

}  // namespace content
