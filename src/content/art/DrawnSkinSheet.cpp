#include "content/art/SkinSheet.h"

#include "content/art/SkinPalette.h"

namespace content {

engine::Atlas SkinSheet(int skinIndex, const ArtScale& scale) { return BuildArtSheet(Skin(skinIndex), scale); }

}  // namespace content
