#include <algorithm>

#include "content/art/PreparedSheets.h"
#include "content/art/SkinSheet.h"

namespace content {

// The sheets were drawn for the largest screen they must be sharp on; drawn smaller, the
// regions' own resolution keeps every sprite its size.
engine::Atlas SkinSheet(int skinIndex, const ArtScale& scale) {
    (void)scale;
    const std::vector<PreparedSheet>& sheets = PreparedSheets();
    engine::Atlas atlas;
    if (sheets.empty()) return atlas;
    const PreparedSheet& sheet = sheets[skinIndex >= 0 && skinIndex < static_cast<int>(sheets.size()) ? skinIndex : 0];
    atlas.width = sheet.width;
    atlas.height = sheet.height;
    atlas.regions = sheet.regions;
    atlas.picture = sheet.picture;
    return atlas;
}

}  // namespace content
