// Which pixels of the screen a new frame can change, from the frame on screen and the one to
// draw. A software renderer has no time to repaint the whole surface every frame; redrawing
// only these rectangles gives the same picture, since every pixel outside them is made by the
// same commands in the same order as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/DrawList.h"

namespace engine::sdl {

// Whole output pixels, half open: [x0, x1) x [y0, y1). Empty when x1 <= x0 or y1 <= y0.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    std::int64_t Area() const { return Empty() ? 0 : static_cast<std::int64_t>(x1 - x0) * (y1 - y0); }
    bool Intersects(const PixelRect& o) const {
        return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    // Every pixel of `o` (not empty) lies in this one.
    bool Contains(const PixelRect& o) const {
        return !o.Empty() && x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1;
    }
    PixelRect Union(const PixelRect& o) const;
    PixelRect Intersection(const PixelRect& o) const;
    bool operator==(const PixelRect&) const = default;
};

class DirtyRegion {
public:
    // More rectangles than this cost more in repeated draws than the pixels they save.
    static constexpr std::size_t kMaxRects = 8;
    // Old commands compared one by one after the last match before the hashed search.
    static constexpr int kLookAhead = 4;

    // `beforeBounds[i]` is every pixel command i of `before` touched, and the same for
    // `after`; both lists must carry one bound per command. Returns false when the two frames
    // share nothing worth keeping (another clear colour, or most of `screen` changed): the
    // caller then draws everything. Otherwise Rects() holds what to redraw, possibly nothing.
    bool Diff(const DrawList& before, const std::vector<PixelRect>& beforeBounds, const DrawList& after,
              const std::vector<PixelRect>& afterBounds, const PixelRect& screen);

    const std::vector<PixelRect>& Rects() const { return rects_; }

private:
    void Add(PixelRect r);
    void MergeDownTo(std::size_t count);

    std::vector<PixelRect> rects_;
    // Reused from frame to frame so a diff allocates nothing once warm.
    std::vector<std::pair<std::uint64_t, int>> beforeByHash_;
    std::vector<char> beforeMatched_;
};

}  // namespace engine::sdl
