// The interface sprites: buttons, panel, pill, the white icon glyphs and the logo. Measured in
// reference pixels of the 1080x1920 layout.
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "content/art/ArtAtlas.h"
#include "content/art/ArtPaint.h"

namespace content::art {

using engine::Color;
using engine::Vector2;

namespace {

constexpr double kPi = std::numbers::pi;

Vector2 V(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// Everything a glyph paints in its cell is white; cut-outs erase back to transparent.
void Cut(cairo_t* cr) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Round(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

void ArrowHead(cairo_t* cr, double x, double y, double dx, double dy, double size) {
    double nx = -dy, ny = dx;
    RoundedPolygonPath(cr,
                       {V(x + dx * size, y + dy * size), V(x - dx * size * 0.25 + nx * size, y - dy * size * 0.25 + ny * size),
                        V(x - dx * size * 0.25 - nx * size, y - dy * size * 0.25 - ny * size)},
                       size * 0.18);
    cairo_fill(cr);
}

// --- icons (110 x 110, white) -------------------------------------------------------------

void IconPlay(cairo_t* cr) {
    RoundedPolygonPath(cr, {V(36, 22), V(88, 55), V(36, 88)}, 9);
    cairo_fill(cr);
}

void IconPause(cairo_t* cr) {
    RoundedRectPath(cr, 28, 24, 20, 62, 7);
    RoundedRectPath(cr, 62, 24, 20, 62, 7);
    cairo_fill(cr);
}

void IconSettings(cairo_t* cr) {
    constexpr int kTeeth = 8;
    std::vector<Vector2> pts;
    for (int i = 0; i < kTeeth; ++i) {
        double c = 2 * kPi * i / kTeeth;
        double step = 2 * kPi / kTeeth;
        for (auto [da, r] : {std::pair{-0.5, 31.0}, {-0.3, 31.0}, {-0.2, 46.0}, {0.2, 46.0}, {0.3, 31.0}, {0.5, 31.0}}) {
            double a = c + da * step;
            pts.push_back(V(55 + std::cos(a) * r, 55 + std::sin(a) * r));
        }
    }
    RoundedPolygonPath(cr, pts, 3.0);
    cairo_fill(cr);
    CirclePath(cr, 55, 55, 15);
    Cut(cr);
}

void IconHome(cairo_t* cr) {
    RoundedPolygonPath(cr, {V(55, 14), V(98, 52), V(86, 52), V(86, 92), V(24, 92), V(24, 52), V(12, 52)}, 6);
    cairo_fill(cr);
    RoundedRectPath(cr, 45, 64, 20, 40, 6);
    Cut(cr);
}

void IconReplay(cairo_t* cr) {
    const double cx = 55, cy = 58, r = 30;
    const double start = -kPi / 2 + 0.55, end = -kPi / 2 + 2 * kPi - 0.45;
    Round(cr, 12);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, start, end);
    cairo_stroke(cr);
    ArrowHead(cr, cx + std::cos(end) * r, cy + std::sin(end) * r, -std::sin(end), std::cos(end), 17);
}

void IconUndo(cairo_t* cr) {
    Round(cr, 12);
    cairo_move_to(cr, 38, 40);
    cairo_line_to(cr, 60, 40);
    cairo_arc(cr, 60, 62, 22, -kPi / 2, kPi / 2);
    cairo_line_to(cr, 34, 84);
    cairo_stroke(cr);
    ArrowHead(cr, 34, 40, -1, 0, 17);
}

void IconHammer(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 55, 57);
    cairo_rotate(cr, -kPi / 4);
    cairo_scale(cr, 0.92, 0.92);
    RoundedRectPath(cr, -7, -14, 14, 64, 6);
    cairo_fill(cr);
    // Head: a striking face on the left, a tapering claw on the right.
    RoundedPolygonPath(cr, {V(-34, -42), V(6, -42), V(34, -34), V(34, -26), V(6, -18), V(-34, -18)}, 5);
    cairo_fill(cr);
    cairo_restore(cr);
}

void IconTrash(cairo_t* cr) {
    RoundedRectPath(cr, 42, 12, 26, 16, 6);
    RoundedRectPath(cr, 48, 18, 14, 6, 2);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    RoundedRectPath(cr, 18, 24, 74, 12, 5);
    cairo_fill(cr);
    RoundedPolygonPath(cr, {V(26, 42), V(84, 42), V(79, 96), V(31, 96)}, 7);
    cairo_fill(cr);
    for (double x : {41.0, 52.0, 63.0}) RoundedRectPath(cr, x, 52, 6, 34, 3);
    Cut(cr);
}

void IconVideo(cairo_t* cr) {
    RoundedRectPath(cr, 12, 30, 64, 50, 12);
    cairo_fill(cr);
    RoundedPolygonPath(cr, {V(74, 48), V(99, 34), V(99, 76), V(74, 62)}, 5);
    cairo_fill(cr);
    RoundedPolygonPath(cr, {V(36, 43), V(56, 55), V(36, 67)}, 3);
    Cut(cr);
}

void IconSkin(cairo_t* cr) {
    // A painter's palette: a round board with a thumb hole, a notch and paint wells.
    cairo_save(cr);
    cairo_translate(cr, 55, 55);
    cairo_scale(cr, 1.0, 0.88);
    CirclePath(cr, 0, 0, 44);
    cairo_restore(cr);
    cairo_fill(cr);
    CirclePath(cr, 86, 76, 17);
    Cut(cr);
    CirclePath(cr, 66, 68, 8);
    Cut(cr);
    for (auto [x, y] : {std::pair{30.0, 48.0}, {42.0, 29.0}, {64.0, 27.0}, {82.0, 42.0}, {36.0, 70.0}}) {
        CirclePath(cr, x, y, 7.5);
        Cut(cr);
    }
}

void IconClose(cairo_t* cr) {
    Round(cr, 16);
    cairo_move_to(cr, 28, 28);
    cairo_line_to(cr, 82, 82);
    cairo_move_to(cr, 82, 28);
    cairo_line_to(cr, 28, 82);
    cairo_stroke(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, double corner) {
    std::vector<Vector2> pts;
    for (int i = 0; i < 10; ++i) {
        double a = -kPi / 2 + kPi * i / 5;
        double r = i % 2 == 0 ? outer : inner;
        pts.push_back(V(cx + std::cos(a) * r, cy + std::sin(a) * r));
    }
    RoundedPolygonPath(cr, pts, corner);
}

void IconStar(cairo_t* cr) {
    StarPath(cr, 55, 59, 48, 21, 5);
    cairo_fill(cr);
}

void IconShare(cairo_t* cr) {
    Round(cr, 9);
    cairo_move_to(cr, 78, 27);
    cairo_line_to(cr, 32, 55);
    cairo_line_to(cr, 78, 83);
    cairo_stroke(cr);
    CirclePath(cr, 78, 27, 14);
    CirclePath(cr, 32, 55, 14);
    CirclePath(cr, 78, 83, 14);
    cairo_fill(cr);
}

void IconLeaderboard(cairo_t* cr) {
    RoundedRectPath(cr, 40, 24, 30, 70, 6);
    RoundedRectPath(cr, 10, 48, 28, 46, 6);
    RoundedRectPath(cr, 72, 62, 28, 32, 6);
    cairo_fill(cr);
}

void IconSound(cairo_t* cr) {
    RoundedPolygonPath(cr, {V(12, 40), V(30, 40), V(56, 18), V(56, 92), V(30, 70), V(12, 70)}, 6);
    cairo_fill(cr);
    Round(cr, 9);
    for (double r : {16.0, 32.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 60, 55, r, -kPi / 4, kPi / 4);
        cairo_stroke(cr);
    }
}

void IconMusic(cairo_t* cr) {
    for (auto [x, y] : {std::pair{34.0, 80.0}, {76.0, 72.0}}) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, -0.35);
        cairo_scale(cr, 1.0, 0.78);
        CirclePath(cr, 0, 0, 15);
        cairo_restore(cr);
        cairo_fill(cr);
    }
    Round(cr, 8);
    cairo_move_to(cr, 45, 78);
    cairo_line_to(cr, 45, 32);
    cairo_move_to(cr, 87, 70);
    cairo_line_to(cr, 87, 24);
    cairo_stroke(cr);
    RoundedPolygonPath(cr, {V(41, 26), V(91, 15), V(91, 33), V(41, 44)}, 3);
    cairo_fill(cr);
}

void IconGift(cairo_t* cr) {
    RoundedRectPath(cr, 20, 52, 70, 44, 6);
    RoundedRectPath(cr, 13, 36, 84, 18, 6);
    cairo_fill(cr);
    Round(cr, 8);
    for (double side : {-1.0, 1.0}) {
        cairo_save(cr);
        cairo_translate(cr, 55 + side * 14, 24);
        cairo_rotate(cr, side * 0.35);
        cairo_scale(cr, 1.0, 0.62);
        CirclePath(cr, 0, 0, 12);
        cairo_restore(cr);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, 51, 34, 8, 70);
    cairo_rectangle(cr, 13, 54, 84, 3);
    Cut(cr);
}

// --- panels and buttons -------------------------------------------------------------------

// A raised pill or disc: a darker lip under a face with a soft gloss on its upper half.
void PaintRaised(cairo_t* cr, double x, double y, double w, double h, double lip, Color color) {
    const double r = std::min(w, h - lip) * 0.5;
    RoundedRectPath(cr, x, y + lip, w, h - lip, r);
    SetColor(cr, Shade(color, 0.32f));
    cairo_fill(cr);
    RoundedRectPath(cr, x, y, w, h - lip, r);
    FillLinear(cr, 0, y, 0, y + h - lip, {{0.0, Lighten(color, 0.18f)}, {0.55, color}, {1.0, Shade(color, 0.06f)}});
    const double inset = r * 0.22;
    const double gh = (h - lip) * 0.42;
    RoundedRectPath(cr, x + inset * 1.4, y + inset * 0.6, w - inset * 2.8, gh, gh * 0.5);
    FillLinear(cr, 0, y + inset * 0.6, 0, y + inset * 0.6 + gh, {{0.0, Color{1, 1, 1, 0.32f}}, {1.0, Color{1, 1, 1, 0.04f}}});
}

void PaintPlayButton(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double m = c.Px(1.0);
    const double w = art_size::kPlayButtonWidth - 2 * m, h = art_size::kPlayButtonHeight - 2 * m;
    const double lip = 16;
    PaintRaised(cr, m, m, w, h, lip, skin.accent);
    // The triangle sits in the left cap, leaving the middle for the label the engine draws.
    const double cy = m + (h - lip) * 0.5;
    const double cx = m + 96;
    const std::vector<Vector2> tri = {V(cx - 24, cy - 34), V(cx + 34, cy), V(cx - 24, cy + 34)};
    cairo_save(cr);
    cairo_translate(cr, 0, 5);
    RoundedPolygonPath(cr, tri, 9);
    cairo_restore(cr);
    SetColor(cr, Shade(skin.accent, 0.35f), 0.45f);
    cairo_fill(cr);
    RoundedPolygonPath(cr, tri, 9);
    SetColor(cr, skin.accentText);
    cairo_fill(cr);
}

void PaintRoundButton(const Canvas& c, const SkinPalette& skin) {
    const double m = c.Px(1.0);
    const double s = art_size::kRoundButton - 2 * m;
    PaintRaised(c.cr, m + 6, m, s - 12, s, 12, skin.gameplayButton);
}

// The shadow of a rounded rectangle, softened over `spread`, built like a nine-slice: straight
// ramps along the edges, radial ramps round the corners and a flat core. The pieces tile
// exactly (no antialiasing on their internal seams), and only the soft border costs a
// gradient per pixel.
void SoftShadow(cairo_t* cr, double x, double y, double w, double h, double r, double spread, Color color) {
    const float a = color.a;
    auto falloff = [&](double inner) {
        // inner: where (0..1) the full shadow ends along the ramp
        std::vector<GradientStop> stops;
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            double f = (1.0 - t) * (1.0 - t) * (1.0 + 2.0 * t);  // smoothstep down to 0
            stops.push_back({inner + (1.0 - inner) * t, color.WithAlpha(a * static_cast<float>(f))});
        }
        return stops;
    };
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const double s = spread;
    const std::vector<GradientStop> edge = falloff(0.0);
    cairo_rectangle(cr, x + r, y - s, w - 2 * r, s);
    FillLinear(cr, 0, y, 0, y - s, edge);
    cairo_rectangle(cr, x + r, y + h, w - 2 * r, s);
    FillLinear(cr, 0, y + h, 0, y + h + s, edge);
    cairo_rectangle(cr, x - s, y + r, s, h - 2 * r);
    FillLinear(cr, x, 0, x - s, 0, edge);
    cairo_rectangle(cr, x + w, y + r, s, h - 2 * r);
    FillLinear(cr, x + w, 0, x + w + s, 0, edge);
    const std::vector<GradientStop> corner = falloff(r / (r + s));
    for (auto [cx, cy, bx, by] : {std::array{x + r, y + r, x - s, y - s}, {x + w - r, y + r, x + w - r, y - s},
                                  {x + r, y + h - r, x - s, y + h - r}, {x + w - r, y + h - r, x + w - r, y + h - r}}) {
        cairo_rectangle(cr, bx, by, r + s, r + s);
        FillRadial(cr, cx, cy, r + s, corner);
    }
    cairo_rectangle(cr, x + r, y, w - 2 * r, h);
    cairo_rectangle(cr, x, y + r, r, h - 2 * r);
    cairo_rectangle(cr, x + w - r, y + r, r, h - 2 * r);
    SetColor(cr, color);
    cairo_fill(cr);
    cairo_restore(cr);
}

