#include "content/art/ArtAtlas.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "content/art/ArtPaint.h"
#include "engine/Backend.h"
#include "engine/Cores.h"
#include "engine/PngWriter.h"

namespace content {

namespace {

using art::SpriteRecipe;

struct Placed {
    const SpriteRecipe* recipe = nullptr;
    int w = 0;
    int h = 0;
    int x = 0;
    int y = 0;
    double factor = 1.0;  // sheet pixels per natural unit
};

int PixelSize(double natural, double factor) {
    return std::max(1, static_cast<int>(std::ceil(natural * factor - 1e-6)));
}

// Rows of sprites, tallest first; a row closes when the next sprite would pass the width.
// Returns the sheet height.
int ShelfPack(std::vector<Placed>& sprites, int width) {
    std::vector<Placed*> order;
    order.reserve(sprites.size());
    for (Placed& p : sprites) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const Placed* a, const Placed* b) { return a->h > b->h; });
    int x = kAtlasPadding;
    int y = kAtlasPadding;
    int rowHeight = 0;
    for (Placed* p : order) {
        if (x + p->w + kAtlasPadding > width && x > kAtlasPadding) {
            y += rowHeight + kAtlasPadding;
            x = kAtlasPadding;
            rowHeight = 0;
        }
        p->x = x;
        p->y = y;
        x += p->w + kAtlasPadding;
        rowHeight = std::max(rowHeight, p->h);
    }
    return y + rowHeight + kAtlasPadding;
}

int ChooseWidth(const std::vector<Placed>& sprites) {
    long long area = 0;
    int widest = 0;
    for (const Placed& p : sprites) {
        area += static_cast<long long>(p.w + kAtlasPadding) * (p.h + kAtlasPadding);
        widest = std::max(widest, p.w);
    }
    // Roughly square sheets pack shelves with little waste. The cap keeps the texture within
    // what every phone GPU accepts; a single sprite wider than that (only at absurd scales)
    // is clipped to the sheet rather than breaking the layout.
    int square = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area) * 1.15)));
    return std::clamp(std::max(square, widest + 2 * kAtlasPadding), 1, kAtlasMaxWidth);
}

// cairo stores premultiplied native-endian ARGB words; the renderer wants straight RGBA bytes.
// Converts one sprite's rectangle in place and marks which of its texels are visible at all in
// `visible`, a (w + 2) x (h + 2) map with a one-texel border.
void UnpremultiplyRect(std::uint8_t* sheet, int sheetWidth, const Placed& p, std::vector<std::uint8_t>& visible) {
    static const std::array<std::uint32_t, 256> reciprocal = [] {
        std::array<std::uint32_t, 256> r{};
        for (unsigned a = 1; a < 256; ++a) r[a] = (255u * 65536u + a / 2u) / a;
        return r;
    }();
    const std::size_t mapWidth = static_cast<std::size_t>(p.w) + 2;
    visible.assign(mapWidth * (p.h + 2), 0);
    for (int y = 0; y < p.h; ++y) {
        std::uint8_t* row = sheet + (static_cast<std::size_t>(p.y + y) * sheetWidth + p.x) * 4;
        std::uint8_t* seen = visible.data() + (y + 1) * mapWidth + 1;
        auto convert = [&](int x) {
            std::uint32_t word;
            std::memcpy(&word, row + x * 4, 4);
            const std::uint32_t a = word >> 24;
            if (a == 0) return;
            seen[x] = 1;
            std::uint32_t r = (word >> 16) & 0xFF, g = (word >> 8) & 0xFF, b = word & 0xFF;
            if (a != 255) {
                const std::uint32_t k = reciprocal[a];
                r = std::min<std::uint32_t>(255, (r * k + 32768) >> 16);
                g = std::min<std::uint32_t>(255, (g * k + 32768) >> 16);
                b = std::min<std::uint32_t>(255, (b * k + 32768) >> 16);
            }
            // Bytes R, G, B, A in memory, whatever the machine's byte order.
            const std::uint8_t out[4] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                         static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)};
            std::memcpy(row + x * 4, out, 4);
        };
        int x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Two texels at a time for the common cases: both empty, or both opaque (then only
            // red and blue swap places).
            for (; x + 2 <= p.w; x += 2) {
                std::uint64_t pair;
                std::memcpy(&pair, row + x * 4, 8);
                if (pair == 0) continue;
                if ((pair & 0xFF000000FF000000ull) == 0xFF000000FF000000ull) {
                    pair = (pair & 0xFF00FF00FF00FF00ull) | ((pair >> 16) & 0x000000FF000000FFull) |
                           ((pair & 0x000000FF000000FFull) << 16);
                    std::memcpy(row + x * 4, &pair, 8);
                    seen[x] = seen[x + 1] = 1;
                    continue;
                }
                convert(x);
                convert(x + 1);
            }
        }
        for (; x < p.w; ++x) convert(x);
    }
}

