#include "engine/sdl/SpriteResampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::sdl {
namespace {

inline std::uint32_t Div255(std::uint32_t x) {
    x += 128u;
    return (x + (x >> 8)) >> 8;
}

// Two 8-bit weights out of 256, red-blue and alpha-green in parallel lanes: a lane never
// holds more than 255 * 256, so the halves cannot spill into each other.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t iw = 256u - w;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// Where output pixel i of n, drawn over `drawn` pixels of a source `source` texels long at
// `perSource` texels per source pixel, reads: two texels and the weight of the second.
struct Tap {
    int first = 0;
    int second = 0;
    std::uint32_t weight = 0;
};

void Taps(int n, float drawn, float texelsPerDrawn, int last, bool mirrored, std::vector<Tap>& taps) {
    taps.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        float u = static_cast<float>(i) + 0.5f - static_cast<float>(n) * 0.5f;
        if (mirrored) u = -u;
        const float t = (u + drawn * 0.5f) * texelsPerDrawn - 0.5f;
        const float base = std::floor(t);
        const int b = static_cast<int>(base);
        Tap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = std::clamp(b, 0, last);
        tap.second = std::clamp(b + 1, 0, last);
        tap.weight = static_cast<std::uint32_t>(std::clamp((t - base) * 256.0f + 0.5f, 0.0f, 256.0f));
    }
}

}  // namespace

void SpriteResampler::SetSheet(int sheet, const Atlas& atlas) {
    sheets_.erase(sheet);
    const std::size_t needed =
        static_cast<std::size_t>(std::max(atlas.width, 0)) * static_cast<std::size_t>(std::max(atlas.height, 0)) * 4u;
    if (atlas.width <= 0 || atlas.height <= 0 || atlas.rgba.size() < needed) return;
    Sheet& s = sheets_[sheet];
    s.width = atlas.width;
    s.height = atlas.height;
    s.rgba.assign(atlas.rgba.begin(), atlas.rgba.begin() + static_cast<std::ptrdiff_t>(needed));
}

void SpriteResampler::ForgetSheet(int sheet) { sheets_.erase(sheet); }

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

const SpriteResampler::Level* SpriteResampler::Mip(Sheet& sheet, const SpriteKey& key, int& level) {
    if (key.srcW <= 0 || key.srcH <= 0 || key.srcX < 0 || key.srcY < 0 || key.srcX > sheet.width - key.srcW ||
        key.srcY > sheet.height - key.srcH) {
        return nullptr;
    }
    std::vector<Level>& levels = sheet.mips[std::make_tuple(key.srcX, key.srcY, key.srcW, key.srcH)];
    if (levels.empty()) {
        Level base;
        base.width = key.srcW;
        base.height = key.srcH;
        base.pixels.resize(static_cast<std::size_t>(key.srcW) * static_cast<std::size_t>(key.srcH));
        std::uint32_t* out = base.pixels.data();
        for (int y = 0; y < key.srcH; ++y) {
            const std::uint8_t* in =
                &sheet.rgba[(static_cast<std::size_t>(key.srcY + y) * static_cast<std::size_t>(sheet.width) +
                             static_cast<std::size_t>(key.srcX)) * 4u];
            for (int x = 0; x < key.srcW; ++x, in += 4) {
                const std::uint32_t a = in[3];
                *out++ = (a << 24) | (Div255(in[0] * a) << 16) | (Div255(in[1] * a) << 8) | Div255(in[2] * a);
            }
        }
        levels.push_back(std::move(base));
    }
    while (static_cast<int>(levels.size()) <= level && (levels.back().width > 1 || levels.back().height > 1)) {
        const Level& from = levels.back();
        Level next;
        next.width = (from.width + 1) / 2;
        next.height = (from.height + 1) / 2;
        next.pixels.resize(static_cast<std::size_t>(next.width) * static_cast<std::size_t>(next.height));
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
                        const std::uint32_t p =
                            from.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(from.width) +
                                        static_cast<std::size_t>(sx)];
                        for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFFu;
                        ++count;
                    }
                }
                std::uint32_t packed = 0;
                for (int c = 0; c < 4; ++c) packed |= ((sum[c] + count / 2) / count) << (8 * c);
                next.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(next.width) + static_cast<std::size_t>(x)] =
                    packed;
            }
        }
        levels.push_back(std::move(next));
    }
    level = std::min(std::max(level, 0), static_cast<int>(levels.size()) - 1);
    return &levels[static_cast<std::size_t>(level)];
}

bool SpriteResampler::Render(const SpriteKey& key, std::vector<std::uint32_t>& out, int& width, int& height) {
    out.clear();
    width = 0;
    height = 0;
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
    const Level* level = Mip(sheetIt->second, key, halvings);
    if (level == nullptr) return false;

    if (key.angleDeg == 0.0f) {
        RenderUpright(key, *level, halvings, out);
    } else {
        RenderTurned(key, *level, halvings, outW, outH, out);
    }
    width = outW;
    height = outH;
    return true;
}

