// The sprite sheet of a skin at a screen's scale: drawn on the spot where cairo runs, the one
// drawn ahead of time elsewhere (the browser). Both carry the same names.
#pragma once

#include "content/art/ArtAtlas.h"
#include "engine/Atlas.h"

namespace content {

engine::Atlas SkinSheet(int skinIndex, const ArtScale& scale);

}  // namespace content
