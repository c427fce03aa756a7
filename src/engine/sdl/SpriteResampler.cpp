#include "engine/sdl/SpriteResampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/sdl/Cpu.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::sdl {
namespace {

inline std::uint32_t Div255(std::uint32_t x) {
    x += 128u;
    return (x + (x >> 8)) >> 8;
}

// What a turned row reads: the level's texels and how the output maps onto them.
struct TurnedTexels {
    const std::uint32_t* texels;
    int stride, lastX, lastY;
    float halfW, halfH, toSrcX, toSrcY;
};

// Two 8-bit weights out of 256, red-blue and alpha-green in parallel lanes: a lane never
// holds more than 255 * 256, so the halves cannot spill into each other.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t iw = 256u - w;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// Straight RGBA bytes into premultiplied 0xAARRGGBB, four texels at a time where the CPU
// allows, with the same rounding as one at a time; returns how many it did.
int Premultiply(const std::uint8_t* in, int count, std::uint32_t* out) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    // Alpha is multiplied by 255, which with the rounding below leaves it as it is.
    const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    auto two = [&](__m128i texels) {
        // R G B A per texel, red and blue then swapped into the B G R A order of memory.
        const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(texels, 0xC6), 0xC6);
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(texels, 0xFF), 0xFF);
        const __m128i by = _mm_or_si128(_mm_and_si128(alpha, colourLanes), alphaLane);
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(swapped, by), half);
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    for (; x + 4 <= count; x += 4) {
        const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + static_cast<std::ptrdiff_t>(x) * 4));
        const __m128i lo = two(_mm_unpacklo_epi8(texels, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(texels, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#else
    (void)in;
    (void)out;
    (void)count;
#endif
    return x;
}

// Where output pixel i of n, drawn over `drawn` pixels at `texelsPerDrawn` level texels per
// drawn pixel, reads.
void Taps(int n, float drawn, float texelsPerDrawn, int last, bool mirrored, std::vector<SampleTap>& taps) {
    taps.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        float u = static_cast<float>(i) + 0.5f - static_cast<float>(n) * 0.5f;
        if (mirrored) u = -u;
        const float t = (u + drawn * 0.5f) * texelsPerDrawn - 0.5f;
        const float base = std::floor(t);
        const int b = static_cast<int>(base);
        SampleTap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = std::clamp(b, 0, last);
        tap.second = std::clamp(b + 1, 0, last);
        tap.weight = static_cast<std::uint32_t>(std::clamp((t - base) * 256.0f + 0.5f, 0.0f, 256.0f));
    }
}

}  // namespace

void SpriteResampler::SetSheet(int sheet, const Atlas& atlas) {
    ForgetSheet(sheet);
    if (atlas.width <= 0 || atlas.height <= 0) return;
    const std::size_t count = static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(atlas.height);
    if (atlas.premultiplied != nullptr) {
        if (atlas.premultiplied->Size() < count) return;
        sheets_[sheet] = Sheet{atlas.width, atlas.height, atlas.premultiplied, {}};
        return;
    }
    if (atlas.rgba.size() / 4u < count) return;
    std::shared_ptr<PixelBuffer> texels = PixelBuffer::Zeroed(count);
    if (texels == nullptr) return;
    const std::uint8_t* in = atlas.rgba.data();
    std::uint32_t* out = texels->Data();
    const int n = static_cast<int>(count);
    for (int x = Premultiply(in, n, out); x < n; ++x) {
        const std::uint8_t* t = in + static_cast<std::ptrdiff_t>(x) * 4;
        const std::uint32_t a = t[3];
        out[x] = (a << 24) | (Div255(t[0] * a) << 16) | (Div255(t[1] * a) << 8) | Div255(t[2] * a);
    }
    sheets_[sheet] = Sheet{atlas.width, atlas.height, std::move(texels), {}};
}

void SpriteResampler::ForgetSheet(int sheet) { sheets_.erase(sheet); }

std::size_t SpriteResampler::HalvingBytes() const {
    std::size_t bytes = 0;
    for (const auto& [id, sheet] : sheets_) {
        for (const auto& [region, levels] : sheet.mips) {
            for (const MipLevel& level : levels) bytes += level.owned.capacity() * sizeof(std::uint32_t);
        }
    }
    return bytes;
}