// Straight alpha with linear filtering blends a visible edge texel with its transparent
// neighbour's colour; if that is black, every sprite grows a dark fringe when scaled. Give each
// fully transparent texel that touches a visible one (inside the sprite or in the one-texel
// ring of padding around it) the visible ones' colour; its alpha stays 0.
//
// Finding those texels takes two cheap passes over the byte map (the 3x3 neighbourhood is
// separable); only the thin fringe gets per-texel work. Padding is two texels, so the rings of
// neighbouring sprites never overlap, and only visible texels' colours are read: sprites can
// be finished in parallel.
void BleedEdgeColours(std::uint8_t* sheet, int sheetWidth, const Placed& p, const std::vector<std::uint8_t>& visible,
                      std::vector<std::uint8_t>& across) {
    const std::size_t mw = static_cast<std::size_t>(p.w) + 2, mh = static_cast<std::size_t>(p.h) + 2;
    across.assign(mw * mh, 0);
    for (std::size_t y = 0; y < mh; ++y) {
        const std::uint8_t* v = visible.data() + y * mw;
        std::uint8_t* o = across.data() + y * mw;
        o[0] = v[0] | v[1];
        std::size_t x = 1;
        for (; x + 9 <= mw; x += 8) {  // eight texels per step
            std::uint64_t l, c, r;
            std::memcpy(&l, v + x - 1, 8);
            std::memcpy(&c, v + x, 8);
            std::memcpy(&r, v + x + 1, 8);
            const std::uint64_t any = l | c | r;
            std::memcpy(o + x, &any, 8);
        }
        for (; x + 1 < mw; ++x) o[x] = v[x - 1] | v[x] | v[x + 1];
        o[mw - 1] = v[mw - 2] | v[mw - 1];
    }
    for (std::size_t y = 0; y < mh; ++y) {
        const std::uint8_t* up = across.data() + (y == 0 ? y : y - 1) * mw;
        const std::uint8_t* mid = across.data() + y * mw;
        const std::uint8_t* down = across.data() + (y + 1 == mh ? y : y + 1) * mw;
        const std::uint8_t* self = visible.data() + y * mw;
        for (std::size_t x = 0; x < mw; ++x) {
            // Most of a sprite is either solid or empty: skip eight texels at a time when none
            // of them is a transparent texel beside a visible one.
            if ((x & 7) == 0 && x + 8 <= mw) {
                std::uint64_t u, m, d, v;
                std::memcpy(&u, up + x, 8);
                std::memcpy(&m, mid + x, 8);
                std::memcpy(&d, down + x, 8);
                std::memcpy(&v, self + x, 8);
                if (((u | m | d) & ~v) == 0) {
                    x += 7;
                    continue;
                }
            }
            if (self[x] || !(up[x] | mid[x] | down[x])) continue;
            // Map (x, y) is sheet texel (p.x + x - 1, p.y + y - 1).
            unsigned sr = 0, sg = 0, sb = 0, sw = 0;
            for (std::size_t ny = (y == 0 ? 0 : y - 1); ny <= std::min(y + 1, mh - 1); ++ny) {
                for (std::size_t nx = (x == 0 ? 0 : x - 1); nx <= std::min(x + 1, mw - 1); ++nx) {
                    if (!visible[ny * mw + nx]) continue;
                    const std::uint8_t* q =
                        sheet + ((static_cast<std::size_t>(p.y) + ny - 1) * sheetWidth + (p.x + nx - 1)) * 4;
                    unsigned a = q[3];
                    sr += q[0] * a, sg += q[1] * a, sb += q[2] * a, sw += a;
                }
            }
            if (sw == 0) continue;
            std::uint8_t* t = sheet + ((static_cast<std::size_t>(p.y) + y - 1) * sheetWidth + (p.x + x - 1)) * 4;
            t[0] = static_cast<std::uint8_t>((sr + sw / 2) / sw);
            t[1] = static_cast<std::uint8_t>((sg + sw / 2) / sw);
            t[2] = static_cast<std::uint8_t>((sb + sw / 2) / sw);
        }
    }
}

