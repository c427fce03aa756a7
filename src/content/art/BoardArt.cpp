// The board's sprites: tiles, their merge glow and landing shadow, connectors, empty cells,
// the coin and the ring under the waiting piece.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "content/art/ArtAtlas.h"
#include "content/art/ArtPaint.h"

namespace content::art {

using engine::Color;

namespace {

constexpr double kHexW = art_size::kTileAcrossCorners;
constexpr double kHexH = art_size::kTileAcrossFlats;

// Keeps the antialiased edge inside the sprite's box instead of shaving it off.
double HexApothem(const Canvas& c) { return kHexH * 0.5 - c.Px(0.75); }
double HexCorner(double apothem) { return apothem * 0.2; }

void PaintBomb(cairo_t* cr, double cx, double cy, double apothem, const SkinPalette& skin, double pixel) {
    PaintTile(cr, cx, cy, apothem, skin.bombTile, "", skin.numberLight);
    const double faceCy = cy - apothem * 0.065;
    const double r = apothem * 0.43;
    const double bx = cx - apothem * 0.06;
    const double by = faceCy + apothem * 0.1;

    // Fuse first so the cap sits on top of its root.
    const double capAngle = -std::numbers::pi / 4.0;
    const double capX = bx + std::cos(capAngle) * r * 0.92;
    const double capY = by + std::sin(capAngle) * r * 0.92;
    const double tipX = capX + r * 0.62;
    const double tipY = capY - r * 0.52;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, capX, capY);
    cairo_curve_to(cr, capX + r * 0.18, capY - r * 0.45, tipX - r * 0.35, tipY + r * 0.05, tipX, tipY);
    SetColor(cr, Shade(skin.bombFuse, 0.35f));
    cairo_set_line_width(cr, r * 0.2);
    cairo_stroke_preserve(cr);
    SetColor(cr, skin.bombFuse);
    cairo_set_line_width(cr, r * 0.11);
    cairo_stroke(cr);

    // Body: a dark sphere lit from the top left.
    CirclePath(cr, bx, by, r);
    FillRadial(cr, bx - r * 0.35, by - r * 0.4, r * 1.55,
               {{0.0, Lighten(skin.bombBody, 0.38f)}, {0.45, skin.bombBody}, {1.0, Shade(skin.bombBody, 0.3f)}});

    // The cap where the fuse goes in.
    cairo_save(cr);
    cairo_translate(cr, capX, capY);
    cairo_rotate(cr, capAngle + std::numbers::pi / 2.0);
    RoundedRectPath(cr, -r * 0.3, -r * 0.2, r * 0.6, r * 0.36, r * 0.08);
    SetColor(cr, Lighten(skin.bombBody, 0.22f));
    cairo_fill(cr);
    cairo_restore(cr);

    // Shine.
    cairo_save(cr);
    cairo_translate(cr, bx - r * 0.4, by - r * 0.42);
    cairo_rotate(cr, -std::numbers::pi / 4.0);
    cairo_scale(cr, 1.0, 0.55);
    CirclePath(cr, 0, 0, r * 0.26);
    cairo_restore(cr);
    SetColor(cr, Color::white(), 0.55f);
    cairo_fill(cr);

