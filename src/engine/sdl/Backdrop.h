// What the first commands of a frame composite to, kept between frames while those commands
// stay the same. A popup scaling open over a paused game, a panel sliding in, a piece dragged
// over a full board: everything under the part that moves is the same from frame to frame,
// and copying it back is far cheaper than drawing it again, tiles, dim and all. Kept in
// tiles, each made when a repair first needs it and grown as more of the list settles, so
// nothing is drawn that no repair asks for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sdl/DirtyRegion.h"
#include "engine/sdl/Raster.h"

namespace engine::sdl {

class Backdrop {
public:
    static constexpr int kTile = 64;
    // What the repairs of one frame grow tiles by, at most. A demoted tile starts again from
    // the first command; growing every one a big change passes over at once would put the
    // cost of several frames into one, so the rest is drawn as it is and grown later.
    static constexpr std::int64_t kRepairGrowthPixels = 64 * 1024;

    // The size of the frame; everything kept is dropped.
    void Resize(int width, int height);
    // Everything kept is stale: other pixels for the same commands, or another clear colour.
    void Invalidate();

    // Once per drawn frame, before Repair: the first `unchanged` commands of this frame are
    // those of the last one, whose commands touched `before`. A tile holding more than that
    // keeps what it shows as long as none of the commands past `unchanged` touched it. The
    // backdrop grows to the unchanged part once it has stayed the same length for two
    // frames, so commands that change every other frame are not drawn into it only to be
    // thrown away, but never past `limit`.
    void Update(std::size_t unchanged, std::size_t limit, const std::vector<PixelRect>& before);

    // Draws `area` of the frame into `target`: the kept part copied, the rest drawn.
    // `draw(into, rect, from, to)` draws commands [from, to) into `into` inside `rect`, the
    // clear colour first when `from` is 0; `count` is the number of commands.
    template <class Draw>
    void Repair(Raster& target, const PixelRect& area, std::size_t count, Draw&& draw);
    // Repair in two steps, for callers that compose parts of a frame at the same time:
    // Prepare grows the tiles `area` needs, within the frame's budget; Compose then changes
    // nothing but `target`'s pixels inside `area`, so disjoint areas compose at once.
    template <class Draw>
    void Prepare(const PixelRect& area, Draw&& draw);
    template <class Draw>
    void Compose(Raster& target, const PixelRect& area, std::size_t count, Draw&& draw) const;
    // The first command Compose draws anywhere in `area` (`count` where it only copies):
    // what it draws is commands from there on.
    std::size_t FirstDrawn(const PixelRect& area, std::size_t count) const;

    // On a frame at rest, while nothing asks for repairs: makes or grows tiles to the
    // backdrop's length, up to about `budget` pixels, so the next change finds them kept.
    // False once every tile is.
    template <class Draw>
    bool GrowIdle(std::int64_t budget, Draw&& draw);
    bool Growing() const;


private:
    static int RunEnd(const int* held, int tx, int tx1) {
        int end = tx + 1;
        while (end < tx1 && held[end] == held[tx]) ++end;
        return end;
    }

    // Memory the system gives on first touch, so a tile costs its page faults only when it
    // is first made, not all of them on the frame that first needs one. No pixel is read
    // before its tile is drawn.
    void Allocate() {
        if (pixels_.Width() == width_ && pixels_.Height() == height_) return;
        memory_.reset(new std::uint32_t[static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)]);
        pixels_.Borrow(memory_.get(), width_, height_, width_);
    }

    int width_ = 0;
    int height_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::unique_ptr<std::uint32_t[]> memory_;
    Raster pixels_;
    // Per tile, how many commands its pixels hold; -1: nothing kept.
    std::vector<int> tiles_;
    std::vector<int> touched_;  // per tile, the first changed command over it
    std::size_t length_ = 0;  // what tiles are grown to
    std::int64_t growthLeft_ = kRepairGrowthPixels;  // this frame's
    std::size_t lastUnchanged_ = 0;
    bool hadLast_ = false;
};