// Paints one sprite straight into its rectangle of the sheet (cairo ARGB32 rows are exactly
// width * 4 bytes, so a sub-rectangle is a valid image of its own). cairo's own pixels are
// premultiplied native-endian 0xAARRGGBB words, which is what the CPU backend draws from; a
// straight sheet is finished in place.
void RenderSprite(std::uint8_t* sheet, int sheetWidth, const Placed& p, bool straight, std::vector<std::uint8_t>& visible,
                  std::vector<std::uint8_t>& across) {
    std::uint8_t* origin = sheet + (static_cast<std::size_t>(p.y) * sheetWidth + p.x) * 4;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(origin, CAIRO_FORMAT_ARGB32, p.w, p.h, sheetWidth * 4);
    cairo_t* cr = cairo_create(surface);
    // Centre the natural box in the rounded-up pixel box so the pivot is the art's centre.
    cairo_translate(cr, (p.w - p.recipe->width * p.factor) * 0.5, (p.h - p.recipe->height * p.factor) * 0.5);
    cairo_scale(cr, p.factor, p.factor);
    p.recipe->paint(art::Canvas{cr, p.recipe->width, p.recipe->height, p.factor});
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);

    if (!straight) return;
    UnpremultiplyRect(sheet, sheetWidth, p, visible);
    BleedEdgeColours(sheet, sheetWidth, p, visible, across);
}

// The sprites are independent rectangles of one buffer, so they are painted on a few threads;
// the biggest go first so no thread is left with a panel at the end.
void RenderAll(std::uint8_t* sheet, int sheetWidth, const std::vector<Placed>& placed, bool straight) {
    std::vector<const Placed*> order;
    order.reserve(placed.size());
    for (const Placed& p : placed) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(),
                     [](const Placed* a, const Placed* b) { return a->w * a->h > b->w * b->h; });
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        std::vector<std::uint8_t> visible, across;  // scratch maps, reused from sprite to sprite
        for (std::size_t i = next++; i < order.size(); i = next++) {
            RenderSprite(sheet, sheetWidth, *order[i], straight, visible, across);
        }
    };
    const unsigned wanted = std::clamp(engine::UsableCores(), 1u, 8u);
    std::vector<std::thread> helpers;
    try {
        for (unsigned i = 1; i < wanted; ++i) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No threads to be had: whatever was not started is done on this one.
    }
    work();
    for (std::thread& t : helpers) t.join();
}

}  // namespace

struct ArtSheetPlan::Layout {
    std::vector<SpriteRecipe> recipes;
    std::vector<Placed> placed;
    int width = 0;
    int height = 0;
};

