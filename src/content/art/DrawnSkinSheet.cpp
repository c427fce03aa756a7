#include "content/art/SkinSheet.h"

#include "content/art/SkinPalette.h"

namespace content {

engine::Atlas SkinSheet(int skinIndex, const ArtScale& scale) { return BuildArtAtlas(Skin(skinIndex), scale); }

std::vector<engine::Atlas> SkinSheetPages(int skinIndex, const ArtScale& scale) {
    std::vector<engine::Atlas> pages;
    pages.push_back(SkinSheet(skinIndex, scale));
    return pages;
}

}  // namespace content
