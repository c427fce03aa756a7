/*
 * Keeps sprites already resampled and tinted, keyed by how they are drawn, so a repeated draw
 * finds finished pixels. Keep looks a picture up and, when asked to, makes a missing one within a
 * per-frame budget or notes it; EndFrame makes noted ones that came back, then trims by age and
 * size. While deferring_ is set, Make only reserves and queues the picture, and FillDeferred must
 * run before its pixels are read. Eviction rests on frame_, which stamps each use, and on pixels_,
 * which must follow every insertion and removal.
 */
#include "engine/sdl/SpriteCache.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace engine::sdl {
namespace {

std::int64_t PixelCount(const PixelImage& image) { return static_cast<std::int64_t>(image.width) * image.height; }

}  // namespace

std::size_t SpriteKeyHash::operator()(const SpriteKey& k) const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&h](std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    // The casts through uint32_t stop a negative value from sign-extending into the other half:
    // (-1, 2) packs to 0x00000002FFFFFFFF.
    auto pair = [](int a, int b) {
        return static_cast<std::uint32_t>(a) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(b)) << 32);
    };
    add(static_cast<std::uint32_t>(k.sheet));
    add(pair(k.srcX, k.srcY));
    add(pair(k.srcW, k.srcH));
    add(pair(k.width, k.height));
    // Adding 0.0f turns -0.0f into +0.0f, so both zeros hash alike; the flip sits in bit 32, just
    // above the angle's bits.
    add(std::bit_cast<std::uint32_t>(k.angleDeg + 0.0f) | (k.flipX ? (1ull << 32) : 0ull));
    add(k.tint);
    return static_cast<std::size_t>(h);
}

void SpriteCache::SetSheet(int sheet, const Atlas& atlas) {
    ForgetSheet(sheet);
    resampler_.SetSheet(sheet, atlas);
}

// Pointers to this sheet's pictures die here, including those in pending_, so none of them may
// still be waiting for FillDeferred.
void SpriteCache::ForgetSheet(int sheet) {
    resampler_.ForgetSheet(sheet);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first.sheet == sheet) {
            pixels_ -= PixelCount(it->second.image);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

const PixelImage* SpriteCache::Keep(const SpriteKey& key, bool note) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.image;
    }
    if (!note) return nullptr;
    // Made before it is drawn, so the frame pays for one resample instead of drawing it from
    // the sheet and making it afterwards.
    if (const PixelImage* made = MakeAtFirstSight(key)) return made;
    // Counts frames in a row, not draws: a second draw in the same frame changes nothing. First
    // missed in frame 10 gives 1, again in frame 11 gives 2, which is what MakeNoted waits for.
    if (unmade_.count(key) == 0) {
        auto before = unmadeBefore_.find(key);
        unmade_[key] = before == unmadeBefore_.end() ? 1 : before->second + 1;
    }
    return nullptr;
}

// Turned and unturned sprites draw on separate budgets, so one kind cannot use up the other's. The
// cost is charged before Make runs, and MakeNoted resets both sums.
const PixelImage* SpriteCache::MakeAtFirstSight(const SpriteKey& key) {
    int w = 0, h = 0;
    if (!OutputSize(key, w, h)) return nullptr;
    const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
    if (key.angleDeg != 0.0f) {
        if (pixels > kSmallTurnedPixels || firstSightTurned_ + pixels > kMakePixelsPerFrame) return nullptr;
        firstSightTurned_ += pixels;
    } else {
        if (pixels > kSmallPixels || firstSight_ + pixels > kFirstSightPixelsPerFrame) return nullptr;
        firstSight_ += pixels;
    }
    return Make(key);
}

const PixelImage* SpriteCache::Make(const SpriteKey& key) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.image;
    }
    Entry entry;
    entry.lastUsed = frame_;
    if (deferring_) {
        // Slots past pendingCount_ are left from earlier fills and used again. A failed Prepare
        // leaves the count alone, so the next picture takes the same slot.
        if (pendingCount_ == pending_.size()) pending_.emplace_back();
        Pending& pending = pending_[pendingCount_];
        if (!resampler_.Prepare(key, pending.sampler)) return nullptr;
        PixelImage& image = entry.image;
        image.width = pending.sampler.Width();
        image.height = pending.sampler.Height();
        image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
        image.rows.resize(static_cast<std::size_t>(image.height));
        pixels_ += PixelCount(image);
        pending.image = &entries_.emplace(key, std::move(entry)).first->second.image;
        pending.tint = key.tint;
        ++pendingCount_;
        return pending.image;
    }
    if (!resampler_.Render(key, entry.image.pixels, entry.image.width, entry.image.height)) return nullptr;
    if (key.tint != SpriteKey::kUntinted) TintRows(entry.image, 0, entry.image.height, key.tint);
    IndexRows(entry.image);
    pixels_ += PixelCount(entry.image);
    return &entries_.emplace(key, std::move(entry)).first->second.image;
}