bool SpriteResampler::OutputSize(const SpriteKey& key, int& width, int& height) {
    width = 0;
    height = 0;
    if (key.width <= 0 || key.height <= 0 || key.width > kMaxSide || key.height > kMaxSide) return false;
    if (!std::isfinite(key.angleDeg)) return false;
    if (key.angleDeg == 0.0f) {
        width = key.width;
        height = key.height;
        return true;
    }
    const double rad = static_cast<double>(key.angleDeg) * 3.14159265358979323846 / 180.0;
    const double c = std::abs(std::cos(rad));
    const double s = std::abs(std::sin(rad));
    // A hair under whole numbers (a quarter turn's cosine is not quite 0) must not add a pixel.
    width = static_cast<int>(std::ceil(key.width * c + key.height * s - 1e-4)) + 2 * kTurnPadding;
    height = static_cast<int>(std::ceil(key.width * s + key.height * c - 1e-4)) + 2 * kTurnPadding;
    return width <= kMaxSide && height <= kMaxSide;
}

const MipLevel* SpriteResampler::Mip(Sheet& sheet, const SpriteKey& key, int& level) {
    if (key.srcW <= 0 || key.srcH <= 0 || key.srcX < 0 || key.srcY < 0 || key.srcX > sheet.width - key.srcW ||
        key.srcY > sheet.height - key.srcH) {
        return nullptr;
    }
    std::deque<MipLevel>& levels = sheet.mips[std::make_tuple(key.srcX, key.srcY, key.srcW, key.srcH)];
    if (levels.empty()) {
        MipLevel base;
        base.width = key.srcW;
        base.height = key.srcH;
        base.stride = sheet.width;
        base.texels = sheet.texels->Data() + static_cast<std::size_t>(key.srcY) * static_cast<std::size_t>(sheet.width) +
                      static_cast<std::size_t>(key.srcX);
        levels.push_back(std::move(base));
    }
    while (static_cast<int>(levels.size()) <= level && (levels.back().width > 1 || levels.back().height > 1)) {
        const MipLevel& from = levels.back();
        MipLevel next;
        next.width = (from.width + 1) / 2;
        next.height = (from.height + 1) / 2;
        next.owned.resize(static_cast<std::size_t>(next.width) * static_cast<std::size_t>(next.height));
        next.texels = next.owned.data();
        next.stride = next.width;
        for (int y = 0; y < next.height; ++y) {
            for (int x = 0; x < next.width; ++x) {
                std::uint32_t sum[4] = {0, 0, 0, 0};
                std::uint32_t count = 0;
                // Only texels of the region itself: an odd edge averages what it has.
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        const int sx = 2 * x + dx;
                        const int sy = 2 * y + dy;
                        if (sx >= from.width || sy >= from.height) continue;
                        const std::uint32_t p = from.Row(sy)[sx];
                        for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFFu;
                        ++count;
                    }
                }
                std::uint32_t packed = 0;
                for (int c = 0; c < 4; ++c) packed |= ((sum[c] + count / 2) / count) << (8 * c);
                next.owned[static_cast<std::size_t>(y) * static_cast<std::size_t>(next.width) + static_cast<std::size_t>(x)] =
                    packed;
            }
        }
        levels.push_back(std::move(next));
    }
    level = std::min(std::max(level, 0), static_cast<int>(levels.size()) - 1);
    return &levels[static_cast<std::size_t>(level)];
}

