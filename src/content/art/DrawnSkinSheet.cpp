/*
 * Gets a skin's sheet from the cache folder or by painting it, and serves it as one page.
 */
#include "content/art/SkinSheet.h"

#include "content/art/SheetCache.h"

namespace content {

engine::Atlas SkinSheet(int skinIndex, const ArtScale& scale) { return KeptOrPaintedSheet(skinIndex, scale); }

// PreparedSkinSheet.cpp defines this too, so link only one.
std::vector<engine::Atlas> SkinSheetPages(int skinIndex, const ArtScale& scale) {
    std::vector<engine::Atlas> pages;
    pages.push_back(SkinSheet(skinIndex, scale));
    return pages;
}

}  // namespace content