// Stays within rows y0 up to, but not including, y1, and Make has already sized the vectors, so
// bands of one picture can be filled at the same time.
void SpriteCache::FillBand(const Band& band, const SpriteSampler& sampler) {
    const Pending& pending = pending_[band.picture];
    PixelImage& image = *pending.image;
    for (int y = band.y0; y < band.y1; ++y) {
        sampler.Row(y, 0, image.width, &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)]);
    }
    if (pending.tint != SpriteKey::kUntinted) TintRows(image, band.y0, band.y1, pending.tint);
    IndexRowRange(image, band.y0, band.y1);
}

bool SpriteCache::FillDeferred(HelperThread& helper) {
    deferring_ = false;
    if (pendingCount_ == 0) return false;
    bands_.clear();
    std::int64_t pixels = 0;
    for (std::size_t i = 0; i < pendingCount_; ++i) {
        const PixelImage& image = *pending_[i].image;
        pixels += PixelCount(image);
        // The last band takes what is left: were kFillRows 64, a picture 150 rows high would give
        // 0-64, 64-128 and 128-150.
        for (int y = 0; y < image.height; y += kFillRows) bands_.push_back({i, y, std::min(image.height, y + kFillRows)});
    }
    const bool shared = pixels >= kSharedFillPixels && bands_.size() >= 2;
    if (shared) {
        // A sampler keeps the rows it last read: each band reads through a copy of its own.
        if (bandSamplers_.size() < bands_.size()) bandSamplers_.resize(bands_.size());
        for (std::size_t b = 0; b < bands_.size(); ++b) bandSamplers_[b] = pending_[bands_[b].picture].sampler;
        const std::function<void(std::size_t)> job = [this](std::size_t b) { FillBand(bands_[b], bandSamplers_[b]); };
        helper.Start(bands_.size(), job);
        helper.Finish();
    } else {
        for (const Band& band : bands_) FillBand(band, pending_[band.picture].sampler);
    }
    pendingCount_ = 0;
    return shared;
}

void SpriteCache::Evict(std::uint64_t olderThan) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastUsed < olderThan) {
            pixels_ -= PixelCount(it->second.image);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteCache::MakeNoted(bool atRest) {
    // A frame at rest noted nothing: what the last drawn frame showed unmade is still there.
    auto& noted = atRest ? unmadeBefore_ : unmade_;
    std::int64_t spent = 0;
    // The budget is checked before each picture, so the last one made may overshoot it, but a
    // picture larger than the whole budget still gets its turn.
    for (auto it = noted.begin(); it != noted.end() && spent < kMakePixelsPerFrame;) {
        if (entries_.count(it->first) != 0) {
            // Made before its frame was drawn.
            it = noted.erase(it);
            continue;
        }
        int w = 0, h = 0;
        // A sprite seen in one frame only stays noted, so its count carries over; at rest nothing
        // will be drawn to raise the count, so once is enough.
        if (!OutputSize(it->first, w, h) || (!atRest && it->second < 2)) {
            ++it;
            continue;
        }
        Make(it->first);
        spent += static_cast<std::int64_t>(w) * h;
        it = noted.erase(it);
    }
    if (!atRest) {
        // Only the frame just drawn is remembered, so a sprite that misses one starts again at 1.
        // At rest the list stays put, and the next resting frame goes on with the remainder.
        unmadeBefore_.swap(unmade_);
        unmade_.clear();
    }
    firstSight_ = 0;
    firstSightTurned_ = 0;
}

void SpriteCache::EndFrame(bool atRest) {
    MakeNoted(atRest);
    // A walk over every entry each frame would cost more than the few frames an unused
    // sprite outstays its time.
    if (frame_ > kUnusedFramesBeforeEviction && frame_ % kEvictionInterval == 0) {
        Evict(frame_ - kUnusedFramesBeforeEviction);
    }
    if (pixels_ > kMaxPixels) {
        // Longest unused first, down to three quarters of the budget, never what this frame
        // showed.
        std::vector<std::pair<std::uint64_t, std::int64_t>> ages;
        ages.reserve(entries_.size());
        for (const auto& [key, entry] : entries_) ages.emplace_back(entry.lastUsed, PixelCount(entry.image));
        std::sort(ages.begin(), ages.end());
        std::int64_t left = pixels_;
        std::uint64_t cut = 0;
        // Evict works on whole frames, so it can free more than this loop counted. With kMaxPixels
        // 100 and ages (5, 40), (5, 50), (9, 20), left falls from 110 to 70 and the loop stops
        // below 75 with cut 6; Evict(6) then drops both pictures of frame 5, leaving 20.
        for (const auto& [age, pixels] : ages) {
            if (left <= kMaxPixels / 4 * 3 || age >= frame_) break;
            left -= pixels;
            cut = age + 1;
        }
        if (cut > 0) Evict(cut);
    }
    // Comes last, so that during the trimming above a lastUsed equal to frame_ still means the
    // frame now ending.
    ++frame_;
}

}  // namespace engine::sdl