template <class Draw>
void Backdrop::Repair(Raster& target, const PixelRect& area, std::size_t count, Draw&& draw) {
    Prepare(area, draw);
    Compose(target, area, count, draw);
}

template <class Draw>
void Backdrop::Prepare(const PixelRect& area, Draw&& draw) {
    const PixelRect r = area.Intersection(PixelRect{0, 0, width_, height_});
    if (r.Empty() || length_ == 0) return;
    Allocate();
    const int tx0 = r.x0 / kTile;
    const int tx1 = (r.x1 - 1) / kTile + 1;
    for (int ty = r.y0 / kTile; ty <= (r.y1 - 1) / kTile; ++ty) {
        int* held = &tiles_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(columns_)];
        const int y0 = ty * kTile;
        const int y1 = std::min(y0 + kTile, height_);
        // Runs of tiles holding the same, each drawn or grown to the backdrop's length at once.
        for (int tx = tx0; tx < tx1;) {
            const int end = RunEnd(held, tx, tx1);
            const PixelRect tiles{tx * kTile, y0, std::min(end * kTile, width_), y1};
            if (held[tx] < static_cast<int>(length_) && tiles.Area() <= growthLeft_) {
                draw(pixels_, tiles, held[tx] < 0 ? std::size_t{0} : static_cast<std::size_t>(held[tx]), length_);
                std::fill(held + tx, held + end, static_cast<int>(length_));
                growthLeft_ -= tiles.Area();
            }
            tx = end;
        }
    }
}

template <class Draw>
void Backdrop::Compose(Raster& target, const PixelRect& area, std::size_t count, Draw&& draw) const {
    const PixelRect r = area.Intersection(PixelRect{0, 0, width_, height_});
    if (r.Empty()) return;
    if (length_ == 0 || tiles_.empty()) {
        draw(target, r, 0, count);
        return;
    }
    const int tx0 = r.x0 / kTile;
    const int tx1 = (r.x1 - 1) / kTile + 1;
    for (int ty = r.y0 / kTile; ty <= (r.y1 - 1) / kTile; ++ty) {
        const int* held = &tiles_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(columns_)];
        const int y0 = ty * kTile;
        const int y1 = std::min(y0 + kTile, height_);
        // Runs of tiles holding the same, copied and drawn over at once.
        for (int tx = tx0; tx < tx1;) {
            const int end = RunEnd(held, tx, tx1);
            const PixelRect part = r.Intersection(PixelRect{tx * kTile, y0, std::min(end * kTile, width_), y1});
            if (held[tx] < 0) {
                draw(target, part, 0, count);
            } else {
                target.Copy(pixels_, part);
                if (static_cast<std::size_t>(held[tx]) < count) {
                    draw(target, part, static_cast<std::size_t>(held[tx]), count);
                }
            }
            tx = end;
        }
    }
}

template <class Draw>
bool Backdrop::GrowIdle(std::int64_t budget, Draw&& draw) {
    if (length_ == 0) return false;
    Allocate();
    const int length = static_cast<int>(length_);
    std::int64_t spent = 0;
    for (int ty = 0; ty < rows_ && spent < budget; ++ty) {
        int* held = &tiles_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(columns_)];
        const int y0 = ty * kTile;
        const int y1 = std::min(y0 + kTile, height_);
        for (int tx = 0; tx < columns_ && spent < budget;) {
            if (held[tx] >= length) {
                ++tx;
                continue;
            }
            int end = tx + 1;
            while (end < columns_ && held[end] == held[tx]) ++end;
            const PixelRect tiles{tx * kTile, y0, std::min(end * kTile, width_), y1};
            draw(pixels_, tiles, held[tx] < 0 ? std::size_t{0} : static_cast<std::size_t>(held[tx]), length_);
            std::fill(held + tx, held + end, length);
            spent += tiles.Area();
            tx = end;
        }
    }
    return Growing();
}

}  // namespace engine::sdl
