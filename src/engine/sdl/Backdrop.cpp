/*
 * Tracks, for each tile of the frame, how many leading commands its kept pixels hold, and decides
 * what survives a change. Update runs once per drawn frame: it lowers or drops the counts of tiles
 * that held changed commands, then sets length_, the count tiles are grown to. FirstDrawn and
 * Growing only read that state.
 */
#include "engine/sdl/Backdrop.h"

#include <limits>

namespace engine::sdl {

void Backdrop::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Rounded up so a partial tile covers the edge: a width of 1080 gives 17 columns, the last 56
    // pixels wide.
    columns_ = (width_ + kTile - 1) / kTile;
    rows_ = (height_ + kTile - 1) / kTile;
    tiles_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), -1);
    // Made again at the first repair that needs it.
    pixels_ = Raster();
    memory_.reset();
    length_ = 0;
    hadLast_ = false;
}

void Backdrop::Invalidate() {
    std::fill(tiles_.begin(), tiles_.end(), -1);
    length_ = 0;
    hadLast_ = false;
}

void Backdrop::Update(std::size_t unchanged, std::size_t limit, const std::vector<PixelRect>& before) {
    const int kept = static_cast<int>(unchanged);
    const int most = tiles_.empty() ? -1 : *std::max_element(tiles_.begin(), tiles_.end());
    if (most > kept) {
        // Which tiles a command that changed lay over, the first of them for each.
        const int none = std::numeric_limits<int>::max();
        touched_.assign(tiles_.size(), none);
        const PixelRect screen{0, 0, width_, height_};
        // No tile holds commands from `most` on, so their rectangles cannot matter.
        const std::size_t end = std::min(before.size(), static_cast<std::size_t>(most));
        for (std::size_t i = unchanged; i < end; ++i) {
            const PixelRect r = before[i].Intersection(screen);
            if (r.Empty()) continue;
            for (int ty = r.y0 / kTile; ty <= (r.y1 - 1) / kTile; ++ty) {
                for (int tx = r.x0 / kTile; tx <= (r.x1 - 1) / kTile; ++tx) {
                    int& first = touched_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(columns_) +
                                          static_cast<std::size_t>(tx)];
                    first = std::min(first, static_cast<int>(i));
                }
            }
        }
        for (std::size_t t = 0; t < tiles_.size(); ++t) {
            // With 10 unchanged, a tile holding 20 drops to -1 if command 12 touched it, as pixels
            // cannot be undrawn. If none of 10 to 19 did, its pixels already equal those of the
            // first 10.
            if (tiles_[t] > kept) tiles_[t] = touched_[t] < tiles_[t] ? -1 : kept;
        }
    }
    const std::size_t target = std::min(unchanged, limit);
    // Shrinks at once but grows only on a repeat: from length 30, unchanged counts of 10, 40, 40
    // give 10, 10, 40 when the limit allows.
    length_ = hadLast_ && unchanged == lastUnchanged_ ? target : std::min(length_, target);
    lastUnchanged_ = unchanged;
    hadLast_ = true;
    growthLeft_ = kRepairGrowthPixels;
}

bool Backdrop::Growing() const {
    if (length_ == 0) return false;
    const int length = static_cast<int>(length_);
    return std::any_of(tiles_.begin(), tiles_.end(), [length](int held) { return held < length; });
}

std::size_t Backdrop::FirstDrawn(const PixelRect& area, std::size_t count) const {
    const PixelRect r = area.Intersection(PixelRect{0, 0, width_, height_});
    if (r.Empty()) return count;
    if (length_ == 0 || tiles_.empty()) return 0;
    std::size_t first = count;
    for (int ty = r.y0 / kTile; ty <= (r.y1 - 1) / kTile; ++ty) {
        for (int tx = r.x0 / kTile; tx <= (r.x1 - 1) / kTile; ++tx) {
            const int held = tiles_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(columns_) +
                                    static_cast<std::size_t>(tx)];
            // The lowest count in the area decides, and one tile with nothing kept makes it 0.
            first = std::min(first, held < 0 ? std::size_t{0} : static_cast<std::size_t>(held));
        }
    }
    return first;
}

}  // namespace engine::sdl
