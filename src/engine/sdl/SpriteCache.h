// Sprites resampled (and turned, and flipped) once to the exact pixel size they are shown at,
// so that every draw is a plain one-to-one copy: a board of resting tiles costs nothing but
// copies, and a copy clips exactly, which is what lets the backend redraw only part of a
// sprite and still match a full redraw pixel for pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Atlas.h"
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

    // Marks a sprite as still on screen without making it; its picture when already made,
    // valid until EndFrame.
    const PixelImage* Keep(const SpriteKey& key);
    // Makes the picture when missing. Null when it cannot be made.
    const PixelImage* Make(const SpriteKey& key);

    // Once per presented frame.
    void EndFrame();

    std::size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        PixelImage image;
        std::uint64_t lastUsed = 0;
    };

    void Evict(std::uint64_t olderThan);

    SpriteResampler resampler_;
    std::unordered_map<SpriteKey, Entry, SpriteKeyHash> entries_;
    std::int64_t pixels_ = 0;
    std::uint64_t frame_ = 1;
};

}  // namespace engine::sdl
