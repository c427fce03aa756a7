// Text for the SDL backend: finds the game's rounded font once, opens it per pixel size and
// keeps rendered lines as pixels for as long as they keep being drawn.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/DrawList.h"
#include "engine/sdl/Raster.h"
#include "engine/sdl/SpriteResampler.h"

namespace engine::sdl {

// Where the faces live on this machine; empty when nothing usable was found.
struct FontFiles {
    std::string bold;
    std::string regular;
};

// Asks fontconfig first and the well-known Debian paths second. The answer does not change
// while the game runs, so it is looked up once per process.
const FontFiles& FindFontFiles();

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool HasFont() const { return !boldBytes_.empty(); }

    // A line of text as it lands on the raster, in output pixels: its picture with the top
    // left at (x, y), stretched to width x height while the text is scaled.
    struct PlacedLine {
        const PixelImage* image = nullptr;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        // The same line thickened by the outline, drawn under it; null when there is none.
        const PixelImage* outline = nullptr;
        int outlineX = 0;
        int outlineY = 0;
        int outlineWidth = 0;
        int outlineHeight = 0;
    };

    // Draws into `raster`, inside `clip`. `scale` is how many output pixels one surface pixel
    // covers, so text is rasterised at the size it is shown and stays crisp on a big window.
    void Draw(const DrawText& text, float scale, Raster& raster, const PixelRect& clip);
    // Every output pixel Draw would touch, outline included, at the size the text is really
    // drawn at (after any shrinking to fit); empty when it would draw nothing.
    PixelRect Bounds(const DrawText& text, float scale);

    // Where the lines of `text` land, as Draw draws them: a frame lays its texts out once and
    // draws each part of the screen from that. Valid until the next call; the pictures the
    // lines point at stay until EndFrame.
    const std::vector<PlacedLine>& Layout(const DrawText& text, float scale);
    static PixelRect BoundsOf(const PlacedLine* lines, std::size_t count);
    // The lines are copied, not stretched: drawing them touches nothing of the renderer's.
    static bool AtOwnSize(const PlacedLine* lines, std::size_t count);
    // Draws lines Layout gave for `text`. Lines at their own size may be drawn by several
    // threads at once, each into its own part of the raster; stretched ones only by the
    // renderer's own thread.
    void DrawPlaced(const PlacedLine* lines, std::size_t count, const DrawText& text, Raster& raster,
                    const PixelRect& clip);

    // Once per presented frame: forgets lines and fonts that nothing drew for a while.
    void EndFrame();

    std::size_t CachedLineCount() const { return lines_.size(); }
    std::size_t OpenFontCount() const { return fonts_.size(); }
    std::size_t CachedFitCount() const { return fits_.size(); }
    // The pixels of the lines kept and of the spare pictures.
    std::size_t LineBytes() const;

    // A line is kept about two seconds at the frame rate the game paces itself to: most lines
    // are numbers that count on and never come back.
    static constexpr std::uint64_t kUnusedFramesBeforeEviction = 120;
    // A font is kept ten minutes: the same sizes come back (a combo, a popup's labels), and a
    // font's first glyphs, an outlined one's above all, cost a good part of a frame to make
    // again. What bounds them is their number.
    static constexpr std::uint64_t kUnusedFramesBeforeClosing = 36000;
    static constexpr std::size_t kMaxOpenFonts = 24;
    // A hard ceiling in case something draws hundreds of different strings at once.
    static constexpr std::size_t kMaxCachedLines = 1024;
    // And on their pixels, the spare pictures included: 2M pixels, half a 1440 x 3120 screen of
    // text, more than any screen shows at once. Past it the longest unused lines go first;
    // without it a burst of big lines (a game-over screen counting up) held 20 MB.
    static constexpr std::size_t kMaxLineBytes = std::size_t{8} << 20;
    static constexpr std::size_t kMaxSpareBytes = std::size_t{2} << 20;
    static constexpr int kMaxPixelSize = 512;
    static constexpr int kMaxOutlinePx = 64;
    static constexpr int kMaxLineSide = 8192;

private:
    struct Line {
        PixelImage image;  // empty for text SDL_ttf could not render
        std::uint64_t lastUsed = 0;
    };
    struct Font {
        TTF_Font* font = nullptr;
        int height = 0;
        int lineSkip = 0;
        std::uint64_t lastUsed = 0;
    };
    // The size a shrink-to-fit text settled on, so it is measured once, not every frame.
    struct Fit {
        int pixelSize = 0;
        std::uint64_t lastUsed = 0;
    };

    // The layout of the text at its own size, as if nothing scaled it.
    void LayoutUnscaled(const DrawText& text, float scale);
    // `image` at (x, y) as `width` x `height`, stretched when that is not its own size.
    void DrawLine(const PixelImage& image, int x, int y, int width, int height, Raster& raster, const PixelRect& clip,
                  Tint tint);
    // An outlined font is a font object of its own: the outline is a setting of the whole
    // TTF_Font, and plain text at the same size must not pick it up.
    Font* GetFont(int pixelSize, bool bold, int outlinePx = 0);
    // `inside`, for an outlined line, is the plain line drawn over it.
    Line* GetLine(const std::string& text, int pixelSize, bool bold, int outlinePx, TTF_Font* font,
                  const PixelImage* inside = nullptr);
    static void FillOutline(PixelImage& outline, const PixelImage& glyphs, int outlinePx);
    // The largest size up to `pixelSize` at which every line of `scratchLines_`, outline
    // included, is at most `boxPx` wide; at least 1.
    int FitPixelSize(const DrawText& text, int pixelSize, int outlinePx, int boxPx);
    // The width of the widest of `scratchLines_` at that size; -1 when the font will not open.
    int WidestLine(int pixelSize, bool bold);
    // Lines and fits last used before frame `olderThan`.
    void Evict(std::uint64_t olderThan);
    // The pixels of forgotten lines are used again for new ones: a new line in fresh memory
    // takes a page fault per 4 KB, which here costs about as much as setting the line.
    void KeepSpare(std::vector<std::uint32_t>&& pixels);
    std::vector<std::uint32_t> TakeSpare(std::size_t size);
    static constexpr std::size_t kSparePictures = 8;
    // Smaller lines fault in a page or two at most; they are not worth keeping.
    static constexpr std::size_t kSpareMinPixels = 4096;
    // Fonts last used before frame `olderThan`, then the ones used longest ago while there are
    // too many; never one used this frame.
    void CloseFonts(std::uint64_t olderThan);

    // The font files are read once; every size is opened from these bytes, which must
    // outlive the fonts.
    std::vector<unsigned char> boldBytes_;
    std::vector<unsigned char> regularBytes_;
    // By pixel size, bold face, outline pixels.
    std::map<std::tuple<int, bool, int>, Font> fonts_;
    // White lines, tinted at draw time: the glyph colour is flat
    // and only coverage varies, so this gives the same pixels as rendering in colour while a
    // fading or colour-tweened label stays one picture.
    std::unordered_map<std::string, Line> lines_;
    std::unordered_map<std::string, Fit> fits_;
    std::vector<std::vector<std::uint32_t>> spare_;
    std::vector<std::string> scratchLines_;
    std::vector<PlacedLine> placed_;
    SpriteSampler stretch_;
    std::vector<std::uint32_t> row_;
    std::uint64_t frame_ = 1;
    bool linesAdded_ = false;  // since the last EndFrame
    bool warned_ = false;
    bool ttfStarted_ = false;
};

}  // namespace engine::sdl
