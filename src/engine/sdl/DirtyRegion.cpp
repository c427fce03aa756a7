#include "engine/sdl/DirtyRegion.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <type_traits>
#include <variant>

namespace engine::sdl {
namespace {

// Share of the screen above which one full repaint beats many clipped passes.
constexpr double kFullRepaintShare = 0.6;

class Hasher {
public:
    void Add(std::uint64_t v) {
        h_ ^= v + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
    }
    // +0.0f folds -0 into 0; other equal floats have equal bits.
    void Add(float v) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v + 0.0f))); }
    void Add(int v) { Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
    void Add(bool v) { Add(static_cast<std::uint64_t>(v ? 1 : 0)); }
    void Add(const Color& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    std::uint64_t Value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

std::uint64_t HashOf(const DrawCommand& command) {
    Hasher h;
    h.Add(static_cast<std::uint64_t>(command.index()));
    std::visit(
        [&h](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, DrawSprite>) {
                h.Add(c.texture);
                h.Add(c.srcX);
                h.Add(c.srcY);
                h.Add(c.srcW);
                h.Add(c.srcH);
                h.Add(c.centerX);
                h.Add(c.centerY);
                h.Add(c.width);
                h.Add(c.height);
                h.Add(c.angleDeg);
                h.Add(c.flipX);
                h.Add(c.tint);
            } else if constexpr (std::is_same_v<T, DrawRect>) {
                h.Add(c.x);
                h.Add(c.y);
                h.Add(c.width);
                h.Add(c.height);
                h.Add(c.color);
            } else {
                h.Add(static_cast<std::uint64_t>(std::hash<std::string>{}(c.text)));
                h.Add(c.x);
                h.Add(c.y);
                h.Add(c.width);
                h.Add(c.height);
                h.Add(c.sizePx);
                h.Add(c.color);
                h.Add(static_cast<int>(c.align));
                h.Add(c.bold);
            }
        },
        command);
    return h.Value();
}

// What merging two rectangles wastes: pixels redrawn that neither needed.
std::int64_t MergeCost(const PixelRect& a, const PixelRect& b) { return a.Union(b).Area() - a.Area() - b.Area(); }

}  // namespace

PixelRect PixelRect::Union(const PixelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::Intersection(const PixelRect& o) const {
    PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.Empty() ? PixelRect{} : r;
}

bool DirtyRegion::Diff(const DrawList& before, const std::vector<PixelRect>& beforeBounds, const DrawList& after,
                       const std::vector<PixelRect>& afterBounds, const PixelRect& screen) {
    rects_.clear();
    if (before.clearColor != after.clearColor || beforeBounds.size() != before.commands.size() ||
        afterBounds.size() != after.commands.size()) {
        return false;
    }

    // A pixel outside the damage must be drawn by the same commands in the same order in both
    // frames, so a command only keeps its old pixels when it also keeps its place among the
    // other kept commands: each match is the first equal old command after the last match.
    // Most of a frame is the last one in the same order, so the next few old commands are
    // tried first; the hashed index of the old list is only built for what they miss.
    beforeMatched_.assign(before.commands.size(), 0);
    bool indexed = false;
    const int beforeCount = static_cast<int>(before.commands.size());
    int lastMatched = -1;
    for (std::size_t i = 0; i < after.commands.size(); ++i) {
        const DrawCommand& command = after.commands[i];
        int found = -1;
        const int window = std::min(beforeCount, lastMatched + 1 + kLookAhead);
        for (int j = lastMatched + 1; j < window; ++j) {
            if (before.commands[static_cast<std::size_t>(j)] == command) {
                found = j;
                break;
            }
        }
        if (found < 0 && window < beforeCount) {
            if (!indexed) {
                beforeByHash_.clear();
                for (int j = 0; j < beforeCount; ++j) {
                    beforeByHash_.emplace_back(HashOf(before.commands[static_cast<std::size_t>(j)]), j);
                }
                std::sort(beforeByHash_.begin(), beforeByHash_.end());
                indexed = true;
            }
            const std::uint64_t hash = HashOf(command);
            auto it = std::lower_bound(beforeByHash_.begin(), beforeByHash_.end(), std::make_pair(hash, window));
            for (; it != beforeByHash_.end() && it->first == hash; ++it) {
                if (before.commands[static_cast<std::size_t>(it->second)] == command) {
                    found = it->second;
                    break;
                }
            }
        }
        if (found >= 0) {
            beforeMatched_[static_cast<std::size_t>(found)] = 1;
            lastMatched = found;
        } else {
            Add(afterBounds[i].Intersection(screen));
        }
    }
    for (std::size_t j = 0; j < before.commands.size(); ++j) {
        if (beforeMatched_[j] == 0) Add(beforeBounds[j].Intersection(screen));
    }
    MergeDownTo(kMaxRects);

    std::int64_t total = 0;
    for (const PixelRect& r : rects_) total += r.Area();
    if (static_cast<double>(total) > kFullRepaintShare * static_cast<double>(screen.Area())) {
        rects_.clear();
        return false;
    }
    return true;
}

void DirtyRegion::Add(PixelRect r) {
    if (r.Empty()) return;
    // Overlapping rectangles would draw the shared commands twice; fold them together, and
    // keep folding, since the union can reach rectangles neither part touched.
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t k = 0; k < rects_.size(); ++k) {
            if (rects_[k].Intersects(r)) {
                r = r.Union(rects_[k]);
                rects_[k] = rects_.back();
                rects_.pop_back();
                merged = true;
                break;
            }
        }
    }
    rects_.push_back(r);
}

void DirtyRegion::MergeDownTo(std::size_t count) {
    while (rects_.size() > count) {
        std::size_t bestA = 0;
        std::size_t bestB = 1;
        std::int64_t bestCost = std::numeric_limits<std::int64_t>::max();
        for (std::size_t a = 0; a < rects_.size(); ++a) {
            for (std::size_t b = a + 1; b < rects_.size(); ++b) {
                std::int64_t cost = MergeCost(rects_[a], rects_[b]);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        PixelRect joined = rects_[bestA].Union(rects_[bestB]);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestB));
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestA));
        Add(joined);
    }
}

}  // namespace engine::sdl
