// The sheets drawn on this machine, kept in the player's cache folder (one file per skin and
// scale) so that the next start reads them back instead of painting them: SkinSheet looks
// there first. Deleting the folder is always safe; the sheets are drawn again.
#pragma once

#include <cstdint>
#include <string>

#include "content/art/ArtAtlas.h"
#include "engine/Atlas.h"

namespace content {

// Bumped whenever the art code changes what any sprite looks like (a painter, a palette, a
// sprite's size): a sheet kept by another version is drawn again. The skin, the scale, the
// sheet's layout, cairo's version and the number font found are in the key besides.
constexpr int kArtVersion = 1;

// From now on sheets are kept in `folder`, made when a sheet is first written there; empty
// keeps none. Every process starts with none, so tests and tools that draw sheets write
// nowhere unless they ask to.
void KeepSheetsIn(const std::string& folder);

// The sheet of skin `skinIndex` at `scale`: the one kept, when it is whole and of this art,
// else painted, and then kept in the background (the caller never waits for the disk). A
// folder that cannot be made or written costs the painting only, and one log line.
engine::Atlas KeptOrPaintedSheet(int skinIndex, const ArtScale& scale);

// For the quit: what is still being written is given up within a few milliseconds, never
// waited for; the half-written file lies under a temporary name, never under the real one.
void StopKeepingSheets();

// Waits up to `seconds` for every sheet handed over to be written (or to fail); true when none
// is left. For tests and tools.
bool WaitForKeptSheets(double seconds);

// What this process has done so far: sheets read from the folder, painted, and written there.
struct SheetCounts {
    int read = 0;
    int painted = 0;
    int written = 0;
};
SheetCounts KeptSheetCounts();

// The file, inside the folder, that keeps skin `skinIndex` at `scale`; and the key a file
// must carry to be taken for it.
std::string SheetFileName(int skinIndex, const ArtScale& scale);
std::uint64_t SheetKey(int skinIndex, const ArtScale& scale, const ArtSheetPlan& plan);

}  // namespace content
