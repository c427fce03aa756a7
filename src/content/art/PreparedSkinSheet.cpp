#include <algorithm>

#include "content/Layout.h"
#include "content/art/PreparedSheets.h"
#include "content/art/SkinSheet.h"

namespace content {

namespace {

// The sheet drawn for the smallest screen at least as tall as this one, or the largest there
// is: the page's loader chooses by the same rule, to ask for it before the game runs.
const PreparedSheet* Chosen(int skinIndex, const ArtScale& scale) {
    const PreparedSheet* chosen = nullptr;
    const int skin = skinIndex == 1 ? 1 : 0;
    for (const PreparedSheet& sheet : PreparedSheets()) {
        if (sheet.skin != skin) continue;
        chosen = &sheet;
        // A hair under, for the rounding between the screen's height and its scale.
        if (WorldPixelsPerUnit(sheet.screenHeight) >= scale.worldPixelsPerUnit - 0.01f) break;
    }
    return chosen;
}

engine::Atlas PageAtlas(const PreparedPage& page) {
    engine::Atlas atlas;
    atlas.width = page.width;
    atlas.height = page.height;
    for (const PreparedRegion& r : page.regions) atlas.regions.emplace(r.name, r.region);
    atlas.picture = page.picture;
    return atlas;
}

}  // namespace

// The sheets were drawn for screens of a few heights; drawn smaller or larger, the regions' own
// resolution keeps every sprite its size.
std::vector<engine::Atlas> SkinSheetPages(int skinIndex, const ArtScale& scale) {
    std::vector<engine::Atlas> pages;
    if (const PreparedSheet* sheet = Chosen(skinIndex, scale)) {
        for (const PreparedPage& page : sheet->pages) pages.push_back(PageAtlas(page));
    }
    return pages;
}

}  // namespace content
