// The interface sprites: buttons, panels, pill, the white icon glyphs, the logo and the popup
// pieces (countdown digits, ribbon, prizes). Measured in reference pixels of the 1080x1920
// layout.
#include <algorithm>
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

// A switched-off glyph: a gap cut through it along the slash keeps the bar readable where it
// crosses the strokes.
void Slash(cairo_t* cr) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    Round(cr, 27);
    cairo_move_to(cr, 20, 20);
    cairo_line_to(cr, 90, 90);
    cairo_stroke(cr);
    cairo_restore(cr);
    Round(cr, 12);
    cairo_move_to(cr, 22, 22);
    cairo_line_to(cr, 88, 88);
    cairo_stroke(cr);
}

void IconSoundOff(cairo_t* cr) {
    IconSound(cr);
    Slash(cr);
}

void IconMusicOff(cairo_t* cr) {
    IconMusic(cr);
    Slash(cr);
}

void IconPlus(cairo_t* cr) {
    Round(cr, 20);
    cairo_move_to(cr, 55, 24);
    cairo_line_to(cr, 55, 86);
    cairo_move_to(cr, 24, 55);
    cairo_line_to(cr, 86, 55);
    cairo_stroke(cr);
}

// A heart, so "rate us" never reads as the star of a score.
void IconRate(cairo_t* cr) {
    constexpr int kSteps = 96;
    constexpr double kScale = 2.65;
    cairo_new_sub_path(cr);
    for (int i = 0; i < kSteps; ++i) {
        const double t = 2 * kPi * i / kSteps;
        const double x = 16 * std::pow(std::sin(t), 3);
        const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        cairo_line_to(cr, 55 + x * kScale, 48 - y * kScale);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void IconNoWifi(cairo_t* cr) {
    const double cx = 55, cy = 82;
    Round(cr, 11);
    for (double r : {19.0, 37.0, 55.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, -kPi * 0.75, -kPi * 0.25);
    }
    cairo_stroke(cr);
    CirclePath(cr, cx, cy, 8);
    cairo_fill(cr);
    Slash(cr);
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

constexpr double kWideButtonLip = 16;

// The accent button with nothing on it; the play button adds its triangle.
void PaintWideButton(const Canvas& c, const SkinPalette& skin) {
    const double m = c.Px(1.0);
    PaintRaised(c.cr, m, m, art_size::kWideButtonWidth - 2 * m, art_size::kWideButtonHeight - 2 * m, kWideButtonLip,
                skin.accent);
}

void PaintPlayButton(const Canvas& c, const SkinPalette& skin) {
    static_assert(art_size::kPlayButtonWidth == art_size::kWideButtonWidth &&
                  art_size::kPlayButtonHeight == art_size::kWideButtonHeight);
    cairo_t* cr = c.cr;
    const double m = c.Px(1.0);
    const double h = art_size::kPlayButtonHeight - 2 * m;
    const double lip = kWideButtonLip;
    PaintWideButton(c, skin);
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

// The popup body, with its soft shadow inside the box of `boxWidth` x `boxHeight`.
void PaintPanel(const Canvas& c, const SkinPalette& skin, double boxWidth, double boxHeight) {
    cairo_t* cr = c.cr;
    const double spread = art_size::kPanelShadowSpread, drop = art_size::kPanelShadowDrop, r = 60;
    const double x = spread, y = spread - drop;
    const double w = boxWidth - 2 * spread, h = boxHeight - 2 * spread;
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

// The same dark pill in every skin: a message over the game must read whatever lies under it.
// A faint light rim keeps its shape apart from a dark background.
void PaintNotice(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double rim = 3.0;
    const double m = c.Px(1.0) + rim * 0.5;
    const double w = art_size::kNoticeWidth - 2 * m, h = art_size::kNoticeHeight - 2 * m;
    RoundedRectPath(cr, m, m, w, h, h * 0.5);
    SetColor(cr, Color{0.09f, 0.08f, 0.13f}, 0.9f);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, rim);
    SetColor(cr, Color::white(), 0.22f);
    cairo_stroke(cr);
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

// --- counters, offers and popups -----------------------------------------------------------

// White so the engine can tint it; the lip is a neutral grey, so a tinted badge keeps its
// depth in its own colour.
void PaintBadge(const Canvas& c) {
    cairo_t* cr = c.cr;
    const double cx = art_size::kBadge * 0.5;
    const double r = cx - c.Px(1.0) - 2.0;
    CirclePath(cr, cx, cx + 2.0, r);
    SetColor(cr, Color{0.78f, 0.78f, 0.8f});
    cairo_fill(cr);
    CirclePath(cr, cx, cx - 1.0, r);
    SetColor(cr, Color::white());
    cairo_fill(cr);
}

// The mark of every offer that plays a video: a white disc holding a camera in the button's
// colour.
void PaintVideoDisc(cairo_t* cr, double cx, double cy, double r, Color button) {
    CirclePath(cr, cx, cy + r * 0.09, r);
    SetColor(cr, Shade(button, 0.4f), 0.5f);
    cairo_fill(cr);
    CirclePath(cr, cx, cy, r);
    FillLinear(cr, 0, cy - r, 0, cy + r, {{0.0, Color::white()}, {0.6, Color::white()}, {1.0, Mix(Color::white(), button, 0.18f)}});
    // The camera of the 110-unit video icon, centred on the disc.
    const double k = r * 1.22 / 110.0;
    cairo_save(cr);
    cairo_translate(cr, cx - 55.5 * k, cy - 55.0 * k);
    cairo_scale(cr, k, k);
    RoundedRectPath(cr, 12, 30, 64, 50, 12);
    RoundedPolygonPath(cr, {V(74, 48), V(99, 34), V(99, 76), V(74, 62)}, 5);
    cairo_restore(cr);
    SetColor(cr, Shade(button, 0.12f));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, cx - 55.5 * k, cy - 55.0 * k);
    cairo_scale(cr, k, k);
    RoundedPolygonPath(cr, {V(36, 43), V(56, 55), V(36, 67)}, 3);
    cairo_restore(cr);
    SetColor(cr, Color::white());
    cairo_fill(cr);
}

// A raised pill in the revive colour with the video disc in its left cap; the engine writes
// the offer on the right.
void PaintVideoButton(const Canvas& c, const SkinPalette& skin, double boxWidth, double boxHeight, double lip) {
    cairo_t* cr = c.cr;
    const double m = c.Px(1.0);
    const double w = boxWidth - 2 * m, h = boxHeight - 2 * m;
    PaintRaised(cr, m, m, w, h, lip, skin.revive);
    const double face = h - lip;
    const double cap = face * 0.5;
    PaintVideoDisc(cr, m + cap + face * 0.03, m + cap, cap * 0.68, skin.revive);
}

// The revive offer is the one button the player must notice in a hurry: it also gets a bright
// edge and a glint, which nothing else on the game-over card has.
void PaintReviveButton(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double lip = 18;
    PaintVideoButton(c, skin, art_size::kReviveButtonWidth, art_size::kReviveButtonHeight, lip);
    const double m = c.Px(1.0);
    const double w = art_size::kReviveButtonWidth - 2 * m, face = art_size::kReviveButtonHeight - 2 * m - lip;
    RoundedRectPath(cr, m + 3, m + 3, w - 6, face - 6, (face - 6) * 0.5);
    SetColor(cr, Lighten(skin.revive, 0.65f), 0.8f);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // The glint sits on the gloss in the right cap, clear of the label.
    const double r = 14;
    FourPointStarPath(cr, m + w - face * 0.3, m + face * 0.2, r, 0.22, r * 0.05);
    SetColor(cr, Color::white(), 0.95f);
    cairo_fill(cr);
    FourPointStarPath(cr, m + w - face * 0.46, m + face * 0.13, r * 0.5, 0.22, r * 0.05);
    cairo_fill(cr);
}

// The revive countdown: the number font thickened into a chunky numeral, with a warm rim, a
// dark outline and a drop, so it holds up over whatever is dimmed behind it.
//
// Wide strokes of a curvy glyph are the dearest thing cairo draws here, so each outline is
// stroked once into an alpha mask and painted from that as often as the look needs. The masks
// are rasterised with cairo's 4x4 coverage: at this size it looks the same and costs half.
void PaintCountdownDigit(const Canvas& c, const SkinPalette& skin, int digit) {
    cairo_t* cr = c.cr;
    const std::string text = std::to_string(digit);
    const double boxW = art_size::kCountdownDigitWidth, boxH = art_size::kCountdownDigitHeight;
    // How far each layer reaches beyond the glyph's own outline, from the inside out.
    const double face = 11, band = face + 9, edge = band + 9;
    const double drop = 13, margin = 5 + c.Px(1.0);

    // One size for every digit, as large as the box allows for the widest of them.
    double size = DigitFontSize(boxH - 2 * (edge + margin) - drop);
    double widest = 0.0;
    for (int d = 0; d < art_size::kCountdownDigits; ++d) {
        double x1, y1, x2, y2;
        CenteredTextPath(cr, std::to_string(d), 0, 0, size);
        cairo_path_extents(cr, &x1, &y1, &x2, &y2);
        cairo_new_path(cr);
        widest = std::max(widest, x2 - x1);
    }
    const double room = boxW - 2 * (edge + margin);
    if (widest > room) size *= room / widest;
    const double cx = boxW * 0.5, cy = boxH * 0.5 - drop * 0.5;

    double x1, y1, x2, y2;  // the glyph's ink box
    CenteredTextPath(cr, text, cx, cy, size);
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    cairo_new_path(cr);
    auto grown = [&](double reach) {
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
        CenteredTextPath(cr, text, cx, cy, size);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 2 * reach);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
        return cairo_pop_group(cr);
    };
    auto paint = [&](cairo_pattern_t* mask, double dy, Color color) {
        cairo_save(cr);
        cairo_translate(cr, 0, dy);
        SetColor(cr, color);
        cairo_mask(cr, mask);
        cairo_restore(cr);
    };
    cairo_pattern_t* outer = grown(edge);
    cairo_pattern_t* inner = grown(face);
    paint(outer, drop, Shade(skin.countdownOutline, 0.3f).WithAlpha(0.55f));
    paint(outer, 0, skin.countdownOutline);
    cairo_pattern_t* rim = grown(band);
    paint(rim, 0, skin.countdownRim);
    cairo_pattern_destroy(rim);
    // Light catches the rim above the face and it darkens below it, as on the raised buttons.
    paint(inner, -4, Lighten(skin.countdownRim, 0.5f));
    paint(inner, 3, Shade(skin.countdownRim, 0.15f));
    // The face: opaque in a group first, then its ramp painted only where it is.
    cairo_push_group(cr);
    paint(inner, 0, Color::white());
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_rectangle(cr, x1 - face, y1 - face, x2 - x1 + 2 * face, y2 - y1 + 2 * face);
    FillLinear(cr, 0, y1 - face, 0, y2 + face,
               {{0.0, skin.countdownFace}, {0.45, skin.countdownFace}, {1.0, skin.countdownFaceLow}});
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_pattern_destroy(inner);
    cairo_pattern_destroy(outer);
}

// A title banner in the accent colour: a band for the engine's text, its two notched tails
// folded behind it.
void PaintRibbon(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double W = art_size::kRibbonWidth;
    // The band's face is centred on the sprite's centre, where the engine puts the title.
    const double lip = 11, bandT = 26, bandB = art_size::kRibbonHeight - bandT + lip, bandL = 100, bandR = W - 100;
    const double tailT = 62, tailB = art_size::kRibbonHeight - 2 - c.Px(1.0), tailIn = 162, tailOut = 6 + c.Px(1.0);
    const double notch = 38;
    const Color accent = skin.accent;

    for (double side : {-1.0, 1.0}) {
        auto x = [&](double left) { return side < 0 ? left : W - left; };
        std::vector<Vector2> tail = {V(x(tailOut), tailT), V(x(tailIn), tailT), V(x(tailIn), tailB), V(x(tailOut), tailB),
                                     V(x(tailOut + notch), (tailT + tailB) * 0.5)};
        cairo_save(cr);
        cairo_translate(cr, 0, 5);
        RoundedPolygonPath(cr, tail, 6);
        cairo_restore(cr);
        SetColor(cr, skin.shadow);
        cairo_fill(cr);
        RoundedPolygonPath(cr, tail, 6);
        FillLinear(cr, 0, tailT, 0, tailB, {{0.0, Shade(accent, 0.16f)}, {1.0, Shade(accent, 0.3f)}});
        // Where the band turns under into the tail.
        RoundedPolygonPath(cr, {V(x(bandL), bandB - 2), V(x(tailIn), bandB - 2), V(x(tailIn), tailB)}, 2);
        SetColor(cr, Shade(accent, 0.5f));
        cairo_fill(cr);
        // A stitch line along the tail.
        cairo_move_to(cr, x(tailOut + notch * 0.3 + 14), tailT + 12);
        cairo_line_to(cr, x(bandL - 6), tailT + 12);
        cairo_move_to(cr, x(tailOut + notch * 0.3 + 14), tailB - 12);
        cairo_line_to(cr, x(bandL - 6), tailB - 12);
        SetColor(cr, Lighten(accent, 0.5f), 0.4f);
        cairo_set_line_width(cr, 3);
        const double dash[] = {12, 9};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }

    RoundedRectPath(cr, bandL, bandT + 6, bandR - bandL, bandB - bandT, 14);
    SetColor(cr, skin.shadow);
    cairo_fill(cr);
    RoundedRectPath(cr, bandL, bandT, bandR - bandL, bandB - bandT, 14);
    SetColor(cr, Shade(accent, 0.32f));
    cairo_fill(cr);
    const double faceB = bandB - lip;
    RoundedRectPath(cr, bandL, bandT, bandR - bandL, faceB - bandT, 14);
    FillLinear(cr, 0, bandT, 0, faceB, {{0.0, Lighten(accent, 0.2f)}, {0.55, accent}, {1.0, Shade(accent, 0.06f)}});
    const double gh = (faceB - bandT) * 0.4;
    RoundedRectPath(cr, bandL + 18, bandT + 6, bandR - bandL - 36, gh, gh * 0.5);
    FillLinear(cr, 0, bandT + 6, 0, bandT + 6 + gh, {{0.0, Color{1, 1, 1, 0.3f}}, {1.0, Color{1, 1, 1, 0.03f}}});
    cairo_move_to(cr, bandL + 16, bandT + 11);
    cairo_line_to(cr, bandR - 16, bandT + 11);
    cairo_move_to(cr, bandL + 16, faceB - 11);
    cairo_line_to(cr, bandR - 16, faceB - 11);
    SetColor(cr, Lighten(accent, 0.6f), 0.45f);
    cairo_set_line_width(cr, 3);
    const double dash[] = {12, 9};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// For the "no connection" warning.
void PaintUnhappyFace(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double cx = art_size::kUnhappyFace * 0.5, cy = 112, r = 100;
    EllipsePath(cr, cx, 221, 80, 11);
    SetColor(cr, skin.shadow);
    cairo_fill(cr);
    CirclePath(cr, cx, cy + 6, r);
    SetColor(cr, Shade(skin.emojiDark, 0.18f));
    cairo_fill(cr);
    CirclePath(cr, cx, cy, r);
    FillRadial(cr, cx - r * 0.3, cy - r * 0.35, r * 1.6,
               {{0.0, Lighten(skin.emojiLight, 0.35f)}, {0.35, skin.emojiLight}, {0.8, skin.emojiDark}, {1.0, Shade(skin.emojiDark, 0.08f)}});
    EllipsePath(cr, cx - r * 0.36, cy - r * 0.6, r * 0.34, r * 0.16);
    SetColor(cr, Color::white(), 0.45f);
    cairo_fill(cr);

    const Color ink = skin.emojiInk;
    // Worried brows: the inner ends raised.
    Round(cr, 9);
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, cx + side * 60, cy - 34);
        cairo_curve_to(cr, cx + side * 48, cy - 44, cx + side * 32, cy - 50, cx + side * 20, cy - 52);
    }
    SetColor(cr, ink);
    cairo_stroke(cr);
    for (double side : {-1.0, 1.0}) {
        EllipsePath(cr, cx + side * 36, cy - 6, 13, 18);
        SetColor(cr, ink);
        cairo_fill(cr);
        CirclePath(cr, cx + side * 36 - 4, cy - 12, 5);
        SetColor(cr, Color::white(), 0.9f);
        cairo_fill(cr);
    }
    // The frown: an arc whose ends droop below its middle.
    Round(cr, 11);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy + 96, 50, -kPi * 0.76, -kPi * 0.24);
    SetColor(cr, ink);
    cairo_stroke(cr);
    // A tear under the left eye.
    const double tx = cx - 52, ty = cy + 40, tr = 11;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, tx, ty - tr * 2.3);
    cairo_curve_to(cr, tx + tr * 0.4, ty - tr * 1.3, tx + tr, ty - tr * 0.6, tx + tr, ty);
    cairo_arc(cr, tx, ty, tr, 0, kPi);
    cairo_curve_to(cr, tx - tr, ty - tr * 0.6, tx - tr * 0.4, ty - tr * 1.3, tx, ty - tr * 2.3);
    cairo_close_path(cr);
    FillLinear(cr, 0, ty - tr * 2.3, 0, ty + tr, {{0.0, Lighten(skin.emojiTear, 0.4f)}, {1.0, skin.emojiTear}});
    CirclePath(cr, tx - tr * 0.35, ty - tr * 0.1, tr * 0.3);
    SetColor(cr, Color::white(), 0.8f);
    cairo_fill(cr);
}

