/*
 * Blends premultiplied pixels and flat colours into an opaque picture with integer arithmetic,
 * using AVX2 or SSE2 where it can. Draw, DrawRun and Fill clip to the picture first, then turn
 * tint and alpha into byte multipliers or one premultiplied colour, and work through it row by row
 * with BlendRun, VeilRun or a plain copy. Until Resize or Borrow has run the picture is 0 by 0 and
 * draws clip to nothing. The row spans that let Draw skip clear pixels and copy opaque ones
 * describe the pixels as they were when indexed, so TintRows has to come before indexing.
 */
#include "engine/sdl/Raster.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/sdl/Cpu.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::sdl {
namespace {

// Also the alpha mask and a threshold: alpha is the top byte, so a pixel is opaque exactly when
// its value is at least this.
constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr int kShortRun = 8;

// x / 255, rounded, for x up to 255 * 255.
inline std::uint32_t Div255(std::uint32_t x) {
    // Adding the high byte back stands in for the division: 65025 becomes 65153, plus 254 is
    // 65407, and the shift gives 255. No step passes 65535, so the vector paths can do the same in
    // 16-bit lanes.
    x += 128u;
    return (x + (x >> 8)) >> 8;
}

// The same for the red and blue bytes of a pixel at once, each multiplied by up to 255.
inline std::uint32_t Div255Pair(std::uint32_t x) {
    // Red and blue each have 16 bits of room and reach at most 65407, so blue never carries into
    // red. The inner mask drops the bits of red that slid into blue's half.
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// `dst` scaled by (255 - alpha) / 255, red-blue and green at once; the result has no alpha.
inline std::uint32_t Fade(std::uint32_t dst, std::uint32_t keep) {
    const std::uint32_t rb = Div255Pair((dst & 0x00FF00FFu) * keep);
    const std::uint32_t g = Div255(((dst >> 8) & 0xFFu) * keep);
    return rb | (g << 8);
}

// Tints the source if needed, then adds what still shows of the destination. A premultiplied
// channel is at most its alpha, so each sum stays within a byte: for 0x80808080 over white, 255 -
// 128 leaves 127, Fade gives 127 per channel, and 128 + 127 is 255.
inline std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d, const std::uint32_t mul[4], bool plain) {
    if (!plain) {
        s = (Div255((s >> 24) * mul[3]) << 24) | (Div255(((s >> 16) & 0xFFu) * mul[0]) << 16) |
            (Div255(((s >> 8) & 0xFFu) * mul[1]) << 8) | Div255((s & 0xFFu) * mul[2]);
    }
    return (s + Fade(d, 255u - (s >> 24))) | kOpaque;
}

#if defined(TAZZLE_HAS_AVX2_PATH)
// x / 255, rounded, in each 16-bit lane.
TAZZLE_AVX2 inline __m256i Div255Avx2(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

// BlendRun eight pixels at a time; returns how many it did.
TAZZLE_AVX2 int BlendRunAvx2(const std::uint32_t* src, std::uint32_t* dst, int count, const std::uint32_t mul[4],
                             bool plain) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    const auto b = static_cast<short>(mul[2]), g = static_cast<short>(mul[1]), r = static_cast<short>(mul[0]),
               a = static_cast<short>(mul[3]);
    const __m256i m = _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kOpaque));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (plain) {
            // Eight clear pixels change nothing and eight opaque ones replace what is there; mixed
            // groups fall through to the full blend. The shortcuts give the same bytes as the
            // arithmetic, where alpha 255 keeps none of the destination and a zero source keeps it
            // whole.
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(s, zero)) == -1) continue;
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alpha), alpha)) == -1) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
                continue;
            }
        } else {
            // Unpacking and packing both work within each 128-bit half, so the pixels come back in
            // their original order without a permute.
            const __m256i lo = Div255Avx2(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), m));
            const __m256i hi = Div255Avx2(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), m));
            s = _mm256_packus_epi16(lo, hi);
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // After the shift, 255 minus alpha sits in the lower 16-bit lane of each pixel. Copying it
        // to the upper lane, then unpacking the value with itself, gives all four channels of a
        // pixel the same factor.
        const __m256i keep32 = _mm256_sub_epi32(full, _mm256_srli_epi32(s, 24));
        const __m256i keep16 = _mm256_or_si256(keep32, _mm256_slli_epi32(keep32, 16));
        const __m256i lo =
            Div255Avx2(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi32(keep16, keep16)));
        const __m256i hi =
            Div255Avx2(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi32(keep16, keep16)));
        // The alpha needs no OR here: an opaque destination adds 255 minus the source's alpha,
        // which makes 255. This holds only if the pixels of `dst` came in opaque.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_add_epi8(s, _mm256_packus_epi16(lo, hi)));
    }
    return i;
}

