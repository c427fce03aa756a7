// Sprites resampled (and turned, and flipped) once to the exact pixel size they are shown at,
// so that every draw of a sprite at rest is a plain one-to-one copy: a board of resting tiles
// costs nothing but copies. A sprite passing through sizes or angles it will not keep (a
// popup scaling open, a blast growing) is drawn straight from its sheet instead, only where
// it shows, and never kept: making and keeping a picture of every in-between size of a
// screen-sized card costs more than drawing it, and would push out what does stay. Both give
// the same pixels, which is what lets the backend redraw only part of a frame and still
// match a full redraw pixel for pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Atlas.h"
#include "engine/sdl/HelperThread.h"
#include "engine/sdl/Raster.h"
#include "engine/sdl/SpriteResampler.h"

namespace engine::sdl {

struct SpriteKeyHash {
    std::size_t operator()(const SpriteKey& k) const;
};

class SpriteCache {
public:
    // Gone after this many presented frames (ten minutes) without being on screen. Kept
    // that long because animations repeat: a piece turns through the same angles and a tile
    // grows in through the same sizes every time, some only once a minute or two, so their
    // frames are made once. A whole game's sprites are a few million pixels, well inside the
    // budget below, which is what bounds the memory.
    static constexpr std::uint64_t kUnusedFramesBeforeEviction = 36000;
    static constexpr std::uint64_t kEvictionInterval = 60;
    // About 32 MB of pixels; past it the longest-unused sprites go first.
    static constexpr std::int64_t kMaxPixels = 8 * 1024 * 1024;
    // Pictures up to these sizes are made the first time they are shown: a tile grows in, a
    // coin flies and a piece turns through the same small pictures every time, and a copy of
    // one costs less than drawing it from a sheet gone cold in the cache since the last frame.
    // A turned sprite costs ten times an upright one to draw from the sheet, so it is kept up
    // to a blast's size. Anything bigger is made once it stays put: shown on two frames in a
    // row at the same size and angle, or on a frame the next one repeats. Making and keeping
    // every in-between size of a card scaling open would cost more than drawing it, and push
    // out what does stay.
    static constexpr std::int64_t kSmallPixels = 64 * 1024;
    static constexpr std::int64_t kSmallTurnedPixels = 256 * 1024;
    // Of those, the upright ones a frame makes: a board's animations stay well inside it, a
    // card's dozen children scaling with it do not, and most of them are drawn from the sheet.
    static constexpr std::int64_t kFirstSightPixelsPerFrame = 64 * 1024;
    // What a frame spends on making pictures that stayed (at least one, when any is due), and
    // on turned ones at first sight, so a screen full of new sprites is made over a few frames
    // instead of stalling the one it appears on.
    static constexpr std::int64_t kMakePixelsPerFrame = 512 * 1024;
    // Deferred pictures are filled in bands of this many rows, shared once there are this many
    // pixels to fill.
    static constexpr int kFillRows = 32;
    static constexpr std::int64_t kSharedFillPixels = 64 * 1024;

    // The size the picture for `key` has (or will have), so bounds are known before anything
    // is drawn. False for a key that cannot be drawn (absurd sizes).
    static bool OutputSize(const SpriteKey& key, int& width, int& height) {
        return SpriteResampler::OutputSize(key, width, height);
    }

    // The sheet's pixels, kept to cut sprites from; replacing a sheet drops what was cut
    // from the old one.
    void SetSheet(int sheet, const Atlas& atlas);
    // A sheet is gone: everything cut from it is stale.
    void ForgetSheet(int sheet);
    bool HasSheet(int sheet) const { return resampler_.HasSheet(sheet); }

    // Marks a sprite as on screen; its picture, valid until EndFrame, when already made or
    // small enough to make now. Any other is noted, so that it is made once it stays, unless
    // `note` is false (a picture drawn off screen, which makes nothing).
    const PixelImage* Keep(const SpriteKey& key, bool note = true);
    // Readies `sampler` to draw a sprite that is not made yet straight from its sheet, with
    // the pixels its picture will have. False when it cannot be drawn.
    bool Sample(const SpriteKey& key, SpriteSampler& sampler) { return resampler_.Prepare(key, sampler); }
    // Made and kept (a sprite this frame shows more than once), its pixels filled at once or,
    // while deferring, by FillDeferred; null when it cannot be made.
    const PixelImage* Make(const SpriteKey& key);

    // Between these two, a picture made is readied at once but its pixels are filled only by
    // FillDeferred, all together, shared with `helper` when there are many: the frame that
    // first shows a blast's sizes makes them on two cores. Nothing may read the pixels of a
    // picture made in between before FillDeferred. It returns whether the filling was shared.
    void DeferFilling() { deferring_ = true; }
    bool FillDeferred(HelperThread& helper);

    // Once per presented frame, after drawing: makes, within the frame's budget, what was
    // noted. `atRest`: the frame showed exactly what the last one did, so everything the
    // last one noted stays.
    void EndFrame(bool atRest);

    std::size_t Count() const { return entries_.size(); }
    // What the made pictures hold, and the sheets' halvings besides.
    std::size_t PictureBytes() const { return static_cast<std::size_t>(pixels_) * 4u; }
    std::size_t HalvingBytes() const { return resampler_.HalvingBytes(); }

private:
    struct Entry {
        PixelImage image;
        std::uint64_t lastUsed = 0;
    };

    // Made if it is small and the frame's budget for first sights allows; else null.
    const PixelImage* MakeAtFirstSight(const SpriteKey& key);
    void MakeNoted(bool atRest);
    void Evict(std::uint64_t olderThan);

    // A picture made while deferring, waiting for its pixels.
    struct Pending {
        PixelImage* image = nullptr;
        SpriteSampler sampler;
        std::uint32_t tint = SpriteKey::kUntinted;
    };
    struct Band {
        std::size_t picture = 0;
        int y0 = 0, y1 = 0;
    };
    // One band of a pending picture: its rows read through `sampler`, and their index.
    void FillBand(const Band& band, const SpriteSampler& sampler);

    SpriteResampler resampler_;
    bool deferring_ = false;
    std::vector<Pending> pending_;  // reused, so the samplers keep their room
    std::size_t pendingCount_ = 0;
    std::vector<Band> bands_;
    std::vector<SpriteSampler> bandSamplers_;
    std::unordered_map<SpriteKey, Entry, SpriteKeyHash> entries_;
    // Sprites shown but not made, in this frame and in the last one drawn: how many drawn
    // frames in a row each has been shown unmade.
    std::unordered_map<SpriteKey, int, SpriteKeyHash> unmade_;
    std::unordered_map<SpriteKey, int, SpriteKeyHash> unmadeBefore_;
    std::int64_t pixels_ = 0;
    // What this frame has made at first sight, upright and turned.
    std::int64_t firstSight_ = 0;
    std::int64_t firstSightTurned_ = 0;
    std::uint64_t frame_ = 1;
};

}  // namespace engine::sdl