// A stack of coins lying flat, seen from the front and a little above: the rims of all of
// them, and the face of the top one (the others' faces are hidden by the coin above). Each
// coin sits a little off the one below, as stacked by hand.
void PaintCoinStack(cairo_t* cr, double cx, double base, int coins, double r, double thick, const SkinPalette& skin) {
    constexpr double kTilt = 0.42;
    auto shift = [](int i) { return i % 3 == 1 ? 3.0 : (i % 3 == 2 ? -2.0 : 0.0); };
    for (int i = 0; i < coins; ++i) {
        const double x = cx + shift(i), y = base - i * thick;
        EllipsePath(cr, x, y + thick, r, r * kTilt);
        cairo_rectangle(cr, x - r, y, 2 * r, thick);
    }
    FillLinear(cr, cx - r, 0, cx + r, 0,
               {{0.0, Shade(skin.coinDark, 0.18f)}, {0.35, skin.coinDark}, {0.7, Mix(skin.coinDark, skin.coinMid, 0.4f)},
                {1.0, Shade(skin.coinDark, 0.22f)}});
    // The seams between the coins.
    for (int i = 0; i < coins; ++i) {
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, cx + shift(i), base - i * thick + thick);
        cairo_scale(cr, r, r * kTilt);
        cairo_arc(cr, 0, 0, 1, 0.15, kPi - 0.15);
        cairo_restore(cr);
    }
    SetColor(cr, Shade(skin.coinDark, 0.35f), 0.6f);
    cairo_set_line_width(cr, thick * 0.16);
    cairo_stroke(cr);

    const double x = cx + shift(coins - 1), y = base - (coins - 1) * thick;
    EllipsePath(cr, x, y, r, r * kTilt);
    FillLinear(cr, x - r * 0.6, y - r * kTilt, x + r * 0.6, y + r * kTilt,
               {{0.0, skin.coinLight}, {0.55, skin.coinMid}, {1.0, Mix(skin.coinMid, skin.coinDark, 0.45f)}});
    EllipsePath(cr, x, y, r * 0.74, r * 0.74 * kTilt);
    SetColor(cr, skin.coinDark, 0.55f);
    cairo_set_line_width(cr, r * 0.07);
    cairo_stroke(cr);
}