// One see-through colour over a run of opaque pixels, eight at a time; returns how many.
TAZZLE_AVX2 int VeilRunAvx2(std::uint32_t src, std::uint32_t* dst, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s = _mm256_set1_epi32(static_cast<int>(src));
    const __m256i keep = _mm256_set1_epi16(static_cast<short>(255u - (src >> 24)));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i lo = Div255Avx2(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep));
        const __m256i hi = Div255Avx2(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_add_epi8(s, _mm256_packus_epi16(lo, hi)));
    }
    return i;
}
#endif

// A run of premultiplied pixels over opaque ones, each source channel first multiplied by
// `mul` / 255 (255 everywhere: untouched). Eight or four pixels at a time where the CPU
// allows: the same arithmetic, so every path gives the same bytes.
void BlendRun(const std::uint32_t* src, std::uint32_t* dst, int count, const std::uint32_t mul[4]) {
    const bool plain = mul[0] == 255u && mul[1] == 255u && mul[2] == 255u && mul[3] == 255u;
    // Each stage goes on from the index the last one reached: with AVX2 in use, 15 pixels go as 8,
    // then 4 by SSE2, then 3 singly.
    int i = 0;
#if defined(TAZZLE_HAS_AVX2_PATH)
    if (count >= 8 && UseAvx2()) i = BlendRunAvx2(src, dst, count, mul, plain);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi32(255);
    // Channel multipliers in 16-bit lanes, in the bytes' order (blue, green, red, alpha).
    const __m128i m = _mm_setr_epi16(static_cast<short>(mul[2]), static_cast<short>(mul[1]), static_cast<short>(mul[0]),
                                     static_cast<short>(mul[3]), static_cast<short>(mul[2]), static_cast<short>(mul[1]),
                                     static_cast<short>(mul[0]), static_cast<short>(mul[3]));
    auto div255 = [half](__m128i x) {
        x = _mm_add_epi16(x, half);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(kOpaque));
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (plain) {
            // Most of a sprite is wholly clear or wholly opaque: nothing to mix there.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
                continue;
            }
        } else {
            const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), m));
            const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), m));
            s = _mm_packus_epi16(lo, hi);
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i keep32 = _mm_sub_epi32(full, _mm_srli_epi32(s, 24));
        const __m128i keep16 = _mm_or_si128(keep32, _mm_slli_epi32(keep32, 16));
        const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(keep16, keep16)));
        const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(keep16, keep16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi8(s, _mm_packus_epi16(lo, hi)));
    }
#endif
    for (; i < count; ++i) dst[i] = BlendPixel(src[i], dst[i], mul, plain);
}

}  // namespace

void TintRows(PixelImage& image, int y0, int y1, std::uint32_t tint) {
    // BlendPixel's multipliers for a tint of full opacity: the alpha stays as it is.
    const std::uint32_t mul[4] = {(tint >> 16) & 0xFFu, (tint >> 8) & 0xFFu, tint & 0xFFu, 255u};
    const std::size_t width = static_cast<std::size_t>(std::max(image.width, 0));
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y) {
        std::uint32_t* p = image.pixels.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t s = p[x];
            if (s == 0) continue;
            // Multiplying alpha by 255 and dividing gives it back exactly. Draw with a full-alpha
            // tint also ends up with the tint's own bytes as multipliers, which is why the two
            // agree.
            p[x] = (Div255((s >> 24) * mul[3]) << 24) | (Div255(((s >> 16) & 0xFFu) * mul[0]) << 16) |
                   (Div255(((s >> 8) & 0xFFu) * mul[1]) << 8) | Div255((s & 0xFFu) * mul[2]);
        }
    }
}