    // Spark: a burst of rays around a hot centre.
    CirclePath(cr, tipX, tipY, r * 0.6);
    FillRadial(cr, tipX, tipY, r * 0.6, {{0.0, skin.bombSpark.WithAlpha(0.9f)}, {1.0, skin.bombSpark.WithAlpha(0.0f)}});
    std::vector<engine::Vector2> star;
    for (int i = 0; i < 16; ++i) {
        double a = std::numbers::pi * 2.0 * i / 16.0 - std::numbers::pi / 2.0;
        double len = (i % 2 == 0) ? r * ((i % 4 == 0) ? 0.5 : 0.36) : r * 0.14;
        star.emplace_back(static_cast<float>(tipX + std::cos(a) * len), static_cast<float>(tipY + std::sin(a) * len));
    }
    RoundedPolygonPath(cr, star, pixel * 0.8);
    SetColor(cr, skin.bombSpark);
    cairo_fill(cr);
    CirclePath(cr, tipX, tipY, r * 0.11);
    SetColor(cr, Lighten(skin.bombSpark, 0.8f));
    cairo_fill(cr);
}

// A tile's colour visual is this flat face tinted with the tile's colour, and the glow over it:
// white whose opacity is how far toward white the colour is lightened, so the two together
// show exactly the lightened colour for every number without a sprite for each.
void PaintFlatHex(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double a = HexApothem(c);
    HexPath(cr, kHexW * 0.5, kHexH * 0.5, a, HexCorner(a));
    SetColor(cr, Color::white());
    cairo_fill(cr);
}

void PaintGlow(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double cx = kHexW * 0.5, cy = kHexH * 0.5;
    const double a = HexApothem(c);
    const Color white = Color::white();
    HexPath(cr, cx, cy, a, HexCorner(a));
    FillRadial(cr, cx, cy - a * 0.1, a * 1.2,
               {{0.0, white.WithAlpha(0.8f)}, {0.55, white.WithAlpha(0.42f)}, {1.0, white.WithAlpha(0.18f)}});
    const double w = a * 0.07;
    HexPath(cr, cx, cy, a - w * 0.5, HexCorner(a) - w * 0.5);
    SetColor(cr, white, 0.765f);  // the rim: the colour lightened by 0.85 at 0.9 over the glow
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

void PaintLandingShadow(const Canvas& c, Color color, float alpha) {
    cairo_t* cr = c.cr;
    const double cx = kHexW * 0.5, cy = kHexH * 0.5;
    const double a = HexApothem(c);
    HexPath(cr, cx, cy, a, HexCorner(a));
    SetColor(cr, color, alpha);
    cairo_fill(cr);
    // The rim is the full-strength colour, so it stands out from the thin fill on a light
    // background as well as on a dark one.
    const double w = a * 0.085;
    HexPath(cr, cx, cy, a - w * 0.5, HexCorner(a) - w * 0.5);
    SetColor(cr, Lighten(color, 0.12f), 0.95f);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

// An empty cell is white, tinted with the board's colour: the dip under its top edge is the
// shade as a share of that colour, so tinted it shows the shade itself.
void PaintEmptyCell(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double cx = kHexW * 0.5, cy = kHexH * 0.5;
    const double a = HexApothem(c);
    HexPath(cr, cx, cy, a, HexCorner(a));
    SetColor(cr, Color::white());
    cairo_fill_preserve(cr);
    // A shallow dip: shaded under the top edge, the colour settling back by the middle.
    cairo_clip(cr);
    HexPath(cr, cx, cy + a * 0.09, a, HexCorner(a));
    cairo_rectangle(cr, 0, 0, kHexW, kHexH);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    auto share = [](float shade, float base) { return base > 0.0f ? std::clamp(shade / base, 0.0f, 1.0f) : 0.0f; };
    const Color bg = skin.boardBackground, dip = skin.boardCellShade;
    SetColor(cr, Color{share(dip.r, bg.r), share(dip.g, bg.g), share(dip.b, bg.b)}, 0.85f);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_reset_clip(cr);
}

void PaintConnector(const Canvas& c, Color color) {
    cairo_t* cr = c.cr;
    const double w = art_size::kConnectorWidth - c.Px(1.0);
    const double h = art_size::kConnectorHeight - c.Px(1.0);
    const double x0 = (art_size::kConnectorWidth - w) * 0.5;
    const double y0 = (art_size::kConnectorHeight - h) * 0.5;
    const double pinch = w * 0.16;  // the waist where the bridge crosses the gap
    const double r = h * 0.22;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x0 + r, y0);
    cairo_line_to(cr, x0 + w - r, y0);
    cairo_curve_to(cr, x0 + w, y0, x0 + w, y0, x0 + w, y0 + r);
    cairo_curve_to(cr, x0 + w - pinch, y0 + h * 0.4, x0 + w - pinch, y0 + h * 0.6, x0 + w, y0 + h - r);
    cairo_curve_to(cr, x0 + w, y0 + h, x0 + w, y0 + h, x0 + w - r, y0 + h);
    cairo_line_to(cr, x0 + r, y0 + h);
    cairo_curve_to(cr, x0, y0 + h, x0, y0 + h, x0, y0 + h - r);
    cairo_curve_to(cr, x0 + pinch, y0 + h * 0.6, x0 + pinch, y0 + h * 0.4, x0, y0 + r);
    cairo_curve_to(cr, x0, y0, x0, y0, x0 + r, y0);
    cairo_close_path(cr);
    // Lit like a short glossy tube running up and down.
    FillLinear(cr, x0, 0, x0 + w, 0,
               {{0.0, Shade(color, 0.4f)}, {0.28, Shade(color, 0.16f)}, {0.4, Lighten(Shade(color, 0.16f), 0.18f)},
                {0.58, Shade(color, 0.2f)}, {1.0, Shade(color, 0.4f)}});
}

// The rotate control: a disc tinted with the board's colour, and the ring's track and arrows
// painted over it. The disc is white with the opacity at which the board's colour stands out
// from the background as much as a disc of the ring's colour would.
void PaintRotateDisc(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double cx = art_size::kRotateRingDiameter * 0.5;
    const double cy = cx;
    const double outer = cx - c.Px(1.0);
    const Color bg = skin.background, board = skin.boardBackground, ring = skin.ring;
    float reach = 0.0f, boardReach = 0.0f;
    for (auto [b, r, w] : {std::array{bg.r, ring.r, board.r}, {bg.g, ring.g, board.g}, {bg.b, ring.b, board.b}}) {
        reach += std::abs(r - b);
        boardReach += std::abs(w - b);
    }
    const float k = boardReach > 0.0f ? reach / boardReach : 1.0f;
    auto alpha = [k](float a) { return std::min(1.0f, a * k); };
    const Color white = Color::white();
    CirclePath(cr, cx, cy, outer);
    FillRadial(cr, cx, cy, outer,
               {{0.0, white.WithAlpha(alpha(0.05f))},
                {0.7, white.WithAlpha(alpha(0.12f))},
                {0.9, white.WithAlpha(alpha(0.22f))},
                {1.0, white.WithAlpha(0.0f)}});
}

void PaintRotateRing(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double cx = art_size::kRotateRingDiameter * 0.5;
    const double cy = cx;
    const double outer = cx - c.Px(1.0);
    const double track = outer * 0.9;
    CirclePath(cr, cx, cy, track);
    SetColor(cr, skin.ring, 0.28f);
    cairo_set_line_width(cr, outer * 0.025);
    cairo_stroke(cr);

    // Two chevrons riding the track hint that a tap turns the piece.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, outer * 0.05);
    SetColor(cr, skin.ring, 0.45f);
    for (double start : {-std::numbers::pi * 0.42, std::numbers::pi * 0.58}) {
        // Arc and head as one path, stroked once, so the joint is no darker than the rest.
        double end = start + std::numbers::pi * 0.22;
        double hx = cx + std::cos(end) * track, hy = cy + std::sin(end) * track;
        double tx = -std::sin(end), ty = std::cos(end);  // direction of travel
        double nx = std::cos(end), ny = std::sin(end);
        double s = outer * 0.09;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, track, start, end);
        cairo_move_to(cr, hx - tx * s + nx * s, hy - ty * s + ny * s);
        cairo_line_to(cr, hx + tx * s * 0.2, hy + ty * s * 0.2);
        cairo_line_to(cr, hx - tx * s - nx * s, hy - ty * s - ny * s);
    }
    cairo_stroke(cr);
}

}  // namespace