void PaintPanel(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double spread = 26, drop = 10, r = 60;
    const double x = spread, y = spread - drop;
    const double w = art_size::kPanelWidth - 2 * spread, h = art_size::kPanelHeight - 2 * spread;
    SoftShadow(cr, x, y + drop, w, h, r, spread - c.Px(1.0), skin.shadow);
    RoundedRectPath(cr, x, y, w, h, r);
    SetColor(cr, skin.panel);
    cairo_fill(cr);
    // A faint sheen across the top only; a full-height ramp would cost a gradient per pixel.
    cairo_save(cr);
    RoundedRectPath(cr, x, y, w, h, r);
    cairo_clip(cr);
    cairo_rectangle(cr, x, y, w, 160);
    FillLinear(cr, 0, y, 0, y + 160, {{0.0, Lighten(skin.panel, 0.08f)}, {1.0, skin.panel.WithAlpha(0.0f)}});
    cairo_restore(cr);
    // A hairline just inside the edge separates a dark panel from a dark background.
    if (ContrastRatio(skin.panel, Color::white()) > 3.0f) {
        RoundedRectPath(cr, x + 1.5, y + 1.5, w - 3, h - 3, r - 1.5);
        SetColor(cr, Color::white(), 0.1f);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

void PaintPill(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double m = c.Px(1.0);
    const double w = art_size::kPillWidth - 2 * m, h = art_size::kPillHeight - 2 * m;
    RoundedRectPath(cr, m, m, w, h, h * 0.5);
    SetColor(cr, skin.pill);
    cairo_fill_preserve(cr);
    // Pressed into the background: a shade under the top edge.
    cairo_save(cr);
    cairo_clip(cr);
    RoundedRectPath(cr, m, m + 7, w, h, h * 0.5);
    cairo_rectangle(cr, 0, 0, art_size::kPillWidth, art_size::kPillHeight);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(cr, Shade(skin.pill, 0.25f), 0.6f);
    cairo_fill(cr);
    cairo_restore(cr);
}

// --- logo ---------------------------------------------------------------------------------

void PaintLogo(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const std::string word = "Tazzle";
    const int letterTiles[] = {5, 4, 3, 2, 1, 7};  // warm to cool, like the board's early numbers
    // Letter tiles laid out like a stretch of the board: neighbouring columns half a cell apart.
    const double gap = 1.08;
    const double a = 66.0;
    const double colStep = std::numbers::sqrt3 * a * gap;
    const double radius = a * 2.0 / std::numbers::sqrt3;
    const double span = colStep * 5 + 2 * radius;
    const double x0 = (art_size::kLogoWidth - span) * 0.5 + radius;
    const double cy = art_size::kLogoHeight * 0.5 - 8;
    const double stagger = a * gap * 0.5;
    auto centreY = [&](int i) { return cy + (i % 2 == 0 ? -stagger : stagger); };

    for (int i = 0; i < 6; ++i) {
        HexPath(cr, x0 + colStep * i, centreY(i) + 12, a + 3, a * 0.24);
        SetColor(cr, skin.shadow);
        cairo_fill(cr);
    }
    // Lower-case letters are about two thirds of a digit's height; size them to fill the face.
    const double size = DigitFontSize(a * 2.0 * 0.78);
    for (int i = 0; i < 6; ++i) {
        const double cx = x0 + colStep * i, y = centreY(i);
        HexPath(cr, cx, y, a + 3, a * 0.24);
        SetColor(cr, skin.logoOutline);
        cairo_fill(cr);
        const int n = letterTiles[i];
        const Color tile = skin.TileColor(n);
        PaintTile(cr, cx, y, a, tile, "", skin.NumberColor(n));
        const std::string letter(1, word[i]);
        const double faceY = y - a * 0.065;
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        CenteredTextPath(cr, letter, cx, faceY + 6, size);
        SetColor(cr, Shade(tile, 0.55f), 0.6f);
        cairo_set_line_width(cr, 14);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
        CenteredTextPath(cr, letter, cx, faceY, size);
        SetColor(cr, Shade(tile, 0.45f));
        cairo_set_line_width(cr, 14);
        cairo_stroke_preserve(cr);
        SetColor(cr, skin.logoText);
        cairo_set_line_width(cr, 4);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    }
}

using IconPainter = void (*)(cairo_t*);

}  // namespace

void AddUiSprites(const SkinPalette& skin, std::vector<SpriteRecipe>& out) {
    const SkinPalette* s = &skin;
    out.push_back({"ui_button_play", art_size::kPlayButtonWidth, art_size::kPlayButtonHeight, true,
                   [s](const Canvas& c) { PaintPlayButton(c, *s); }});
    out.push_back({"ui_button_round", art_size::kRoundButton, art_size::kRoundButton, true,
                   [s](const Canvas& c) { PaintRoundButton(c, *s); }});
    out.push_back({"ui_panel", art_size::kPanelWidth, art_size::kPanelHeight, true,
                   [s](const Canvas& c) { PaintPanel(c, *s); }});
    out.push_back({"ui_pill", art_size::kPillWidth, art_size::kPillHeight, true, [s](const Canvas& c) { PaintPill(c, *s); }});
    out.push_back({"ui_logo", art_size::kLogoWidth, art_size::kLogoHeight, true, [s](const Canvas& c) { PaintLogo(c, *s); }});

    const std::pair<const char*, IconPainter> icons[] = {
        {"ui_icon_play", IconPlay},       {"ui_icon_pause", IconPause},   {"ui_icon_settings", IconSettings},
        {"ui_icon_home", IconHome},       {"ui_icon_replay", IconReplay}, {"ui_icon_hammer", IconHammer},
        {"ui_icon_trash", IconTrash},     {"ui_icon_undo", IconUndo},     {"ui_icon_video", IconVideo},
        {"ui_icon_skin", IconSkin},       {"ui_icon_close", IconClose},   {"ui_icon_star", IconStar},
        {"ui_icon_share", IconShare},     {"ui_icon_leaderboard", IconLeaderboard},
        {"ui_icon_sound", IconSound},     {"ui_icon_music", IconMusic},   {"ui_icon_gift", IconGift},
    };
    for (const auto& [name, paint] : icons) {
        out.push_back({name, art_size::kIcon, art_size::kIcon, true, [paint](const Canvas& c) {
                           SetColor(c.cr, Color::white());
                           paint(c.cr);
                       }});
    }
    out.push_back({"ui_icon_coin", art_size::kIcon, art_size::kIcon, true, [s](const Canvas& c) {
                       PaintCoin(c.cr, art_size::kIcon * 0.5, art_size::kIcon * 0.5, art_size::kIcon * 0.5 - 4, *s, c.Px(1.0));
                   }});
}

}  // namespace content::art
