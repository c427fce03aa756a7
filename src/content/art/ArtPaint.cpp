/*
 * Supplies the drawing primitives the sprite painters share: colour shading, gradient fills,
 * rounded shapes, softened layers and centred digits. Path functions only append an outline to the
 * cairo context; the caller then fills it with SetColor and cairo_fill or with one of the gradient
 * fills. Gradients are computed pixel by pixel, by turning the stops into a 256-entry ramp,
 * writing a small image in device space and filling the path from it. Text goes through one font
 * face and one measured digit height, both settled on first use and shared for the rest of the
 * run.
 */
#include "content/art/ArtPaint.h"

#include <cairo-ft.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <cmath>
#include <numbers>
#include <strings.h>

namespace content::art {

using engine::Color;
using engine::Vector2;

namespace {

struct Hsl {
    float h = 0.0f;  // degrees
    float s = 0.0f;
    float l = 0.0f;
};

// Expects channels in 0..1 and gives h in 0..360, s and l in 0..1. Greys leave early with hue and
// saturation 0, which also avoids dividing by a zero spread. Orange (1, 0.5, 0) gives l 0.5, s 1
// and h 0.5 * 60 = 30.
Hsl ToHsl(Color c) {
    float mx = std::max({c.r, c.g, c.b});
    float mn = std::min({c.r, c.g, c.b});
    Hsl out;
    out.l = (mx + mn) * 0.5f;
    float d = mx - mn;
    if (d <= 1e-6f) return out;
    out.s = out.l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
    // Adding 6 when blue exceeds green keeps hues just below red at 300..360 instead of negative.
    if (mx == c.r) out.h = (c.g - c.b) / d + (c.g < c.b ? 6.0f : 0.0f);
    else if (mx == c.g) out.h = (c.b - c.r) / d + 2.0f;
    else out.h = (c.r - c.g) / d + 4.0f;
    out.h *= 60.0f;
    return out;
}

// One channel of the hue wheel, with t in turns. A single wrap each way is enough because FromHsl
// passes a hue in 0..1 moved by at most a third.
float HueChannel(float p, float q, float t) {
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
    if (t < 0.5f) return q;
    if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

// Inverse of ToHsl. For h 30, s 1, l 0.5, q is 1 and p is 0: red reads the wheel at 0.417 and gets
// 1, green at 0.083 gets 0.5, and blue at -0.25 wraps to 0.75 and gets 0.
Color FromHsl(Hsl c, float alpha) {
    if (c.s <= 1e-6f) return {c.l, c.l, c.l, alpha};
    float q = c.l < 0.5f ? c.l * (1.0f + c.s) : c.l + c.s - c.l * c.s;
    float p = 2.0f * c.l - q;
    float h = c.h / 360.0f;
    return {HueChannel(p, q, h + 1.0f / 3.0f), HueChannel(p, q, h), HueChannel(p, q, h - 1.0f / 3.0f), alpha};
}

// Only a scaled font gives access to the FreeType face behind a cairo face, so a throwaway one is
// made at identity size. A font that fails to load or is not a FreeType one counts as no match.
bool FaceIsFamily(cairo_font_face_t* face, const char* family) {
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &identity, &identity, options);
    cairo_font_options_destroy(options);
    bool matches = false;
    if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS &&
        cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
        // The FT_Face may be used only between lock and unlock, so the name is compared before it
        // is released.
        if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
            matches = ft->family_name != nullptr && strcasecmp(ft->family_name, family) == 0;
            cairo_ft_scaled_font_unlock_face(scaled);
        }
    }
    cairo_scaled_font_destroy(scaled);
    return matches;
}

