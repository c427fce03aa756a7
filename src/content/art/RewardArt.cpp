// The surprise box's pictures: the gift in the header, the box opened with and without the prize
// card in it, and the card itself. The box wears the colour of every offer paid by a video, tied
// with the coins' gold. Measured in reference pixels of the 1080x1920 layout.
#include <array>
#include <cmath>

#include "content/art/ArtAtlas.h"
#include "content/art/ArtPaint.h"

namespace content::art {

using engine::Color;

namespace {

// A gold band, lit from the left.
void GoldBand(cairo_t* cr, double x, double y, double w, double h, const SkinPalette& skin) {
    cairo_rectangle(cr, x, y, w, h);
    FillLinear(cr, x, 0, x + w, 0,
               {{0.0, skin.coinLight}, {0.45, skin.coinMid}, {1.0, Mix(skin.coinMid, skin.coinDark, 0.6f)}});
}

// The box's front: a raised face in the video colour with a band down its middle.
void BoxBody(cairo_t* cr, double x, double y, double w, double h, double band, const SkinPalette& skin) {
    const Color body = skin.revive;
    RoundedRectPath(cr, x, y + h * 0.06, w, h, w * 0.08);
    SetColor(cr, Shade(body, 0.35f));
    cairo_fill(cr);
    RoundedRectPath(cr, x, y, w, h, w * 0.08);
    FillLinear(cr, 0, y, 0, y + h, {{0.0, Lighten(body, 0.12f)}, {0.6, body}, {1.0, Shade(body, 0.15f)}});
    GoldBand(cr, x + (w - band) * 0.5, y, band, h, skin);
    RoundedRectPath(cr, x + w * 0.07, y + h * 0.08, w * 0.22, h * 0.5, w * 0.05);
    SetColor(cr, Color::white(), 0.16f);
    cairo_fill(cr);
}

// The lid, centred on (0, 0) in the current transform: wider than the box, a band over it and the
// bow on top.
void BoxLid(cairo_t* cr, double w, double h, double band, const SkinPalette& skin) {
    const Color body = Lighten(skin.revive, 0.08f);
    // The bow: two loops and a knot, behind the lid's top edge.
    for (double side : {-1.0, 1.0}) {
        cairo_save(cr);
        cairo_translate(cr, side * band * 1.05, -h * 0.5 - band * 0.7);
        cairo_rotate(cr, side * 0.5);
        EllipsePath(cr, 0, 0, band * 1.25, band * 0.72);
        cairo_restore(cr);
        SetColor(cr, skin.coinMid);
        cairo_fill_preserve(cr);
        SetColor(cr, skin.coinDark);
        cairo_set_line_width(cr, band * 0.16);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, side * band * 1.05, -h * 0.5 - band * 0.7);
        cairo_rotate(cr, side * 0.5);
        EllipsePath(cr, side * band * 0.1, 0, band * 0.55, band * 0.26);
        cairo_restore(cr);
        SetColor(cr, Shade(skin.coinDark, 0.3f), 0.8f);
        cairo_fill(cr);
    }
    RoundedRectPath(cr, -w * 0.5, -h * 0.5 + h * 0.12, w, h, h * 0.3);
    SetColor(cr, Shade(body, 0.4f));
    cairo_fill(cr);
    RoundedRectPath(cr, -w * 0.5, -h * 0.5, w, h, h * 0.3);
    FillLinear(cr, 0, -h * 0.5, 0, h * 0.5, {{0.0, Lighten(body, 0.2f)}, {1.0, Shade(body, 0.08f)}});
    GoldBand(cr, -band * 0.5, -h * 0.5, band, h, skin);
    CirclePath(cr, 0, -h * 0.5 - band * 0.45, band * 0.55);
    FillLinear(cr, -band * 0.5, 0, band * 0.5, 0, {{0.0, skin.coinLight}, {1.0, skin.coinDark}});
}

// 140 x 140: the gift in the header, closed.
void PaintGiftBox(const Canvas& c, const SkinPalette& skin) {
    cairo_t* cr = c.cr;
    EllipsePath(cr, 70, 131, 50, 6);
    SetColor(cr, skin.shadow);
    cairo_fill(cr);
    BoxBody(cr, 24, 64, 92, 62, 18, skin);
    cairo_save(cr);
    cairo_translate(cr, 70, 56);
    BoxLid(cr, 112, 26, 18, skin);
    cairo_restore(cr);
}

// 140 x 140: the same gift in two greys of the skin, under the lit one while the box fills. It
// must still be found on the background (3 : 1 at least), yet not be taken for a full box: a
// faint copy of the lit one is too faint on the night skin's navy, and too pale on the day's cream.
void PaintEmptyGiftBox(const Canvas& c, const SkinPalette& skin) {
    SkinPalette grey = skin;
    grey.revive = Mix(skin.background, skin.gameplayText, 0.6f);
    grey.coinLight = grey.coinMid = grey.coinDark = Mix(skin.background, skin.gameplayText, 0.8f);
    PaintGiftBox(c, grey);
}

// The prize card's face: a panel-coloured card in a gold frame.
void CardPath(cairo_t* cr, double x, double y, double w, double h) { RoundedRectPath(cr, x, y, w, h, w * 0.12); }

void PaintCardFace(cairo_t* cr, double x, double y, double w, double h, const SkinPalette& skin) {
    CardPath(cr, x, y + h * 0.025, w, h);
    SetColor(cr, Shade(skin.coinDark, 0.3f));
    cairo_fill(cr);
    CardPath(cr, x, y, w, h);
    FillLinear(cr, x, y, x + w, y + h, {{0.0, skin.coinLight}, {0.5, skin.coinMid}, {1.0, skin.coinDark}});
    const double inset = w * 0.07;
    CardPath(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset);
    FillLinear(cr, 0, y, 0, y + h, {{0.0, Lighten(skin.panel, 0.1f)}, {1.0, skin.PrizeCardFace()}});
}

// 200 x 260: the card on its own, as it flies.
void PaintPrizeCard(const Canvas& c, const SkinPalette& skin) { PaintCardFace(c.cr, 6, 4, 188, 246, skin); }

// 300 x 300: the box with its lid off, light pouring out, and the card standing in it when
// `withCard`. The card stands where the card on its own rests over this picture.
void PaintBoxOpen(const Canvas& c, const SkinPalette& skin, bool withCard) {
    cairo_t* cr = c.cr;
    // Rays fanning up out of the box.
    for (int i = 0; i < 9; ++i) {
        const double a = -M_PI * 0.5 + (i - 4) * 0.27;
        const double spread = 0.07;
        cairo_move_to(cr, 150, 168);
        cairo_line_to(cr, 150 + std::cos(a - spread) * 170, 168 + std::sin(a - spread) * 170);
        cairo_line_to(cr, 150 + std::cos(a + spread) * 170, 168 + std::sin(a + spread) * 170);
        cairo_close_path(cr);
    }
    Color glow = Lighten(skin.coinLight, 0.5f);
    glow.a = 0.75f;
    Color fade = skin.coinLight;
    fade.a = 0.0f;
    FillRadial(cr, 150, 168, 170, {{0.0, glow}, {1.0, fade}});
    EllipsePath(cr, 150, 286, 110, 10);
    SetColor(cr, skin.shadow);
    cairo_fill(cr);
    // The inside, seen over the front's top edge.
    RoundedRectPath(cr, 66, 150, 168, 26, 8);
    SetColor(cr, Shade(skin.revive, 0.55f));
    cairo_fill(cr);
    if (withCard) PaintCardFace(cr, 82, 4, 136, 178, skin);
    BoxBody(cr, 62, 166, 176, 112, 30, skin);
    // The lid, thrown off to the left.
    cairo_save(cr);
    cairo_translate(cr, 62, 108);
    cairo_rotate(cr, -0.55);
    BoxLid(cr, 150, 34, 26, skin);
    cairo_restore(cr);
    for (auto [x, y, size] : {std::array{262.0, 86.0, 16.0}, {40.0, 210.0, 12.0}, {236.0, 24.0, 10.0}}) {
        PaintTwinkle(cr, x, y, size, skin);
    }
}

}  // namespace

void AddRewardSprites(const SkinPalette& skin, std::vector<SpriteRecipe>& out) {
    const SkinPalette* s = &skin;
    out.push_back(
        {"ui_gift_box", art_size::kGiftBox, art_size::kGiftBox, true, [s](const Canvas& c) { PaintGiftBox(c, *s); }});
    out.push_back({"ui_gift_box_empty", art_size::kGiftBox, art_size::kGiftBox, true,
                   [s](const Canvas& c) { PaintEmptyGiftBox(c, *s); }});
    out.push_back({"ui_prize_card", art_size::kPrizeCardWidth, art_size::kPrizeCardHeight, true,
                   [s](const Canvas& c) { PaintPrizeCard(c, *s); }});
    out.push_back({"ui_box_open", art_size::kPrize, art_size::kPrize, true,
                   [s](const Canvas& c) { PaintBoxOpen(c, *s, false); }});
    out.push_back({"ui_box_open_card", art_size::kPrize, art_size::kPrize, true,
                   [s](const Canvas& c) { PaintBoxOpen(c, *s, true); }});
}

}  // namespace content::art
