// The two skins the skin manager hands to the skinned elements, made from the palettes the
// art is painted with: what each element takes from the sheet, and in which colour.
#pragma once

#include <vector>

#include "game/skins/SkinData.h"

namespace content {

// Day first, then night, as the skin indices go.
const std::vector<tazzle::SkinData>& SkinAssets();
// Out-of-range indices give the day skin, as the palettes do.
const tazzle::SkinData& SkinAsset(int index);
// The stored skin, which a scene is built in: an element is right before it wakes as well.
const tazzle::SkinData& StoredSkinAsset();

}  // namespace content