bool SpriteResampler::Prepare(const SpriteKey& key, SpriteSampler& sampler) {
    sampler.texels_ = nullptr;
    auto sheetIt = sheets_.find(key.sheet);
    if (sheetIt == sheets_.end()) return false;
    int outW = 0;
    int outH = 0;
    if (!OutputSize(key, outW, outH)) return false;

    // The level whose texels are at most two output pixels apart, so the bilinear read that
    // follows never skips texels.
    const float shrink = std::min(static_cast<float>(key.srcW) / static_cast<float>(key.width),
                                  static_cast<float>(key.srcH) / static_cast<float>(key.height));
    int halvings = 0;
    while (halvings < 30 && static_cast<float>(1 << (halvings + 1)) <= shrink) ++halvings;
    // A region too small to halve that often stops at its last level.
    const MipLevel* level = Mip(sheetIt->second, key, halvings);
    if (level == nullptr) return false;

    sampler.texels_ = level->texels;
    sampler.texelsWidth_ = level->width;
    sampler.texelsHeight_ = level->height;
    sampler.texelsStride_ = level->stride;
    for (auto& a : sampler.across_) a.sourceRow = -1;
    sampler.width_ = outW;
    sampler.height_ = outH;
    sampler.turned_ = key.angleDeg != 0.0f;
    sampler.copy_ = !sampler.turned_ && halvings == 0 && key.width == key.srcW && key.height == key.srcH && !key.flipX;
    const float perSource = 1.0f / static_cast<float>(1 << halvings);
    const float toSrcX = static_cast<float>(key.srcW) / static_cast<float>(key.width) * perSource;
    const float toSrcY = static_cast<float>(key.srcH) / static_cast<float>(key.height) * perSource;
    if (sampler.turned_) {
        const double rad = static_cast<double>(key.angleDeg) * 3.14159265358979323846 / 180.0;
        sampler.cos_ = static_cast<float>(std::cos(rad));
        sampler.sin_ = static_cast<float>(std::sin(rad));
        sampler.flip_ = key.flipX ? -1.0f : 1.0f;
        sampler.halfW_ = static_cast<float>(key.width) * 0.5f;
        sampler.halfH_ = static_cast<float>(key.height) * 0.5f;
        sampler.toSrcX_ = toSrcX;
        sampler.toSrcY_ = toSrcY;
    } else if (!sampler.copy_) {
        sampler.Upright(toSrcX, toSrcY, key.flipX);
    }
    return true;
}

void SpriteSampler::Upright(float toSrcX, float toSrcY, bool flipX) {
    Taps(width_, static_cast<float>(width_), toSrcX, texelsWidth_ - 1, flipX, columns_);
    Taps(height_, static_cast<float>(height_), toSrcY, texelsHeight_ - 1, false, rows_);
    const std::size_t n = columns_.size();
    columnWeights_.resize(n * 4u);
    columnFirsts_.resize(n);
    columnSeconds_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const SampleTap& c = columns_[i];
        std::fill_n(&columnWeights_[i * 4u], 4, static_cast<std::uint16_t>(c.weight));
        columnFirsts_[i] = c.first;
        columnSeconds_[i] = c.second;
    }
}

bool SpriteSampler::Stretch(const std::uint32_t* pixels, int width, int height, int outWidth, int outHeight,
                            SpriteSampler& out) {
    out.texels_ = nullptr;
    if (pixels == nullptr || width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0 ||
        outWidth > SpriteResampler::kMaxSide || outHeight > SpriteResampler::kMaxSide) {
        return false;
    }
    out.texels_ = pixels;
    out.texelsWidth_ = width;
    out.texelsHeight_ = height;
    out.texelsStride_ = width;
    out.width_ = outWidth;
    out.height_ = outHeight;
    out.turned_ = false;
    out.copy_ = width == outWidth && height == outHeight;
    for (auto& a : out.across_) a.sourceRow = -1;
    if (!out.copy_) {
        out.Upright(static_cast<float>(width) / static_cast<float>(outWidth),
                    static_cast<float>(height) / static_cast<float>(outHeight), false);
    }
    return true;
}

bool SpriteResampler::Render(const SpriteKey& key, std::vector<std::uint32_t>& out, int& width, int& height) {
    out.clear();
    width = 0;
    height = 0;
    if (!Prepare(key, scratch_)) return false;
    width = scratch_.Width();
    height = scratch_.Height();
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) scratch_.Row(y, 0, width, &out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)]);
    return true;
}

void SpriteSampler::Row(int y, int x0, int x1, std::uint32_t* out) const {
    if (texels_ == nullptr || y < 0 || y >= height_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (x1 <= x0) return;
    if (copy_) {
        std::memcpy(out, &texels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(texelsStride_) +
                                         static_cast<std::size_t>(x0)],
                    static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
    } else if (turned_) {
        TurnedRow(y, x0, x1, out);
    } else {
        UprightRow(y, x0, x1, out);
    }
}

#if defined(__SSE2__)
namespace {

// Four pixels of Lerp at once, a channel in each 16-bit lane: the same sums and shifts, so
// both paths give the same bytes.
inline __m128i Lerp4(__m128i a, __m128i b, __m128i wLo, __m128i wHi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i whole = _mm_set1_epi16(256);
    auto half = [&](__m128i x, __m128i y, __m128i w) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, _mm_sub_epi16(whole, w)), _mm_mullo_epi16(y, w)), 8);
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wLo),
                            half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), wHi));
}

}  // namespace
#endif

