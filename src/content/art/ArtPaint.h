// Shared brushes for the art builder: colour mixing, rounded shapes and the number font.
// Internal to content/art; only the sprite painters include it.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "content/art/SkinPalette.h"
#include "engine/Math.h"

namespace content::art {

// What a sprite painter draws on: a surface that is exactly the sprite's cell of the sheet,
// scaled so that one unit is one natural unit (a world unit or a reference pixel), with (0,0)
// at the top left of a width x height box.
struct Canvas {
    cairo_t* cr = nullptr;
    double width = 0.0;
    double height = 0.0;
    double pixelsPerUnit = 1.0;

    double Px(double pixels) const { return pixels / pixelsPerUnit; }  // a length in device pixels
};

struct SpriteRecipe {
    std::string name;
    double width = 0.0;  // natural size
    double height = 0.0;
    bool ui = false;
    std::function<void(const Canvas&)> paint;
};

// --- colour (Mix is the palette's, in SkinPalette.h) -------------------------------------
engine::Color Lighten(engine::Color c, float t);
// Darkens toward a deep violet rather than black, which keeps shaded edges lively.
engine::Color Shade(engine::Color c, float t);
void SetColor(cairo_t* cr, engine::Color c);
void SetColor(cairo_t* cr, engine::Color c, float alpha);

// Gradients. cairo's own gradients cost several times a flat fill per pixel, and the sheet is
// rebuilt whenever the window size or skin changes, so these compute the ramp into a
// device-aligned image (one table look-up per pixel) and composite it untransformed.
// Both fill and consume the current path; positions are in user space.
struct GradientStop {
    double offset;
    engine::Color color;
};
void FillRadial(cairo_t* cr, double cx, double cy, double radius, const std::vector<GradientStop>& stops);
void FillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const std::vector<GradientStop>& stops);

// Paints what `draw` paints on a canvas of 1/`coarseness` of this one's resolution, scaled
// back up smoothly: every edge comes out softened over about `coarseness` device pixels, like
// light, and the painting costs a fraction as much. For art that is soft all over.
void PaintSoftened(const Canvas& c, double coarseness, const std::function<void(const Canvas&)>& draw);

// --- shapes -------------------------------------------------------------------------------
// Flat-topped hexagon (flats at top and bottom) with rounded corners. `apothem` is half the
// height across the flats; `corner` the rounding radius.
void HexPath(cairo_t* cr, double cx, double cy, double apothem, double corner);
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
// A closed polygon through `points` whose corners are rounded by `r`.
void RoundedPolygonPath(cairo_t* cr, const std::vector<engine::Vector2>& points, double r);
void CirclePath(cairo_t* cr, double cx, double cy, double r);
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
// A twinkle: four points on the axes, `waist` (0..1) of the way out between them.
void FourPointStarPath(cairo_t* cr, double cx, double cy, double r, double waist, double corner);

// --- text ---------------------------------------------------------------------------------
// The rounded bold face used for numbers and the logo: Comfortaa Bold when fontconfig has it,
// otherwise DejaVu Sans Bold. Owned by the painter; never destroy it.
cairo_font_face_t* NumberFont();
// What a sheet's pixels owe to the machine rather than to our code: cairo's version and the
// number font really found (its family, style and shape), in one line.
std::string NumberFontIdentity();
// The font size at which a digit's ink is `inkHeight` tall.
double DigitFontSize(double inkHeight);
// Sets the path of `text` in the number font with its ink box centred on (cx, cy).
void CenteredTextPath(cairo_t* cr, const std::string& text, double cx, double cy, double fontSize);

// --- pieces shared between painters ------------------------------------------------------
// A raised tile: darker base showing as a bottom edge, a gradient face, a soft highlight and an
// optional centred label. Used by the board tiles and the logo's letter tiles.
void PaintTile(cairo_t* cr, double cx, double cy, double apothem, engine::Color color, const std::string& label,
               engine::Color labelColor);
void PaintCoin(cairo_t* cr, double cx, double cy, double radius, const SkinPalette& skin, double pixel);
// A twinkle in pale gold, so it shows on a white panel as well as on a dark one.
void PaintTwinkle(cairo_t* cr, double x, double y, double size, const SkinPalette& skin);

// --- the sprite lists ---------------------------------------------------------------------
void AddBoardSprites(const SkinPalette& skin, std::vector<SpriteRecipe>& out);
void AddUiSprites(const SkinPalette& skin, std::vector<SpriteRecipe>& out);
void AddEffectSprites(const SkinPalette& skin, std::vector<SpriteRecipe>& out);
void AddRewardSprites(const SkinPalette& skin, std::vector<SpriteRecipe>& out);
void AddTutorialSprites(const SkinPalette& skin, std::vector<SpriteRecipe>& out);

}  // namespace content::art