ArtSheetPlan::ArtSheetPlan(const SkinPalette& skin, const ArtScale& scale) : layout_(std::make_unique<Layout>()) {
    const double world = scale.worldPixelsPerUnit > 0.0f ? scale.worldPixelsPerUnit : 1.0;
    const double ui = scale.uiPixelsPerRef > 0.0f ? scale.uiPixelsPerRef : 1.0;

    std::vector<SpriteRecipe>& recipes = layout_->recipes;
    recipes.reserve(128);
    art::AddBoardSprites(skin, recipes);
    art::AddEffectSprites(skin, recipes);
    art::AddUiSprites(skin, recipes);
    art::AddRewardSprites(skin, recipes);
    art::AddTutorialSprites(skin, recipes);

    // Lay the sheet out at the asked-for resolution. If a sprite would be wider than the sheet
    // may be, or the sheet taller than a texture may be, shrink everything until it fits:
    // regions report the resolution they really have, so sprites keep their size on screen and
    // only get a little softer.
    double shrink = 1.0;
    for (const SpriteRecipe& recipe : recipes) {
        const double pixels = recipe.width * (recipe.ui ? ui : world);
        shrink = std::min(shrink, (kAtlasMaxWidth - 2 * kAtlasPadding - 1) / pixels);
    }
    std::vector<Placed>& placed = layout_->placed;
    int& width = layout_->width;
    int& height = layout_->height;
    auto layOut = [&](double s) {
        placed.clear();
        for (const SpriteRecipe& recipe : recipes) {
            Placed p;
            p.recipe = &recipe;
            p.factor = (recipe.ui ? ui : world) * s;
            p.w = std::min(PixelSize(recipe.width, p.factor), kAtlasMaxWidth - 2 * kAtlasPadding);
            p.h = PixelSize(recipe.height, p.factor);
            placed.push_back(p);
        }
        width = ChooseWidth(placed);
        height = ShelfPack(placed, width);
        return height <= kAtlasMaxHeight;
    };
    if (!layOut(shrink)) {
        // Step down until the sheet fits. A step guesses from the area, and shelves do not
        // shrink smoothly, so it tends to overshoot: then close in on the finest resolution
        // that still fits. Laying out costs microseconds; a sharper sheet is worth a few.
        double tooFine = shrink;
        bool fits = false;
        for (int attempt = 0; attempt < 8 && !fits; ++attempt) {
            tooFine = shrink;
            shrink *= std::sqrt(static_cast<double>(kAtlasMaxHeight) / height) * 0.97;
            fits = layOut(shrink);
        }
        if (fits) {
            for (int step = 0; step < 6; ++step) {
                const double between = (shrink + tooFine) * 0.5;
                if (layOut(between)) shrink = between;
                else tooFine = between;
            }
            layOut(shrink);
        }
    }

    for (const Placed& p : placed) {
        engine::AtlasRegion r;
        r.x = p.x;
        r.y = p.y;
        r.w = p.w;
        r.h = p.h;
        r.pivotX = 0.5f;
        r.pivotY = 0.5f;
        r.pixelsPerUnit = static_cast<float>(p.factor);
        regions_[p.recipe->name] = r;
    }
}

ArtSheetPlan::~ArtSheetPlan() = default;

int ArtSheetPlan::Width() const { return layout_->width; }
int ArtSheetPlan::Height() const { return layout_->height; }

engine::Atlas ArtSheetPlan::Paint() const {
    engine::Atlas atlas;
    atlas.width = layout_->width;
    atlas.height = layout_->height;
    atlas.regions = regions_;
    std::shared_ptr<engine::PixelBuffer> texels =
        engine::PixelBuffer::Zeroed(static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(atlas.height));
    if (texels == nullptr) throw std::bad_alloc();
    // Settle the font lookup once, before any painter thread asks for it.
    art::DigitFontSize(1.0);
    RenderAll(reinterpret_cast<std::uint8_t*>(texels->Data()), atlas.width, layout_->placed, false);
    atlas.premultiplied = std::move(texels);
    return atlas;
}

engine::Atlas ArtSheetPlan::PaintStraight() const {
    engine::Atlas atlas;
    atlas.width = layout_->width;
    atlas.height = layout_->height;
    atlas.regions = regions_;
    atlas.rgba.assign(static_cast<std::size_t>(atlas.width) * atlas.height * 4, 0);
    art::DigitFontSize(1.0);
    RenderAll(atlas.rgba.data(), atlas.width, layout_->placed, true);
    return atlas;
}

engine::Atlas BuildArtAtlas(const SkinPalette& skin, const ArtScale& scale) {
    return ArtSheetPlan(skin, scale).PaintStraight();
}

engine::Atlas BuildArtSheet(const SkinPalette& skin, const ArtScale& scale) { return ArtSheetPlan(skin, scale).Paint(); }

bool OnFirstPage(const std::string& sprite) {
    static const std::set<std::string, std::less<>> first = {
        "ui_bonus_coins", "ui_bonus_undo",       "ui_button_play",  "ui_button_round",       "ui_button_video_small",
        "ui_button_wide", "ui_icon_close",       "ui_icon_coin",    "ui_icon_leaderboard",   "ui_icon_plus",
        "ui_icon_rate",   "ui_icon_settings",    "ui_icon_share",   "ui_icon_skin",          "ui_icon_video",
        "ui_logo",        "ui_panel",            "ui_pill",         "ui_ribbon",
    };
    return first.contains(sprite);
}

bool WriteAtlasPng(const engine::Atlas& atlas, const std::string& path) {
    engine::Image image;
    image.width = atlas.width;
    image.height = atlas.height;
    image.rgba = atlas.rgba;
    return engine::WritePng(path, image);
}

}  // namespace content