void SpriteResampler::RenderUpright(const SpriteKey& key, const Level& level, int halvings,
                                    std::vector<std::uint32_t>& out) {
    const int w = key.width;
    const int h = key.height;
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (halvings == 0 && w == key.srcW && h == key.srcH && !key.flipX) {
        out.assign(level.pixels.begin(), level.pixels.end());
        return;
    }
    const float perSource = 1.0f / static_cast<float>(1 << halvings);
    std::vector<Tap> columns;
    std::vector<Tap> rows;
    Taps(w, static_cast<float>(w), static_cast<float>(key.srcW) / static_cast<float>(w) * perSource, level.width - 1,
         key.flipX, columns);
    Taps(h, static_cast<float>(h), static_cast<float>(key.srcH) / static_cast<float>(h) * perSource, level.height - 1,
         false, rows);
    for (int y = 0; y < h; ++y) {
        const Tap& row = rows[static_cast<std::size_t>(y)];
        const std::uint32_t* top = &level.pixels[static_cast<std::size_t>(row.first) * static_cast<std::size_t>(level.width)];
        const std::uint32_t* bottom =
            &level.pixels[static_cast<std::size_t>(row.second) * static_cast<std::size_t>(level.width)];
        std::uint32_t* dst = &out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
        for (int x = 0; x < w; ++x) {
            const Tap& c = columns[static_cast<std::size_t>(x)];
            const std::uint32_t upper = Lerp(top[c.first], top[c.second], c.weight);
            const std::uint32_t lower = Lerp(bottom[c.first], bottom[c.second], c.weight);
            dst[x] = Lerp(upper, lower, row.weight);
        }
    }
}

void SpriteResampler::RenderTurned(const SpriteKey& key, const Level& level, int halvings, int outW, int outH,
                                   std::vector<std::uint32_t>& out) {
    const double rad = static_cast<double>(key.angleDeg) * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(rad));
    const float s = static_cast<float>(std::sin(rad));
    const float halfW = static_cast<float>(key.width) * 0.5f;
    const float halfH = static_cast<float>(key.height) * 0.5f;
    const float perSource = 1.0f / static_cast<float>(1 << halvings);
    const float toSrcX = static_cast<float>(key.srcW) / static_cast<float>(key.width) * perSource;
    const float toSrcY = static_cast<float>(key.srcH) / static_cast<float>(key.height) * perSource;
    const int lastX = level.width - 1;
    const int lastY = level.height - 1;
    auto texel = [&level](int x, int y) {
        return level.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(level.width) + static_cast<std::size_t>(x)];
    };

    out.assign(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH), 0u);
    // Texel coordinates step by a constant along a row; in 16.16 fixed point they stay exact
    // enough for 8-bit weights and need no floor per pixel.
    const float flip = key.flipX ? -1.0f : 1.0f;
    const float du = c * flip;
    const float dv = -s;
    for (int oy = 0; oy < outH; ++oy) {
        const float y = static_cast<float>(oy) + 0.5f - static_cast<float>(outH) * 0.5f;
        const float x = 0.5f - static_cast<float>(outW) * 0.5f;
        // From the screen back into the upright sprite: the inverse of a clockwise turn.
        float u = (x * c + y * s) * flip;
        float v = -x * s + y * c;
        std::uint32_t* row = &out[static_cast<std::size_t>(oy) * static_cast<std::size_t>(outW)];
        for (int ox = 0; ox < outW; ++ox, u += du, v += dv) {
            // Antialiased edges: the share of the output pixel inside the quad, per axis.
            const float coverX = halfW - std::abs(u) + 0.5f;
            const float coverY = halfH - std::abs(v) + 0.5f;
            if (coverX <= 0.0f || coverY <= 0.0f) continue;
            // Offset by a whole number of texels so the fixed-point value is never negative.
            const auto fx = static_cast<std::int32_t>(((u + halfW) * toSrcX - 0.5f + 8.0f) * 65536.0f);
            const auto fy = static_cast<std::int32_t>(((v + halfH) * toSrcY - 0.5f + 8.0f) * 65536.0f);
            const int x0 = (fx >> 16) - 8;
            const int y0 = (fy >> 16) - 8;
            const auto wx = static_cast<std::uint32_t>((fx >> 8) & 0xFF);
            const auto wy = static_cast<std::uint32_t>((fy >> 8) & 0xFF);
            const int xa = std::clamp(x0, 0, lastX), xb = std::clamp(x0 + 1, 0, lastX);
            const int ya = std::clamp(y0, 0, lastY), yb = std::clamp(y0 + 1, 0, lastY);
            std::uint32_t p = Lerp(Lerp(texel(xa, ya), texel(xb, ya), wx), Lerp(texel(xa, yb), texel(xb, yb), wx), wy);
            const float cover = std::min(coverX, 1.0f) * std::min(coverY, 1.0f);
            if (cover < 1.0f) p = Lerp(0u, p, static_cast<std::uint32_t>(cover * 256.0f + 0.5f));
            row[ox] = p;
        }
    }
}

}  // namespace engine::sdl