#if defined(TAZZLE_HAS_AVX2_PATH)
namespace {

// Lerp4 for eight pixels. Each 128-bit half widens and narrows on its own, so the weights
// go in the order that leaves: pixels 0, 1, 4, 5 in `wLo`, 2, 3, 6, 7 in `wHi`.
TAZZLE_AVX2 inline __m256i Lerp8(__m256i a, __m256i b, __m256i wLo, __m256i wHi) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i whole = _mm256_set1_epi16(256);
    const __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_sub_epi16(whole, wLo)),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wLo)),
        8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_sub_epi16(whole, wHi)),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wHi)),
        8);
    return _mm256_packus_epi16(lo, hi);
}

// Eight texels picked one by one: faster than a gather on the processors measured.
TAZZLE_AVX2 inline __m256i Pick8(const std::uint32_t* src, const int* at) {
    return _mm256_setr_epi32(static_cast<int>(src[at[0]]), static_cast<int>(src[at[1]]), static_cast<int>(src[at[2]]),
                             static_cast<int>(src[at[3]]), static_cast<int>(src[at[4]]), static_cast<int>(src[at[5]]),
                             static_cast<int>(src[at[6]]), static_cast<int>(src[at[7]]));
}

// Columns [x, x1) of one level row across, eight at a time; returns where it stopped.
// Eight texels, each within the sixteen from `at[0]` on when the row has them (a sprite
// drawn at anything from half its size up, not mirrored): two loads and shuffles; else one
// by one.
TAZZLE_AVX2 inline __m256i Near8(const std::uint32_t* src, int width, const int* at) {
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i offsets = _mm256_sub_epi32(index, _mm256_set1_epi32(at[0]));
    const __m256i seven = _mm256_set1_epi32(7);
    // A mirrored sprite reads leftwards: offsets below zero are not near.
    const __m256i far = _mm256_or_si256(_mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(15)),
                                        _mm256_cmpgt_epi32(_mm256_setzero_si256(), offsets));
    if (at[0] + 16 > width || _mm256_movemask_epi8(far) != 0) return Pick8(src, at);
    const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at[0])),
                                                    offsets);
    const __m256i high = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at[0] + 8)), _mm256_sub_epi32(offsets, _mm256_set1_epi32(8)));
    return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(offsets, seven));
}

TAZZLE_AVX2 int AcrossAvx2(const std::uint32_t* src, int width, const int* firstTexels, const int* secondTexels,
                           const std::uint16_t* weights, int x, int x1, std::uint32_t* out) {
    const int x0 = x;
    for (; x + 8 <= x1; x += 8) {
        const __m256i a = Near8(src, width, firstTexels + x);
        const __m256i b = Near8(src, width, secondTexels + x);
        const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + static_cast<std::size_t>(x) * 4u));
        const __m256i w1 =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + static_cast<std::size_t>(x) * 4u + 16u));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (x - x0)),
                            Lerp8(a, b, _mm256_permute2x128_si256(w0, w1, 0x20), _mm256_permute2x128_si256(w0, w1, 0x31)));
    }
    return x;
}

// Two rows mixed down by one weight, eight pixels at a time; returns how many.
TAZZLE_AVX2 int DownAvx2(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight, int n,
                         std::uint32_t* out) {
    const __m256i w = _mm256_set1_epi16(static_cast<short>(weight));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Lerp8(a, b, w, w));
    }
    return i;
}

// Each pixel's weight in the four 16-bit lanes of its channels, in the order Lerp8 takes.
TAZZLE_AVX2 inline void Spread(__m256i weights, __m256i& lo, __m256i& hi) {
    const __m256i pair = _mm256_or_si256(weights, _mm256_slli_epi32(weights, 16));
    lo = _mm256_unpacklo_epi32(pair, pair);
    hi = _mm256_unpackhi_epi32(pair, pair);
}