namespace {

// `src`, premultiplied and see-through, over a run of opaque pixels: a veil or a tinted fill.
void VeilRun(std::uint32_t src, std::uint32_t* dst, int count) {
    int i = 0;
#if defined(TAZZLE_HAS_AVX2_PATH)
    if (count >= 8 && UseAvx2()) i = VeilRunAvx2(src, dst, count);
#endif
    const std::uint32_t keep = 255u - (src >> 24);
    for (; i < count; ++i) dst[i] = (src + Fade(dst[i], keep)) | kOpaque;
}

}  // namespace

void Raster::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Every pixel is reset, even when the size stays the same. `base_` is set afterwards because
    // assigning may move the vector's storage.
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kOpaque);
    stride_ = width_;
    borrowed_ = false;
    base_ = pixels_.data();
}

// Unusable arguments leave a 0 by 0 picture with no base pointer, which later draws clip to
// nothing. The raster's own pixels are dropped either way. The stride counts pixels, not bytes.
void Raster::Borrow(std::uint32_t* pixels, int width, int height, int stride) {
    pixels_.clear();
    pixels_.shrink_to_fit();
    const bool usable = pixels != nullptr && width > 0 && height > 0 && stride >= width;
    width_ = usable ? width : 0;
    height_ = usable ? height : 0;
    stride_ = usable ? stride : 0;
    borrowed_ = usable;
    base_ = usable ? pixels : nullptr;
}

PixelRect Raster::Clip(const PixelRect& r) const { return r.Intersection(PixelRect{0, 0, width_, height_}); }

void Raster::Copy(const Raster& from, const PixelRect& area) {
    const PixelRect r = Clip(area).Intersection(PixelRect{0, 0, from.width_, from.height_});
    if (r.Empty()) return;
    for (int y = r.y0; y < r.y1; ++y) {
        std::memcpy(MutableRow(y) + r.x0, from.Row(y) + r.x0, static_cast<std::size_t>(r.x1 - r.x0) * sizeof(std::uint32_t));
    }
}

void Raster::Fill(const PixelRect& area, const PixelRect& clip, Tint color) {
    const PixelRect r = Clip(area.Intersection(clip));
    if (r.Empty() || color.a == 0) return;
    const std::uint32_t a = color.a;
    // The colour comes in straight and is premultiplied once for the whole area: red 200 at alpha
    // 128 becomes 100. At alpha 255 the bytes come out unchanged and can be stored without
    // blending.
    const std::uint32_t src = (a << 24) | (Div255(color.r * a) << 16) | (Div255(color.g * a) << 8) | Div255(color.b * a);
    for (int y = r.y0; y < r.y1; ++y) {
        std::uint32_t* row = MutableRow(y);
        if (a == 255u) {
            std::fill(row + r.x0, row + r.x1, src);
        } else {
            VeilRun(src, row + r.x0, r.x1 - r.x0);
        }
    }
}

// Trims clear pixels from both ends, in fours and then singly; holes inside stay. If only column 6
// of 10 shows, the front goes 0, 4, 6 and the back 10 to 7, giving [6, 7). A wholly clear row
// gives an empty span at `width`.
RowSpan VisibleSpan(const std::uint32_t* row, int width) {
    int first = 0;
#if defined(__SSE2__)
    // Four clear pixels at a time: a line of text is mostly clear either side of its glyphs.
    const __m128i zero = _mm_setzero_si128();
    auto clear4 = [&](int at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
        return _mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) == 0xFFFF;
    };
    while (first + 4 <= width && clear4(first)) first += 4;
#endif
    while (first < width && row[first] == 0u) ++first;
    int last = width;
#if defined(__SSE2__)
    while (last - 4 >= first && clear4(last - 4)) last -= 4;
#endif
    while (last > first && row[last - 1] == 0u) --last;
    return RowSpan{first, last, first, first};
}

void IndexRows(PixelImage& image) {
    image.rows.clear();
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        return;
    }
    image.rows.resize(static_cast<std::size_t>(image.height));
    IndexRowRange(image, 0, image.height);
}

