// The sprite sheet of a skin at a screen's scale: drawn on the spot where cairo runs, the one
// drawn ahead of time elsewhere (the browser). Both carry the same names.
#pragma once

#include <vector>

#include "content/art/ArtAtlas.h"
#include "engine/Atlas.h"

namespace content {

// Drawn on the spot, one page (where cairo runs).
engine::Atlas SkinSheet(int skinIndex, const ArtScale& scale);

// In pages, each a texture of its own: one where the sheet is drawn on the spot; where it was
// drawn ahead of time, first the page of what the first screens show, then the rest.
std::vector<engine::Atlas> SkinSheetPages(int skinIndex, const ArtScale& scale);

}  // namespace content