TAZZLE_AVX2 inline __m256i Lerp8(__m256i a, __m256i b, __m256i weights) {
    __m256i lo, hi;
    Spread(weights, lo, hi);
    return Lerp8(a, b, lo, hi);
}

// A texel position in 16.16 fixed point, as the scalar loop works it out.
TAZZLE_AVX2 inline __m256i Fixed(__m256 c, __m256 halfSide, float toSrc) {
    const __m256 f = _mm256_mul_ps(_mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_add_ps(c, halfSide), _mm256_set1_ps(toSrc)),
                                                               _mm256_set1_ps(0.5f)),
                                                 _mm256_set1_ps(8.0f)),
                                   _mm256_set1_ps(65536.0f));
    return _mm256_cvttps_epi32(f);
}

TAZZLE_AVX2 inline __m256i ClampTexel(__m256i x, __m256i last) {
    return _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), last);
}

// Eight pixels of a turned row at a time, with the scalar loop's float steps and operations
// in its order (no contraction: the target has no FMA), so the bytes are the same; returns
// how many it did, with `u` and `v` stepped past them.
TAZZLE_AVX2 int TurnedAvx2(const TurnedTexels& t, float& u, float& v, float du, float dv, int n, std::uint32_t* out) {
    const __m256 signless = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 zero = _mm256_setzero_ps();
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 halfW = _mm256_set1_ps(t.halfW);
    const __m256 halfH = _mm256_set1_ps(t.halfH);
    const __m256i lastX = _mm256_set1_epi32(t.lastX);
    const __m256i lastY = _mm256_set1_epi32(t.lastY);
    const __m256i stride = _mm256_set1_epi32(t.stride);
    const __m256i none = _mm256_setzero_si256();
    const __m256i next = _mm256_set1_epi32(1);
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i whole = _mm256_set1_epi32(256);
    alignas(32) float us[8], vs[8];
    alignas(32) int at[4][8];
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        for (int k = 0; k < 8; ++k, u += du, v += dv) {
            us[k] = u;
            vs[k] = v;
        }
        const __m256 uu = _mm256_load_ps(us);
        const __m256 vv = _mm256_load_ps(vs);
        const __m256 coverX = _mm256_add_ps(_mm256_sub_ps(halfW, _mm256_and_ps(uu, signless)), half);
        const __m256 coverY = _mm256_add_ps(_mm256_sub_ps(halfH, _mm256_and_ps(vv, signless)), half);
        const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(coverX, zero, _CMP_GT_OQ), _mm256_cmp_ps(coverY, zero, _CMP_GT_OQ));
        if (_mm256_movemask_ps(inside) == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), none);
            continue;
        }
        const __m256i fx = Fixed(uu, halfW, t.toSrcX);
        const __m256i fy = Fixed(vv, halfH, t.toSrcY);
        const __m256i tx = _mm256_sub_epi32(_mm256_srai_epi32(fx, 16), _mm256_set1_epi32(8));
        const __m256i ty = _mm256_sub_epi32(_mm256_srai_epi32(fy, 16), _mm256_set1_epi32(8));
        const __m256i xa = ClampTexel(tx, lastX);
        const __m256i xb = ClampTexel(_mm256_add_epi32(tx, next), lastX);
        const __m256i ya = _mm256_mullo_epi32(ClampTexel(ty, lastY), stride);
        const __m256i yb = _mm256_mullo_epi32(ClampTexel(_mm256_add_epi32(ty, next), lastY), stride);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[0]), _mm256_add_epi32(ya, xa));
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[1]), _mm256_add_epi32(ya, xb));
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[2]), _mm256_add_epi32(yb, xa));
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[3]), _mm256_add_epi32(yb, xb));
        const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(fx, 8), byte);
        const __m256i wy = _mm256_and_si256(_mm256_srli_epi32(fy, 8), byte);
        const __m256i top = Lerp8(Pick8(t.texels, at[0]), Pick8(t.texels, at[1]), wx);
        const __m256i bottom = Lerp8(Pick8(t.texels, at[2]), Pick8(t.texels, at[3]), wx);
        __m256i p = Lerp8(top, bottom, wy);
        const __m256 cover = _mm256_mul_ps(_mm256_min_ps(coverX, one), _mm256_min_ps(coverY, one));
        const __m256i share = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(cover, _mm256_set1_ps(256.0f)), half));
        const __m256i partly = _mm256_castps_si256(_mm256_cmp_ps(cover, one, _CMP_LT_OQ));
        p = Lerp8(none, p, _mm256_blendv_epi8(whole, share, partly));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_and_si256(p, _mm256_castps_si256(inside)));
    }
    return i;
}

}  // namespace
#endif