// Each span is written from its own row's pixels alone, so threads given separate ranges share no
// element of `rows`. The range is held to the rows already allocated.
void IndexRowRange(PixelImage& image, int y0, int y1) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, static_cast<int>(image.rows.size()));
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* p = &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)];
        RowSpan& span = image.rows[static_cast<std::size_t>(y)];
        span = VisibleSpan(p, image.width);
        for (int x = span.visible0; x < span.visible1;) {
            if (p[x] < kOpaque) {
                ++x;
                continue;
            }
            int end = x;
            while (end < span.visible1 && p[end] >= kOpaque) ++end;
            // The longest opaque stretch wins, and the first among equals since the test is
            // strict. Opaque pixels at [2, 5) and [8, 16) leave [8, 16); the shorter stretch is
            // blended like the rest.
            if (end - x > span.opaque1 - span.opaque0) {
                span.opaque0 = x;
                span.opaque1 = end;
            }
            x = end;
        }
    }
}

void Raster::DrawRun(const std::uint32_t* pixels, int x, int y, int count, Tint tint) {
    if (tint.a == 0 || y < 0 || y >= height_) return;
    // Clipping on the left also skips source pixels: at x = -3 with 10 pixels, `from` is 0 and
    // `to` is 7, and reading starts at pixels[3]. A count of zero or less gives an empty range.
    const int from = std::max(x, 0);
    const int to = std::min(x + count, width_);
    if (from >= to) return;
    const std::uint32_t ta = tint.a;
    const std::uint32_t mul[4] = {Div255(tint.r * ta), Div255(tint.g * ta), Div255(tint.b * ta), ta};
    BlendRun(pixels + (from - x), MutableRow(y) + from, to - from, mul);
}

void Raster::Draw(const PixelImage& image, int x, int y, const PixelRect& clip, Tint tint) {
    if (image.width <= 0 || image.height <= 0 || tint.a == 0) return;
    const PixelRect r = Clip(PixelRect{x, y, x + image.width, y + image.height}.Intersection(clip));
    if (r.Empty()) return;
    // Tint and alpha folded into one multiplier per channel: premultiplied colour scales
    // with both.
    const std::uint32_t ta = tint.a;
    const std::uint32_t mul[4] = {Div255(tint.r * ta), Div255(tint.g * ta), Div255(tint.b * ta), ta};
    const bool plain = mul[0] == 255u && mul[1] == 255u && mul[2] == 255u && mul[3] == 255u;
    const bool indexed = image.rows.size() == static_cast<std::size_t>(image.height);
    // In the image's own columns.
    const int from = r.x0 - x;
    const int to = r.x1 - x;
    for (int py = r.y0; py < r.y1; ++py) {
        std::uint32_t* row = MutableRow(py);
        const std::uint32_t* line =
            image.pixels.data() + static_cast<std::ptrdiff_t>(py - y) * static_cast<std::ptrdiff_t>(image.width);
        // Pixel `i` of the image's row lands at row[x + i].
        auto at = [row, x](int i) { return row + (x + i); };
        if (!indexed) {
            BlendRun(line + from, at(from), to - from, mul);
            continue;
        }
        // Clear pixels leave the picture as it is, tinted or not; opaque ones untinted replace it.
        const RowSpan& span = image.rows[static_cast<std::size_t>(py - y)];
        // Cut to both the clip and the visible span. Leaving early when nothing remains also keeps
        // the bounds given to std::clamp in order.
        const int a = std::max(from, span.visible0);
        const int b = std::min(to, span.visible1);
        if (a >= b) continue;
        // With visible [2, 30), opaque [8, 24) and a clip starting at column 10, a = 10, b = 30,
        // o0 = 10 and o1 = 24: nothing is blended on the left, 14 pixels are copied, then 6 are
        // blended singly. Tinted, o0 and o1 are both b, so the first blend takes the whole span
        // and the other two steps do nothing.
        const int o0 = plain ? std::clamp(span.opaque0, a, b) : b;
        const int o1 = plain ? std::clamp(span.opaque1, o0, b) : b;
        // The antialiased edges either side are a few pixels: a call costs more than they do.
        auto blend = [&](int i0, int i1) {
            if (i1 - i0 >= kShortRun) {
                BlendRun(line + i0, at(i0), i1 - i0, mul);
            } else {
                std::uint32_t* d = at(i0);
                for (int i = i0; i < i1; ++i, ++d) *d = BlendPixel(line[i], *d, mul, plain);
            }
        };
        blend(a, o0);
        if (o1 > o0) std::memcpy(at(o0), line + o0, static_cast<std::size_t>(o1 - o0) * sizeof(std::uint32_t));
        blend(o1, b);
    }
}

}  // namespace engine::sdl