// fontconfig silently substitutes a missing family with whatever it likes, so ask what the
// face really is and fall back to a bold face we know reads well.
cairo_font_face_t* ResolveNumberFont() {
    for (const char* family : {"Comfortaa", "DejaVu Sans"}) {
        cairo_font_face_t* face = cairo_toy_font_face_create(family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        // The matching face goes to the caller with its reference; a rejected one is released
        // before the next family is tried.
        if (FaceIsFamily(face, family)) return face;
        cairo_font_face_destroy(face);
    }
    return cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
}

// Must run before text is measured as well as before it is drawn, since extents depend on the
// face, size and hinting set here.
void UseNumberFont(cairo_t* cr, double fontSize) {
    cairo_set_font_face(cr, NumberFont());
    cairo_set_font_size(cr, fontSize);
    // Outlines must not snap to the device grid: the same glyph is drawn at many sizes and
    // has to stay centred on every one.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

using Ramp = std::array<std::uint32_t, 256>;

// Premultiplied ARGB words, the layout of a cairo ARGB32 image.
Ramp MakeRamp(const std::vector<GradientStop>& stops) {
    // Stops must be in ascending offset order. Positions before the first stop take its colour,
    // those after the last take the last one's, and an empty list gives a fully transparent ramp.
    Ramp ramp{};
    if (stops.empty()) return ramp;
    for (int i = 0; i < 256; ++i) {
        double t = i / 255.0;
        std::size_t k = 0;
        while (k + 1 < stops.size() && stops[k + 1].offset < t) ++k;
        Color c = stops[k].color;
        // With stops at 0, 0.45 and 1, entry 51 is t = 0.2: k stays 0, the span is 0.45 and f is
        // 0.44, so the first two colours are mixed a little under half way.
        if (k + 1 < stops.size() && t > stops[k].offset) {
            double span = stops[k + 1].offset - stops[k].offset;
            float f = span > 1e-9 ? static_cast<float>(std::clamp((t - stops[k].offset) / span, 0.0, 1.0)) : 1.0f;
            c = Mix(stops[k].color, stops[k + 1].color, f);
        }
        auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        std::uint32_t a = byte(c.a);
        // Rounds to nearest and can never exceed the alpha, as premultiplied pixels require: a
        // full channel at alpha 128 gives (255 * 128 + 127) / 255 = 128.
        auto pre = [&](float v) { return (byte(v) * a + 127) / 255; };
        ramp[i] = (a << 24) | (pre(c.r) << 16) | (pre(c.g) << 8) | pre(c.b);
    }
    return ramp;
}

// Clamping t here is what extends the end colours beyond a gradient's ends. Adding 0.5 rounds to
// the nearest entry, so t = 0.5 reads entry 128.
inline std::uint32_t RampAt(const Ramp& ramp, double t) {
    double v = t * 255.0 + 0.5;
    v = v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
    return ramp[static_cast<std::size_t>(v)];
}

// Paints the current path from an image whose rows `fillRow(row, width, firstX, y)` computes;
// firstX and y are the device coordinates of the row's first pixel centre.
template <typename FillRow>
void FillComputed(cairo_t* cr, FillRow fillRow) {
    // Both extents are in user space. Intersecting them keeps the image no bigger than what can
    // really show.
    double x1, y1, x2, y2;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    double cx1, cy1, cx2, cy2;
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    x1 = std::max(x1, cx1), y1 = std::max(y1, cy1), x2 = std::min(x2, cx2), y2 = std::min(y2, cy2);
    if (x2 <= x1 || y2 <= y1) {
        // cairo_fill would have consumed the path, so an early exit clears it too; otherwise the
        // next shape would be added to this one.
        cairo_new_path(cr);
        return;
    }
    // All four corners are transformed because under a rotation any of them can be the outermost
    // in device space.
    double dx[4] = {x1, x2, x1, x2}, dy[4] = {y1, y1, y2, y2};
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &dx[i], &dy[i]);
        minX = std::min(minX, dx[i]), maxX = std::max(maxX, dx[i]);
        minY = std::min(minY, dy[i]), maxY = std::max(maxY, dy[i]);
    }
    // Rounds outward to whole pixels: 3.2 to 7.5 becomes ix 3 and w 5, covering every pixel the
    // path touches.
    const int ix = static_cast<int>(std::floor(minX)), iy = static_cast<int>(std::floor(minY));
    const int w = static_cast<int>(std::ceil(maxX)) - ix, h = static_cast<int>(std::ceil(maxY)) - iy;
    if (w <= 0 || h <= 0) {
        cairo_new_path(cr);
        return;
    }
    // Every pixel is written below, so the buffer is not cleared first.
    std::unique_ptr<std::uint32_t[]> pixels(new std::uint32_t[static_cast<std::size_t>(w) * h]);
    for (int y = 0; y < h; ++y) fillRow(pixels.get() + static_cast<std::size_t>(y) * w, w, ix + 0.5, iy + y + 0.5);
    cairo_surface_t* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.get()),
                                                                 CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_save(cr);
    // The path is already held in device coordinates, so resetting the matrix does not move it,
    // while the image lands one to one on the pixel grid without resampling.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, image, ix, iy);
    cairo_fill(cr);
    cairo_restore(cr);
    // The restored state dropped the source; finishing makes sure cairo holds no pointer to
    // the pixels when they go.
    cairo_surface_finish(image);
    cairo_surface_destroy(image);
}

}  // namespace

