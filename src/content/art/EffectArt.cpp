// Short-lived effect sprites: a bomb's flash and shock ring, and the spark that flies off
// merges and blasts. The animations scale and fade them, so each is drawn at its brightest
// and fades to nothing at its edge: scaled up, no hard rim ever shows.
#include <cmath>
#include <numbers>
#include <vector>

#include "content/art/ArtAtlas.h"
#include "content/art/ArtPaint.h"

namespace content::art {

using engine::Color;
using engine::Vector2;

namespace {

constexpr double kPi = std::numbers::pi;

// A sunburst of tapering rays whose tips are `lengths` (fractions of `radius`), one per ray,
// evenly spaced from `start`.
void RaysPath(cairo_t* cr, double cx, double cy, double radius, double inner, double start,
              const std::vector<double>& lengths) {
    const std::size_t n = lengths.size();
    std::vector<Vector2> points;
    points.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = start + 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
        const double between = a + kPi / static_cast<double>(n);
        points.push_back({static_cast<float>(cx + std::cos(a) * radius * lengths[i]),
                          static_cast<float>(cy + std::sin(a) * radius * lengths[i])});
        points.push_back({static_cast<float>(cx + std::cos(between) * inner), static_cast<float>(cy + std::sin(between) * inner)});
    }
    RoundedPolygonPath(cr, points, inner * 0.25);
}

void PaintBlastFlash(const Canvas& canvas, const SkinPalette& skin) {
    // Soft all over, so it is painted coarse and scaled up: the rays' edges blur like light.
    PaintSoftened(canvas, 3.0, [&skin](const Canvas& c) {
        cairo_t* cr = c.cr;
        const double cx = art_size::kBlastDiameter * 0.5, cy = cx;
        const double r = cx - c.Px(1.0);
        const Color white = Color::white();
        const Color yellow = skin.bombSpark;
        const Color orange = skin.blastOuter;

        // A warm haze the size of the whole burst: what is left on screen as the flash fades.
        CirclePath(cr, cx, cy, r);
        FillRadial(cr, cx, cy, r,
                   {{0.0, Lighten(yellow, 0.6f).WithAlpha(0.9f)},
                    {0.3, yellow.WithAlpha(0.55f)},
                    {0.65, orange.WithAlpha(0.2f)},
                    {1.0, orange.WithAlpha(0.0f)}});

        // Rays, unevenly long so the burst looks thrown rather than stamped, and short
        // white-hot ones between them; the colour dies out before the tips.
        RaysPath(cr, cx, cy, r, r * 0.28, -kPi / 2.0, {0.98, 0.72, 0.9, 0.68, 0.95, 0.76, 0.86, 0.7, 0.93, 0.74});
        RaysPath(cr, cx, cy, r, r * 0.16, -kPi / 2.0 + kPi / 10.0, {0.56, 0.48, 0.6, 0.46, 0.55, 0.5, 0.6, 0.47, 0.52, 0.5});
        FillRadial(cr, cx, cy, r,
                   {{0.0, white},
                    {0.3, Lighten(yellow, 0.6f)},
                    {0.62, yellow},
                    {0.86, orange.WithAlpha(0.7f)},
                    {1.0, orange.WithAlpha(0.0f)}});

        // The core.
        CirclePath(cr, cx, cy, r * 0.4);
        FillRadial(cr, cx, cy, r * 0.4,
                   {{0.0, white}, {0.55, white.WithAlpha(0.95f)}, {1.0, Lighten(yellow, 0.6f).WithAlpha(0.0f)}});
    });
}

void PaintBlastRing(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double cx = art_size::kBlastDiameter * 0.5, cy = cx;
    const double r = cx - c.Px(1.0);
    const double hole = 0.62;
    // Only the band is painted, so the inside stays empty and costs nothing.
    CirclePath(cr, cx, cy, r);
    CirclePath(cr, cx, cy, r * hole);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // A faint wake behind the front, a white crest, and a quick warm fall-off outside it.
    FillRadial(cr, cx, cy, r,
               {{hole, skin.bombSpark.WithAlpha(0.0f)},
                {0.8, skin.bombSpark.WithAlpha(0.22f)},
                {0.88, Lighten(skin.bombSpark, 0.55f).WithAlpha(0.85f)},
                {0.915, Color::white()},
                {0.95, Lighten(skin.bombSpark, 0.3f).WithAlpha(0.7f)},
                {1.0, skin.blastOuter.WithAlpha(0.0f)}});
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// The ring that opens where the trash's button was while a piece is thrown in: white, so it
// takes the colour of the buttons it stands in for.
void PaintReplaceRing(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double cx = art_size::kBlastDiameter * 0.5, cy = cx;
    const double r = cx - c.Px(1.0);
    const double hole = 0.62;
    const Color white = Color::white();
    CirclePath(cr, cx, cy, r);
    CirclePath(cr, cx, cy, r * hole);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    FillRadial(cr, cx, cy, r,
               {{hole, white.WithAlpha(0.0f)},
                {0.8, white.WithAlpha(0.35f)},
                {0.88, white.WithAlpha(0.9f)},
                {0.915, white},
                {0.95, white.WithAlpha(0.75f)},
                {1.0, white.WithAlpha(0.0f)}});
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void PaintSpark(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double cx = art_size::kSparkDiameter * 0.5, cy = cx;
    const double r = cx - c.Px(1.0);
    // Gold at the points, so a spark still shows over a pale board; white at the heart.
    CirclePath(cr, cx, cy, r * 0.8);
    FillRadial(cr, cx, cy, r * 0.8,
               {{0.0, Lighten(skin.bombSpark, 0.5f).WithAlpha(0.85f)},
                {0.4, skin.bombSpark.WithAlpha(0.45f)},
                {1.0, skin.blastOuter.WithAlpha(0.0f)}});
    FourPointStarPath(cr, cx, cy, r, 0.2, r * 0.04);
    FillRadial(cr, cx, cy, r, {{0.0, Color::white()}, {0.45, Lighten(skin.bombSpark, 0.6f)}, {1.0, skin.bombSpark}});
    CirclePath(cr, cx, cy, r * 0.14);
    SetColor(cr, Color::white());
    cairo_fill(cr);
}

// The hammer's mark on a tile: a ring with four ticks pointing in, white over a dark rim so it
// reads on every tile colour of both skins.
void PaintHammerTarget(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double cx = art_size::kHammerTargetDiameter * 0.5, cy = cx;
    const double r = cx * 0.8;
    const double ticks[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int pass = 0; pass < 2; ++pass) {
        const bool rim = pass == 0;
        cairo_set_line_width(cr, rim ? cx * 0.16 : cx * 0.08);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        SetColor(cr, rim ? skin.shadow.WithAlpha(0.55f) : Color::white());
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, 0.0, 2.0 * 3.14159265358979);
        cairo_stroke(cr);
        for (const auto& t : ticks) {
            cairo_move_to(cr, cx + t[0] * (r + cx * 0.12), cy + t[1] * (r + cx * 0.12));
            cairo_line_to(cr, cx + t[0] * (r - cx * 0.22), cy + t[1] * (r - cx * 0.22));
        }
        cairo_stroke(cr);
    }
}

}  // namespace

void AddEffectSprites(const SkinPalette& skin, std::vector<SpriteRecipe>& out) {
    const SkinPalette* s = &skin;
    const double blast = art_size::kBlastDiameter, spark = art_size::kSparkDiameter;
    out.push_back({"blast_flash", blast, blast, false, [s](const Canvas& c) { PaintBlastFlash(c, *s); }});
    out.push_back({"blast_ring", blast, blast, false, [s](const Canvas& c) { PaintBlastRing(c, *s); }});
    out.push_back({"replace_ring", blast, blast, false, [](const Canvas& c) { PaintReplaceRing(c); }});
    out.push_back({"spark", spark, spark, false, [s](const Canvas& c) { PaintSpark(c, *s); }});
    const double target = art_size::kHammerTargetDiameter;
    out.push_back({"hammer_target", target, target, false, [s](const Canvas& c) { PaintHammerTarget(c, *s); }});
}

}  // namespace content::art
