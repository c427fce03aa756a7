// The tutorial's hand: a white hand pointing up with its index finger, in a dark outline so
// that it reads over the light board and the dark one alike. Measured in reference pixels of the
// 1080x1920 layout; the fingertip is at (62, 8).
#include <array>
#include <functional>
#include <vector>

#include "content/art/ArtAtlas.h"
#include "content/art/ArtPaint.h"

namespace content::art {

using engine::Color;

namespace {

// The hand's parts, each a closed path; drawn as one shape.
void HandParts(cairo_t* cr, const std::function<void()>& each) {
    RoundedRectPath(cr, 48, 8, 30, 104, 15);  // the index finger
    each();
    RoundedRectPath(cr, 42, 78, 98, 98, 32);  // the fist
    each();
    for (auto [x, y, r] : {std::array{94.0, 90.0, 16.0}, {116.0, 98.0, 15.0}, {133.0, 110.0, 12.0}}) {
        CirclePath(cr, x, y, r);  // the knuckles of the folded fingers
        each();
    }
    EllipsePath(cr, 46, 132, 18, 30);  // the thumb along the side
    each();
    RoundedRectPath(cr, 66, 166, 64, 28, 8);  // the cuff
    each();
}

void PaintHand(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    const Color ink = Shade(skin.panelText, 0.1f);
    cairo_save(cr);
    cairo_translate(cr, 4, 6);
    HandParts(cr, [cr] {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
        cairo_fill(cr);
    });
    cairo_restore(cr);
    cairo_set_line_width(cr, 9);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    HandParts(cr, [cr, ink] {
        SetColor(cr, ink);
        cairo_stroke(cr);
    });
    HandParts(cr, [cr] {
        SetColor(cr, Color::white());
        cairo_fill(cr);
    });
    // The creases between the folded fingers and the nail.
    SetColor(cr, ink, 0.55f);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (auto [x0, y0, x1, y1] : {std::array{80.0, 100.0, 86.0, 122.0}, {104.0, 106.0, 110.0, 126.0},
                                  {124.0, 116.0, 128.0, 132.0}}) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_stroke(cr);
    }
    RoundedRectPath(cr, 55, 14, 16, 16, 7);
    SetColor(cr, skin.pill, 0.9f);
    cairo_fill(cr);
    SetColor(cr, skin.coinDark, 0.6f);
    RoundedRectPath(cr, 84, 170, 28, 20, 4);
    cairo_fill(cr);
}

}  // namespace

void AddTutorialSprites(const SkinPalette& skin, std::vector<SpriteRecipe>& out) {
    const SkinPalette* s = &skin;
    out.push_back({"ui_hand", art_size::kHandWidth, art_size::kHandHeight, true,
                   [s](const Canvas& c) { PaintHand(c, *s); }});
}

}  // namespace content::art