// Stop offset 0 is the centre and 1 the radius; pixels of the path beyond the radius keep the last
// stop's colour.
void FillRadial(cairo_t* cr, double cx, double cy, double radius, const std::vector<GradientStop>& stops) {
    cairo_user_to_device(cr, &cx, &cy);
    // The radius is measured along the transformed x axis alone, so the gradient stays circular on
    // the device and suits contexts scaled equally both ways.
    double rx = radius, ry = 0.0;
    cairo_user_to_device_distance(cr, &rx, &ry);
    const double inv = 1.0 / std::max(1e-9, std::sqrt(rx * rx + ry * ry));
    const Ramp ramp = MakeRamp(stops);
    FillComputed(cr, [&](std::uint32_t* row, int w, double x0, double y) {
        const double dy2 = (y - cy) * (y - cy);
        for (int x = 0; x < w; ++x) {
            double dx = x0 + x - cx;
            row[x] = RampAt(ramp, std::sqrt(dx * dx + dy2) * inv);
        }
    });
}

// Each pixel centre is projected onto the axis from start to end, in device space. For an axis
// from y 10 to y 30, a row at 20.5 gives 10.5 * 20 / 400 = 0.525. If both ends coincide, t is 0
// everywhere and the first stop fills the path.
void FillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const std::vector<GradientStop>& stops) {
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    const double vx = x1 - x0, vy = y1 - y0;
    const double inv = 1.0 / std::max(1e-12, vx * vx + vy * vy);
    const Ramp ramp = MakeRamp(stops);
    FillComputed(cr, [&](std::uint32_t* row, int w, double px, double py) {
        const double t0 = ((px - x0) * vx + (py - y0) * vy) * inv;
        const double step = vx * inv;
        // Across a vertical gradient t does not change along a row, so one lookup fills all of it.
        if (std::abs(step) < 1e-12) {
            std::fill(row, row + w, RampAt(ramp, t0));
            return;
        }
        for (int x = 0; x < w; ++x) row[x] = RampAt(ramp, t0 + step * x);
    });
}

// Draws the layer at a lower resolution and stretches it back with a bilinear filter, which blurs
// it cheaply. A coarseness below 1 counts as 1. With a width of 300, 0.5 pixels per unit and
// coarseness 4, k is 0.125 and the surface is 38 + 2 texels wide.
void PaintSoftened(const Canvas& c, double coarseness, const std::function<void(const Canvas&)>& draw) {
    const double k = c.pixelsPerUnit / std::max(1.0, coarseness);  // coarse pixels per unit
    // One spare texel all round, so the filter fades the edge out instead of clamping it.
    const int w = static_cast<int>(std::ceil(c.width * k)) + 2, h = static_cast<int>(std::ceil(c.height * k)) + 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, 1, 1);
    cairo_scale(cr, k, k);
    // The callback gets the natural size with the coarse scale, so it draws in the same units as
    // on the full canvas.
    draw(Canvas{cr, c.width, c.height, k});
    cairo_destroy(cr);
    cairo_pattern_t* image = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t toImage;
    // A pattern matrix maps user space to the image, so this repeats the drawing transform above,
    // x to k * x + 1. If the two differ, the layer shifts or changes size.
    cairo_matrix_init_translate(&toImage, 1, 1);
    cairo_matrix_scale(&toImage, k, k);
    cairo_pattern_set_matrix(image, &toImage);
    cairo_pattern_set_filter(image, CAIRO_FILTER_BILINEAR);
    cairo_save(c.cr);
    cairo_set_source(c.cr, image);
    cairo_paint(c.cr);
    cairo_restore(c.cr);
    cairo_pattern_destroy(image);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

// The white carries the colour's own alpha, so lightening does not make a translucent colour more
// opaque.
Color Lighten(Color c, float t) { return Mix(c, Color{1.0f, 1.0f, 1.0f, c.a}, t); }