const std::uint32_t* SpriteSampler::Across(int sourceRow, int x0, int x1, const std::uint32_t* keep) const {
    for (AcrossRow& a : across_) {
        if (a.sourceRow == sourceRow && a.x0 == x0 && a.x1 == x1) return a.pixels.data();
    }
    // Not the slot holding the other row this output row mixes, made just before.
    AcrossRow& a = keep != nullptr && across_[0].pixels.data() == keep ? across_[1] : across_[0];
    a.sourceRow = sourceRow;
    a.x0 = x0;
    a.x1 = x1;
    a.pixels.resize(static_cast<std::size_t>(x1 - x0));
    const std::uint32_t* src = &texels_[static_cast<std::size_t>(sourceRow) * static_cast<std::size_t>(texelsStride_)];
    const SampleTap* columns = columns_.data();
    std::uint32_t* out = a.pixels.data();
    int x = x0;
#if defined(TAZZLE_HAS_AVX2_PATH)
    if (x1 - x0 >= 8 && UseAvx2()) {
        x = AcrossAvx2(src, texelsWidth_, columnFirsts_.data(), columnSeconds_.data(), columnWeights_.data(), x0, x1,
                       out);
    }
#endif
#if defined(__SSE2__)
    for (; x + 4 <= x1; x += 4) {
        const SampleTap* c = columns + x;
        const __m128i first = _mm_setr_epi32(static_cast<int>(src[c[0].first]), static_cast<int>(src[c[1].first]),
                                             static_cast<int>(src[c[2].first]), static_cast<int>(src[c[3].first]));
        const __m128i second = _mm_setr_epi32(static_cast<int>(src[c[0].second]), static_cast<int>(src[c[1].second]),
                                              static_cast<int>(src[c[2].second]), static_cast<int>(src[c[3].second]));
        const auto* w = reinterpret_cast<const __m128i*>(&columnWeights_[static_cast<std::size_t>(x) * 4u]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (x - x0)),
                         Lerp4(first, second, _mm_loadu_si128(w), _mm_loadu_si128(w + 1)));
    }
#endif
    for (; x < x1; ++x) out[x - x0] = Lerp(src[columns[x].first], src[columns[x].second], columns[x].weight);
    return a.pixels.data();
}

void SpriteSampler::UprightRow(int y, int x0, int x1, std::uint32_t* out) const {
    // Across first, then down, as every path does. Rows drawn one after another mostly read
    // the same level rows, so each is resampled across once, not once per output row.
    const SampleTap& row = rows_[static_cast<std::size_t>(y)];
    const std::uint32_t* held = nullptr;  // the lower row, when the last output row made it
    for (const AcrossRow& a : across_) {
        if (a.sourceRow == row.second && a.x0 == x0 && a.x1 == x1) held = a.pixels.data();
    }
    const std::uint32_t* upper = Across(row.first, x0, x1, held);
    const std::uint32_t* lower = Across(row.second, x0, x1, upper);
    const int n = x1 - x0;
    int i = 0;
#if defined(TAZZLE_HAS_AVX2_PATH)
    if (n >= 8 && UseAvx2()) i = DownAvx2(upper, lower, row.weight, n, out);
#endif
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi16(static_cast<short>(row.weight));
    for (; i + 4 <= n; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Lerp4(a, b, w, w));
    }
#endif
    for (; i < n; ++i) out[i] = Lerp(upper[i], lower[i], row.weight);
}

