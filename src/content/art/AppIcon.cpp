#include "content/art/AppIcon.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "content/art/ArtPaint.h"
#include "content/art/SkinPalette.h"

namespace content {

namespace {

constexpr int kIconSkin = 0;  // the day skin: the one a new player first sees
// Three connected equal tiles merge: the number the whole game turns on.
constexpr int kIconNumber = 3;
// Below this a digit is only a few pixels tall and turns to mush.
constexpr int kSmallestWithNumber = 32;
// The tile's apothem as a share of the icon's side: its corners then come close to the sides,
// with room for their antialiased edge.
constexpr double kApothemShare = 0.42;

// cairo keeps premultiplied native-endian words; a PNG wants straight RGBA bytes.
void CopyUnpremultiplied(cairo_surface_t* surface, engine::Image& out) {
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, data + static_cast<std::size_t>(y) * stride + x * 4, 4);
            const std::uint32_t a = word >> 24;
            auto straight = [a](std::uint32_t v) {
                return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (v * 255 + a / 2) / a));
            };
            std::uint8_t* px = out.rgba.data() + (static_cast<std::size_t>(y) * out.width + x) * 4;
            px[0] = straight((word >> 16) & 0xFF);
            px[1] = straight((word >> 8) & 0xFF);
            px[2] = straight(word & 0xFF);
            px[3] = static_cast<std::uint8_t>(a);
        }
    }
}

// The tile of the board drawn for a handful of pixels: the same base, face and rim light, but
// each edge moved onto a pixel boundary, where PaintTile's proportions would smear the thin
// bottom edge and the rim across a pixel and the tile would look out of focus.
void PaintSmallTile(cairo_t* cr, double centre, double apothem, engine::Color color) {
    const double corner = apothem * 0.2;
    art::HexPath(cr, centre, centre, apothem, corner);
    art::SetColor(cr, art::Shade(color, 0.32f));
    cairo_fill(cr);
    // The face shares the base's top edge and leaves whole pixels of base showing below it.
    const double edge = std::max(1.0, std::round(apothem * 0.17));
    const double fa = apothem - edge * 0.5;
    const double fcy = centre - edge * 0.5;
    art::HexPath(cr, centre, fcy, fa, corner);
    art::FillLinear(cr, 0, fcy - fa, 0, fcy + fa,
                    {{0.0, art::Lighten(color, 0.2f)}, {0.45, color}, {1.0, art::Shade(color, 0.07f)}});
    // Light along the top flat: one whole pixel row, softly.
    const double top = fcy - fa;
    art::HexPath(cr, centre, fcy, fa, corner);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, top, centre * 2.0, 1.0);
    art::SetColor(cr, engine::Color::white(), 0.45f);
    cairo_fill(cr);
    cairo_reset_clip(cr);
}

}  // namespace

engine::Image PaintAppIcon(int size) {
    engine::Image image;
    if (size < 1 || size > kAppIconMaxSize) return image;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return image;
    }
    cairo_t* cr = cairo_create(surface);
    const SkinPalette& skin = Skin(kIconSkin);
    // A whole number of pixels from the centre of an even-sized icon puts the flat top and
    // bottom of the tile on pixel boundaries, so those edges stay crisp at the smallest sizes.
    const double apothem = std::max(1.0, std::round(size * kApothemShare));
    const double centre = size * 0.5;
    const engine::Color color = skin.TileColor(kIconNumber);
    if (size >= kSmallestWithNumber) {
        art::PaintTile(cr, centre, centre, apothem, color, std::to_string(kIconNumber), skin.NumberColor(kIconNumber));
    } else {
        PaintSmallTile(cr, centre, apothem, color);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    image.width = size;
    image.height = size;
    CopyUnpremultiplied(surface, image);
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace content