// Darkens by the share t (0..1), raises saturation slightly and turns the hue by at most 40 * t
// degrees. Hue 30 at t = 0.32 moves 12.8 degrees to 17.2 and keeps 68% of its lightness.
Color Shade(Color c, float t) {
    Hsl hsl = ToHsl(c);
    // Shadows lean toward violet; warm colours get there through orange and red, the way a
    // painter would deepen them, instead of turning olive.
    float target = (hsl.h >= 120.0f && hsl.h <= 330.0f) ? 250.0f : -10.0f;
    // Hues above 330 are written as negatives so that they approach -10 the short way: 340 becomes
    // -20 and moves up by at most 10.
    float from = hsl.h > 330.0f ? hsl.h - 360.0f : hsl.h;
    float shift = std::clamp(target - from, -40.0f * t, 40.0f * t);
    // Adding 360 before the remainder brings a hue that went below zero back into range: 5 - 12.8
    // becomes 352.2.
    hsl.h = std::fmod(from + shift + 360.0f, 360.0f);
    hsl.s = std::min(1.0f, hsl.s + 0.15f * t);
    hsl.l = hsl.l * (1.0f - t);
    return FromHsl(hsl, c.a);
}

void SetColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The alpha given here replaces the colour's own; the two are not multiplied.
void SetColor(cairo_t* cr, Color c, float alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Replaces each corner with an arc touching both of its edges; cairo joins the arcs with straight
// lines. Fewer than three points add nothing to the path.
void RoundedPolygonPath(cairo_t* cr, const std::vector<Vector2>& points, double r) {
    const std::size_t n = points.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    for (std::size_t i = 0; i < n; ++i) {
        Vector2 prev = points[(i + n - 1) % n];
        Vector2 v = points[i];
        Vector2 next = points[(i + 1) % n];
        double ax = prev.x - v.x, ay = prev.y - v.y;
        double bx = next.x - v.x, by = next.y - v.y;
        double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        // A point lying on its neighbour has no edge direction, and normalising would divide by
        // zero.
        if (la < 1e-9 || lb < 1e-9) continue;
        ax /= la, ay /= la, bx /= lb, by /= lb;
        // Half the angle between the two edges; the clamp keeps rounding errors from pushing acos
        // out of its domain.
        double half = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0)) * 0.5;
        // A corner cannot be rounded further than half of its shorter edge allows.
        double radius = std::min(r, std::tan(half) * std::min(la, lb) * 0.5);
        if (radius <= 1e-9 || half < 1e-6) {
            cairo_line_to(cr, v.x, v.y);
            continue;
        }
        // The arc meets the edges at radius / tan(half) from the corner, and its centre lies
        // radius / sin(half) along the bisector. For a square corner with radius 10 that is 10 and
        // 14.14.
        double tangent = radius / std::tan(half);
        double bisx = ax + bx, bisy = ay + by;
        double bl = std::hypot(bisx, bisy);
        double cx = v.x + bisx / bl * radius / std::sin(half);
        double cy = v.y + bisy / bl * radius / std::sin(half);
        double t1x = v.x + ax * tangent, t1y = v.y + ay * tangent;
        double t2x = v.x + bx * tangent, t2y = v.y + by * tangent;
        double a1 = std::atan2(t1y - cy, t1x - cx);
        double a2 = std::atan2(t2y - cy, t2x - cx);
        // The sign of the cross product tells which way the outline bends. Inward corners, such as
        // a star's notches, need the arc drawn in the opposite direction, or it would loop the
        // long way round.
        double turn = (v.x - prev.x) * (next.y - v.y) - (v.y - prev.y) * (next.x - v.x);
        if (turn > 0) cairo_arc(cr, cx, cy, radius, a1, a2);
        else cairo_arc_negative(cr, cx, cy, radius, a1, a2);
    }
    cairo_close_path(cr);
}

