#include "content/art/SkinSheet.h"

#include "content/art/SheetCache.h"

namespace content {

engine::Atlas SkinSheet(int skinIndex, const ArtScale& scale) { return KeptOrPaintedSheet(skinIndex, scale); }

}  // namespace content