void PaintPrizeCoins(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double px = c.Px(1.0);
    EllipsePath(cr, 150, 262, 134, 22);
    SetColor(cr, skin.shadow);
    cairo_fill(cr);
    // Back to front: the tall middle stack, then the two shorter ones beside it.
    PaintCoinStack(cr, 154, 196, 8, 56, 12, skin);
    PaintCoinStack(cr, 80, 236, 5, 56, 12, skin);
    PaintCoinStack(cr, 220, 242, 3, 56, 12, skin);
    // Loose coins leaning against the heap, face on.
    for (auto [x, y, radius, tilt] : {std::array{120.0, 212.0, 46.0, -0.3}, {196.0, 232.0, 38.0, 0.25}}) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, tilt);
        PaintCoin(cr, 0, 0, radius, skin, px);
        cairo_restore(cr);
    }
    for (auto [x, y, size] : {std::array{58.0, 120.0, 20.0}, {246.0, 158.0, 15.0}, {206.0, 44.0, 12.0}}) {
        PaintTwinkle(cr, x, y, size, skin);
    }
}

// An undo charge as a prize: the gameplay undo button's colour in a gold medal.
void PaintPrizeUndo(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const double cx = 150, cy = 142, outer = 124, inner = 98;
    const Color body = skin.gameplayButton;
    EllipsePath(cr, cx, 278, 92, 14);
    SetColor(cr, skin.shadow);
    cairo_fill(cr);
    CirclePath(cr, cx, cy + 8, outer);
    SetColor(cr, Shade(skin.coinDark, 0.25f));
    cairo_fill(cr);
    CirclePath(cr, cx, cy, outer);
    FillLinear(cr, cx - outer * 0.7, cy - outer, cx + outer * 0.7, cy + outer,
               {{0.0, skin.coinLight}, {0.5, skin.coinMid}, {1.0, skin.coinDark}});
    // The disc is set into the gold: shaded under its top edge.
    CirclePath(cr, cx, cy, inner);
    SetColor(cr, Shade(body, 0.35f));
    cairo_fill(cr);
    CirclePath(cr, cx, cy + 5, inner - 4);
    FillRadial(cr, cx - inner * 0.3, cy - inner * 0.35, inner * 1.7,
               {{0.0, Lighten(body, 0.3f)}, {0.45, body}, {1.0, Shade(body, 0.2f)}});
    EllipsePath(cr, cx - inner * 0.2, cy - inner * 0.52, inner * 0.55, inner * 0.26);
    SetColor(cr, Color::white(), 0.22f);
    cairo_fill(cr);
    // The undo glyph, its own shadow under it.
    const double k = 1.55;
    for (int pass = 0; pass < 2; ++pass) {
        cairo_save(cr);
        cairo_translate(cr, cx - 54 * k, cy + 5 - 57 * k + (pass == 0 ? 6 : 0));
        cairo_scale(cr, k, k);
        if (pass == 0) SetColor(cr, Shade(body, 0.45f), 0.55f);
        else SetColor(cr, Color::white());
        IconUndo(cr);
        cairo_restore(cr);
    }
    for (auto [x, y, size] : {std::array{56.0, 54.0, 20.0}, {252.0, 226.0, 15.0}, {250.0, 52.0, 11.0}}) {
        PaintTwinkle(cr, x, y, size, skin);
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
                   [s](const Canvas& c) { PaintPanel(c, *s, art_size::kPanelWidth, art_size::kPanelHeight); }});
    out.push_back({"ui_card", art_size::kCardWidth, art_size::kCardHeight, true,
                   [s](const Canvas& c) { PaintPanel(c, *s, art_size::kCardWidth, art_size::kCardHeight); }});
    out.push_back({"ui_button_wide", art_size::kWideButtonWidth, art_size::kWideButtonHeight, true,
                   [s](const Canvas& c) { PaintWideButton(c, *s); }});
    out.push_back({"ui_pill", art_size::kPillWidth, art_size::kPillHeight, true, [s](const Canvas& c) { PaintPill(c, *s); }});
    out.push_back({"ui_notice", art_size::kNoticeWidth, art_size::kNoticeHeight, true,
                   [](const Canvas& c) { PaintNotice(c); }});
    out.push_back({"ui_logo", art_size::kLogoWidth, art_size::kLogoHeight, true, [s](const Canvas& c) { PaintLogo(c, *s); }});

    const std::pair<const char*, IconPainter> icons[] = {
        {"ui_icon_play", IconPlay},       {"ui_icon_pause", IconPause},   {"ui_icon_settings", IconSettings},
        {"ui_icon_home", IconHome},       {"ui_icon_replay", IconReplay}, {"ui_icon_hammer", IconHammer},
        {"ui_icon_trash", IconTrash},     {"ui_icon_undo", IconUndo},     {"ui_icon_video", IconVideo},
        {"ui_icon_skin", IconSkin},       {"ui_icon_close", IconClose},   {"ui_icon_star", IconStar},
        {"ui_icon_share", IconShare},     {"ui_icon_leaderboard", IconLeaderboard},
        {"ui_icon_sound", IconSound},     {"ui_icon_music", IconMusic},   {"ui_icon_gift", IconGift},
        {"ui_icon_sound_off", IconSoundOff}, {"ui_icon_music_off", IconMusicOff}, {"ui_icon_plus", IconPlus},
        {"ui_icon_rate", IconRate},       {"ui_icon_no_wifi", IconNoWifi},
    };
    for (const auto& [name, paint] : icons) {
        out.push_back({name, art_size::kIcon, art_size::kIcon, true, [paint](const Canvas& c) {
                           SetColor(c.cr, Color::white());
                           paint(c.cr);
                       }});
    }
    out.push_back({"ui_icon_coin", art_size::kIcon, art_size::kIcon, true, [s](const Canvas& c) {
                       const double centre = art_size::kIcon * 0.5, radius = art_size::kIcon * 0.5 - 4;
                       PaintCoin(c.cr, centre, centre, radius, *s, c.Px(1.0));
                       // Gold hardly stands out from a light pill: a dark rim draws its edge there.
                       if (ContrastRatio(s->coinDark, s->pill) < 3.0f) {
                           constexpr double kRim = 5.0;
                           const double face = (radius - c.Px(0.75)) * 0.92;  // as PaintCoin draws it
                           CirclePath(c.cr, centre, centre, face - kRim * 0.5);
                           SetColor(c.cr, Shade(s->coinDark, 0.6f));
                           cairo_set_line_width(c.cr, kRim);
                           cairo_stroke(c.cr);
                       }
                   }});

    out.push_back({"ui_button_revive", art_size::kReviveButtonWidth, art_size::kReviveButtonHeight, true,
                   [s](const Canvas& c) { PaintReviveButton(c, *s); }});
    out.push_back({"ui_button_video_small", art_size::kVideoButtonWidth, art_size::kVideoButtonHeight, true,
                   [s](const Canvas& c) {
                       PaintVideoButton(c, *s, art_size::kVideoButtonWidth, art_size::kVideoButtonHeight, 13);
                   }});
    for (int d = 0; d < art_size::kCountdownDigits; ++d) {
        out.push_back({"ui_digit_" + std::to_string(d), art_size::kCountdownDigitWidth, art_size::kCountdownDigitHeight,
                       true, [s, d](const Canvas& c) { PaintCountdownDigit(c, *s, d); }});
    }
    out.push_back({"ui_ribbon", art_size::kRibbonWidth, art_size::kRibbonHeight, true,
                   [s](const Canvas& c) { PaintRibbon(c, *s); }});
    out.push_back({"ui_badge", art_size::kBadge, art_size::kBadge, true, [](const Canvas& c) { PaintBadge(c); }});
    out.push_back({"ui_unhappy", art_size::kUnhappyFace, art_size::kUnhappyFace, true,
                   [s](const Canvas& c) { PaintUnhappyFace(c, *s); }});
    out.push_back({"ui_bonus_coins", art_size::kPrize, art_size::kPrize, true,
                   [s](const Canvas& c) { PaintPrizeCoins(c, *s); }});
    out.push_back({"ui_bonus_undo", art_size::kPrize, art_size::kPrize, true,
                   [s](const Canvas& c) { PaintPrizeUndo(c, *s); }});
}

}  // namespace content::art