// The apothem is the distance from centre to flat side, so an apothem of 0.70 gives corners at
// 0.808. The first corner lies at angle 0, which leaves flat sides at top and bottom.
void HexPath(cairo_t* cr, double cx, double cy, double apothem, double corner) {
    const double radius = apothem * 2.0 / std::numbers::sqrt3;
    std::vector<Vector2> points;
    points.reserve(6);
    for (int i = 0; i < 6; ++i) {
        double a = std::numbers::pi / 3.0 * i;
        points.emplace_back(static_cast<float>(cx + radius * std::cos(a)), static_cast<float>(cy + radius * std::sin(a)));
    }
    RoundedPolygonPath(cr, points, corner);
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side, where the ends become semicircles; beyond that
    // the corner arcs would overlap.
    r = std::min({r, w * 0.5, h * 0.5});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

void CirclePath(cairo_t* cr, double cx, double cy, double r) {
    // Without a new sub-path, cairo would draw a line from the current point to the start of the
    // arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    CirclePath(cr, 0, 0, 1);
    // Restoring brings back the matrix but keeps the path, so a later stroke has an even width.
    // Both radii must be non-zero, because cairo rejects a scale of 0.
    cairo_restore(cr);
}

void FourPointStarPath(cairo_t* cr, double cx, double cy, double r, double waist, double corner) {
    std::vector<Vector2> star;
    star.reserve(8);
    for (int i = 0; i < 8; ++i) {
        // Starts at the top, as y grows downward. Even points are the tips at r, odd ones the
        // notches at r * waist.
        double a = std::numbers::pi / 4.0 * i - std::numbers::pi / 2.0;
        double len = i % 2 == 0 ? r : r * waist;
        star.emplace_back(static_cast<float>(cx + std::cos(a) * len), static_cast<float>(cy + std::sin(a) * len));
    }
    RoundedPolygonPath(cr, star, corner);
}

// Resolved once, with initialisation that C++ makes thread-safe, and kept for the whole run.
// Callers borrow the face and must not destroy it.
cairo_font_face_t* NumberFont() {
    static cairo_font_face_t* const face = ResolveNumberFont();
    return face;
}

// Describes what the digits' shapes depend on: the cairo version, the face really loaded and its
// measured ink. When the face is not a FreeType one, only the version and the ink remain.
std::string NumberFontIdentity() {
    std::string identity = "cairo " + std::string(cairo_version_string());
    cairo_matrix_t identityMatrix;
    cairo_matrix_init_identity(&identityMatrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(NumberFont(), &identityMatrix, &identityMatrix, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS &&
        cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
        if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
            identity += std::string(", ") + (ft->family_name != nullptr ? ft->family_name : "?") + " " +
                        (ft->style_name != nullptr ? ft->style_name : "?") + ", " + std::to_string(ft->num_glyphs) +
                        " glyphs, " + std::to_string(ft->units_per_EM) + " units";
            cairo_ft_scaled_font_unlock_face(scaled);
        }
    }
    cairo_scaled_font_destroy(scaled);
    char ink[32];
    std::snprintf(ink, sizeof ink, ", ink %.9g", DigitFontSize(1.0));
    return identity + ink;
}

// Turns a wanted digit height into a font size. With hinting off, ink grows in proportion to size,
// so one probe at size 100 serves every call; at a ratio of 0.72, an ink height of 36 needs size
// 50.
double DigitFontSize(double inkHeight) {
    static const double inkPerSize = [] {
        constexpr double kProbe = 100.0;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(surface);
        UseNumberFont(cr, kProbe);
        cairo_text_extents_t ext;
        // Measuring all ten digits together takes the highest and lowest ink among them, so every
        // number gets the same size whatever its digits.
        cairo_text_extents(cr, "0123456789", &ext);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return ext.height > 0 ? ext.height / kProbe : 0.72;
    }();
    return inkHeight / inkPerSize;
}

void CenteredTextPath(cairo_t* cr, const std::string& text, double cx, double cy, double fontSize) {
    UseNumberFont(cr, fontSize);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Centres the ink rather than the advance box. The y bearing is negative above the baseline:
    // with bearing -36, height 36 and cy 50, the baseline goes to 50 + 36 - 18 = 68.
    cairo_move_to(cr, cx - ext.x_bearing - ext.width * 0.5, cy - ext.y_bearing - ext.height * 0.5);
    cairo_text_path(cr, text.c_str());
}

void PaintTwinkle(cairo_t* cr, double x, double y, double size, const SkinPalette& skin) {
    // The larger, slightly translucent star goes down first, so that it shows only as a rim around
    // the bright one.
    FourPointStarPath(cr, x, y, size * 1.25, 0.26, size * 0.06);
    SetColor(cr, skin.coinMid, 0.85f);
    cairo_fill(cr);
    FourPointStarPath(cr, x, y, size, 0.22, size * 0.05);
    SetColor(cr, Lighten(skin.coinLight, 0.6f));
    cairo_fill(cr);
}

}  // namespace content::art