void PaintTile(cairo_t* cr, double cx, double cy, double apothem, Color color, const std::string& label,
               Color labelColor) {
    const double corner = HexCorner(apothem);
    HexPath(cr, cx, cy, apothem, corner);
    SetColor(cr, Shade(color, 0.32f));
    cairo_fill(cr);

    // The face sits high on its base, so the base shows as a thick bottom edge.
    const double fa = apothem * 0.9;
    const double fcy = cy - apothem * 0.065;
    HexPath(cr, cx, fcy, fa, HexCorner(fa));
    FillLinear(cr, 0, fcy - fa, 0, fcy + fa, {{0.0, Lighten(color, 0.2f)}, {0.45, color}, {1.0, Shade(color, 0.07f)}});

    // Light catching the upper rim: the band between the face and a slightly lower inset.
    const double band = fa * 0.07;
    HexPath(cr, cx, fcy, fa, HexCorner(fa));
    HexPath(cr, cx, fcy + band * 0.6, fa - band, HexCorner(fa - band));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    FillLinear(cr, 0, fcy - fa, 0, fcy + fa * 0.2, {{0.0, Color{1, 1, 1, 0.6f}}, {1.0, Color{1, 1, 1, 0.0f}}});
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

    if (label.empty()) return;
    // Comfortaa's strokes are slim for a digit read at a glance on a small phone, so the
    // glyph is thickened with an outline of its own colour.
    const double size = DigitFontSize(fa * 2.0 * 0.5);
    const double weight = fa * 0.045;
    const bool lightLabel = ContrastRatio(labelColor, Color{0, 0, 0}) > ContrastRatio(labelColor, Color::white());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, weight);
    CenteredTextPath(cr, label, cx, fcy + fa * 0.05, size);
    if (lightLabel) SetColor(cr, Shade(color, 0.45f), 0.55f);
    else SetColor(cr, Color::white(), 0.35f);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    CenteredTextPath(cr, label, cx, fcy, size);
    SetColor(cr, labelColor);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void PaintCoin(cairo_t* cr, double cx, double cy, double radius, const SkinPalette& skin, double pixel) {
    const double r = radius - pixel * 0.75;
    const double drop = r * 0.08;  // the coin's edge seen from slightly above
    const double face = r - drop;
    CirclePath(cr, cx, cy + drop, face);
    SetColor(cr, Shade(skin.coinDark, 0.2f));
    cairo_fill(cr);
    CirclePath(cr, cx, cy, face);
    SetColor(cr, skin.coinDark);
    cairo_fill(cr);

    const double inner = face * 0.84;
    CirclePath(cr, cx, cy, inner);
    FillLinear(cr, cx - inner, cy - inner, cx + inner, cy + inner,
               {{0.0, skin.coinLight}, {0.55, skin.coinMid}, {1.0, Mix(skin.coinMid, skin.coinDark, 0.5f)}});

    // A small embossed hexagon: the game's own mint mark.
    const double ha = inner * 0.42;
    HexPath(cr, cx, cy + ha * 0.06, ha, ha * 0.22);
    SetColor(cr, skin.coinDark, 0.85f);
    cairo_fill(cr);
    HexPath(cr, cx, cy - ha * 0.04, ha, ha * 0.22);
    SetColor(cr, Mix(skin.coinLight, skin.coinMid, 0.35f));
    cairo_fill(cr);

    // Shine across the upper left.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, inner * 0.78, std::numbers::pi * 1.05, std::numbers::pi * 1.45);
    SetColor(cr, Color::white(), 0.75f);
    cairo_set_line_width(cr, inner * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

namespace {

// Four-pointed twinkles that mark the top number as precious, whatever its colour looks like
// to the player.
void PaintTwinkles(cairo_t* cr, double cx, double cy, double apothem) {
    const double fa = apothem * 0.9, fcy = cy - apothem * 0.065;
    for (auto [dx, dy, size] : {std::array{-0.52, -0.5, 0.2}, {-0.3, -0.72, 0.11}, {0.56, 0.42, 0.12}}) {
        const double r = size * fa;
        FourPointStarPath(cr, cx + dx * fa, fcy + dy * fa, r, 0.22, r * 0.05);
        SetColor(cr, Color::white(), 0.92f);
        cairo_fill(cr);
    }
}

}  // namespace

void AddBoardSprites(const SkinPalette& skin, std::vector<SpriteRecipe>& out) {
    const SkinPalette* s = &skin;
    for (int n = 1; n <= kTileNumberCount; ++n) {
        out.push_back({"tile_" + std::to_string(n), kHexW, kHexH, false, [s, n](const Canvas& c) {
                           double a = HexApothem(c);
                           PaintTile(c.cr, kHexW * 0.5, kHexH * 0.5, a, s->TileColor(n), std::to_string(n),
                                     s->NumberColor(n));
                           if (n == kTileNumberCount) PaintTwinkles(c.cr, kHexW * 0.5, kHexH * 0.5, a);
                       }});
        out.push_back({"shadow_" + std::to_string(n), kHexW, kHexH, false,
                       [s, n](const Canvas& c) { PaintLandingShadow(c, s->TileColor(n), s->landingShadowAlpha); }});
    }
    out.push_back({"tile_bomb", kHexW, kHexH, false,
                   [s](const Canvas& c) { PaintBomb(c.cr, kHexW * 0.5, kHexH * 0.5, HexApothem(c), *s, c.Px(1.0)); }});
    out.push_back({"hex_flat", kHexW, kHexH, false, [](const Canvas& c) { PaintFlatHex(c); }});
    out.push_back({"hex_glow", kHexW, kHexH, false, [](const Canvas& c) { PaintGlow(c); }});
    for (int n = 1; n <= kBombNumber; ++n) {
        out.push_back({"connector_" + std::to_string(n), art_size::kConnectorWidth, art_size::kConnectorHeight, false,
                       [s, n](const Canvas& c) { PaintConnector(c, s->TileColor(n)); }});
    }
    out.push_back({"cell_empty", kHexW, kHexH, false, [s](const Canvas& c) { PaintEmptyCell(c, *s); }});
    out.push_back({"coin", art_size::kCoinDiameter, art_size::kCoinDiameter, false, [s](const Canvas& c) {
                       double r = art_size::kCoinDiameter * 0.5;
                       PaintCoin(c.cr, r, r, r, *s, c.Px(1.0));
                   }});
    out.push_back({"rotate_disc", art_size::kRotateRingDiameter, art_size::kRotateRingDiameter, false,
                   [s](const Canvas& c) { PaintRotateDisc(c, *s); }});
    out.push_back({"rotate_ring", art_size::kRotateRingDiameter, art_size::kRotateRingDiameter, false,
                   [s](const Canvas& c) { PaintRotateRing(c, *s); }});
}

}  // namespace content::art