void SpriteSampler::TurnedRow(int oy, int x0, int x1, std::uint32_t* out) const {
    const int lastX = texelsWidth_ - 1;
    const int lastY = texelsHeight_ - 1;
    auto texel = [this](int x, int y) {
        return texels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(texelsStride_) +
                              static_cast<std::size_t>(x)];
    };
    const float c = cos_;
    const float s = sin_;
    const float y = static_cast<float>(oy) + 0.5f - static_cast<float>(height_) * 0.5f;
    const float x = 0.5f - static_cast<float>(width_) * 0.5f;
    // From the screen back into the upright sprite: the inverse of a clockwise turn.
    float u = (x * c + y * s) * flip_;
    float v = -x * s + y * c;
    // Texel coordinates step by a constant along a row, always from the row's start, so any
    // part of a row comes out as it does in the whole row.
    const float du = c * flip_;
    const float dv = -s;
    for (int ox = 0; ox < x0; ++ox) {
        u += du;
        v += dv;
    }
    // Where along the row the quad can be at all, worked out directly and widened by a pixel
    // either side, well past any rounding the steps gather; outside it every pixel is clear,
    // and only the steps are taken there, so the pixels inside come out as they always do.
    float lo = static_cast<float>(x0);
    float hi = static_cast<float>(x1);
    auto within = [&](float start, float step, float half) {
        const float reach = half + 1.5f;
        if (std::abs(step) < 1e-6f) {
            if (std::abs(start) >= reach) hi = lo;  // never inside
            return;
        }
        float a = (-reach - start) / step;
        float b = (reach - start) / step;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, static_cast<float>(x0) + std::floor(a) - 1.0f);
        hi = std::min(hi, static_cast<float>(x0) + std::ceil(b) + 1.0f);
    };
    within(u, du, halfW_);
    within(v, dv, halfH_);
    const int inside0 = hi > lo ? std::clamp(static_cast<int>(lo), x0, x1) : x1;
    const int inside1 = hi > lo ? std::clamp(static_cast<int>(hi), inside0, x1) : x1;
    for (int ox = x0; ox < inside0; ++ox) {
        out[ox - x0] = 0u;
        u += du;
        v += dv;
    }
    for (int ox = inside1; ox < x1; ++ox) out[ox - x0] = 0u;
    int from = inside0;
#if defined(TAZZLE_HAS_AVX2_PATH)
    if (inside1 - inside0 >= 8 && UseAvx2()) {
        const TurnedTexels t{texels_, texelsStride_, lastX, lastY, halfW_, halfH_, toSrcX_, toSrcY_};
        from += TurnedAvx2(t, u, v, du, dv, inside1 - inside0, out + (inside0 - x0));
    }
#endif
    for (int ox = from; ox < inside1; ++ox, u += du, v += dv) {
        std::uint32_t& dst = out[ox - x0];
        dst = 0u;
        // Antialiased edges: the share of the output pixel inside the quad, per axis.
        const float coverX = halfW_ - std::abs(u) + 0.5f;
        const float coverY = halfH_ - std::abs(v) + 0.5f;
        if (coverX <= 0.0f || coverY <= 0.0f) continue;
        // In 16.16 fixed point the texel position is exact enough for 8-bit weights and needs
        // no floor; offset by a whole number of texels so it is never negative.
        const auto fx = static_cast<std::int32_t>(((u + halfW_) * toSrcX_ - 0.5f + 8.0f) * 65536.0f);
        const auto fy = static_cast<std::int32_t>(((v + halfH_) * toSrcY_ - 0.5f + 8.0f) * 65536.0f);
        const int tx = (fx >> 16) - 8;
        const int ty = (fy >> 16) - 8;
        const auto wx = static_cast<std::uint32_t>((fx >> 8) & 0xFF);
        const auto wy = static_cast<std::uint32_t>((fy >> 8) & 0xFF);
        const int xa = std::clamp(tx, 0, lastX), xb = std::clamp(tx + 1, 0, lastX);
        const int ya = std::clamp(ty, 0, lastY), yb = std::clamp(ty + 1, 0, lastY);
        std::uint32_t p = Lerp(Lerp(texel(xa, ya), texel(xb, ya), wx), Lerp(texel(xa, yb), texel(xb, yb), wx), wy);
        const float cover = std::min(coverX, 1.0f) * std::min(coverY, 1.0f);
        if (cover < 1.0f) p = Lerp(0u, p, static_cast<std::uint32_t>(cover * 256.0f + 0.5f));
        dst = p;
    }
}

}  // namespace engine::sdl
