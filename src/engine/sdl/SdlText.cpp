/*
 * Finds a bold and a regular face, renders lines of text with SDL_ttf into coverage pictures, and
 * places and tints those on a Raster. Bounds and Draw both go through Layout, which splits the
 * text, settles a pixel size, takes fonts and line pictures from caches and leaves the placements
 * in placed_; DrawPlaced then paints from such placements. Cache entries carry the number of the
 * frame that last used them, and EndFrame drops old ones and advances that number, so it belongs
 * after a frame's drawing. Placements point into the line cache and are usable only until their
 * lines are evicted.
 */
#include "engine/sdl/SdlText.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>
#include <strings.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::sdl {
namespace {

// One font to ask fontconfig for. The tables of these are in order of preference, as FindFace
// returns the first that matches.
struct Candidate {
    const char* pattern;  // fontconfig name syntax
    const char* family;   // what the match must really be, or fontconfig's fallback wins
};

constexpr Candidate kBoldCandidates[] = {
    {"Comfortaa:bold", "Comfortaa"},
    {"Quicksand:bold", "Quicksand"},
    {"DejaVu Sans:bold", "DejaVu Sans"},
};
constexpr Candidate kRegularCandidates[] = {
    {"Comfortaa:regular", "Comfortaa"},
    {"Quicksand:regular", "Quicksand"},
    {"DejaVu Sans:book", "DejaVu Sans"},
};
// Tried only when fontconfig gave no candidate or could not load its configuration.
constexpr const char* kBoldPaths[] = {
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
constexpr const char* kRegularPaths[] = {
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

bool FileReadable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

// FcFontMatch always answers with something, so a match only counts when its family is
// the one asked for; otherwise "Quicksand" would quietly become whatever the system likes.
std::string MatchFamily(FcConfig* config, const Candidate& candidate) {
    std::string result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(candidate.pattern));
    if (pattern == nullptr) return result;
    // Both substitutions have to run on the pattern before FcFontMatch: they apply the
    // configuration's rules and fill in the defaults that matching relies on.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &status);
    if (match != nullptr && status == FcResultMatch) {
        bool familyMatches = false;
        FcChar8* family = nullptr;
        // A font can carry several family names, for instance one per language, so the names are
        // walked until one matches or the index runs out.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
            if (strcasecmp(reinterpret_cast<const char*>(family), candidate.family) == 0) {
                familyMatches = true;
                break;
            }
        }
        FcChar8* file = nullptr;
        if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // The string belongs to `match`, so the path is copied before the pattern is destroyed
            // below. A file that cannot be opened leaves the result empty, and FindFace moves on
            // to the next candidate.
            std::string path(reinterpret_cast<const char*>(file));
            if (FileReadable(path)) result = path;
        }
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return result;
}

// Goes through all the fontconfig candidates before any fixed path, so a lower-ranked family known
// to fontconfig still beats the first path. An empty string means that nothing readable was found.
template <std::size_t N, std::size_t M>
std::string FindFace(FcConfig* config, const Candidate (&candidates)[N], const char* const (&paths)[M]) {
    if (config != nullptr) {
        for (const Candidate& candidate : candidates) {
            std::string path = MatchFamily(config, candidate);
            if (!path.empty()) return path;
        }
    }
    for (const char* path : paths) {
        if (FileReadable(path)) return path;
    }
    return {};
}

FontFiles LookUpFontFiles() {
    FontFiles files;
    // A private configuration, destroyed again, so the game leaves fontconfig's global
    // state alone.
    FcConfig* config = FcInitLoadConfigAndFonts();
    files.bold = FindFace(config, kBoldCandidates, kBoldPaths);
    files.regular = FindFace(config, kRegularCandidates, kRegularPaths);
    if (config != nullptr) FcConfigDestroy(config);
    // A missing face borrows the other one, so afterwards either both paths are set or both are
    // empty. The constructor recognises the borrowed case by the equal paths.
    if (files.regular.empty()) files.regular = files.bold;
    if (files.bold.empty()) files.bold = files.regular;
    return files;
}

// Gives an empty vector for an empty path or a file that does not open; the rest of the class
// takes empty bytes to mean that the face is not there.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (path.empty()) return bytes;
    std::ifstream in(path, std::ios::binary);
    if (!in) return bytes;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
}

// Maps a colour channel from 0..1 to 0..255, rounding to nearest and holding values outside the
// range to its ends: 0.5 becomes 128, while 0.001 becomes 0 and so counts as invisible in
// LayoutUnscaled.
Uint8 ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also catches NaN
    if (v >= 1.0f) return 255;
    return static_cast<Uint8>(std::lround(v * 255.0f));
}

// Yields at least one line, even for empty text, which is what lets LayoutUnscaled subtract one
// from the count. Empty lines are kept because they take up height: "A\r\nB\n" gives "A", "B" and
// "".
void SplitLines(const std::string& text, std::vector<std::string>& lines) {
    lines.clear();
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace

// The lookup runs once per process, on the first call; a font installed later is not noticed until
// the next start.
const FontFiles& FindFontFiles() {
    static const FontFiles files = LookUpFontFiles();
    return files;
}

// If SDL_ttf does not start, boldBytes_ stays empty, which makes LayoutUnscaled return before it
// touches any font. Setting warned_ here also keeps that later check from printing a second,
// misleading message.
TextRenderer::TextRenderer() {
    const FontFiles& files = FindFontFiles();
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "tazzle: text disabled, SDL_ttf did not start: %s\n", TTF_GetError());
        warned_ = true;
        return;
    }
    ttfStarted_ = true;
    boldBytes_ = ReadFile(files.bold);
    // When both faces are the same file the regular bytes stay empty, and GetFont then serves
    // regular text from the bold bytes instead of holding the file twice.
    regularBytes_ = files.regular == files.bold ? std::vector<unsigned char>{} : ReadFile(files.regular);
}

// The open fonts must be closed before TTF_Quit, and while the byte vectors they read from still
// exist; members are destroyed only after this body has run.
TextRenderer::~TextRenderer() {
    lines_.clear();
    fits_.clear();
    for (auto& [key, font] : fonts_) TTF_CloseFont(font.font);
    fonts_.clear();
    if (ttfStarted_) TTF_Quit();
}

// Returns the open font for a size, face and outline, opening it on first use, or nullptr on
// failure. The outline is part of the key because it is set once on the TTF_Font. LayoutUnscaled
// holds the returned pointer across a second call, so adding to fonts_ must not move existing
// entries.
TextRenderer::Font* TextRenderer::GetFont(int pixelSize, bool bold, int outlinePx) {
    const std::vector<unsigned char>& bytes = (!bold && !regularBytes_.empty()) ? regularBytes_ : boldBytes_;
    // The key records the face really used, not the one asked for, so with a single face bold and
    // regular text share one open font.
    bool usesBoldFace = &bytes == &boldBytes_;
    auto key = std::make_tuple(pixelSize, usesBoldFace, outlinePx);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    // The stream reads straight from `bytes` without copying, and SDL_ttf keeps reading it while
    // the font is open, so the byte vectors must not change after the constructor. The 1 passed to
    // TTF_OpenFontRW hands over the stream, which is therefore not freed here.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    TTF_Font* font = rw != nullptr ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (font == nullptr) {
        if (!warned_) {
            std::fprintf(stderr, "tazzle: could not open the font at %d px: %s\n", pixelSize, TTF_GetError());
            warned_ = true;
        }
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outlinePx > 0) TTF_SetFontOutline(font, outlinePx);
    Font entry;
    entry.font = font;
    entry.height = TTF_FontHeight(font);
    // Lines are never set closer than the font's height, even when the face reports a smaller
    // skip.
    entry.lineSkip = std::max(TTF_FontLineSkip(font), entry.height);
    entry.lastUsed = frame_;
    return &fonts_.emplace(key, entry).first->second;
}

// Returns the cached picture of one line, rendering it on a miss. The result is not null, but its
// image is empty if the line could not be made. `inside` is the plain picture of the same text,
// size and face, given only for outlined lines; it is not part of the key, so it is used only when
// the outline is first rendered.
TextRenderer::Line* TextRenderer::GetLine(const std::string& text, int pixelSize, bool bold, int outlinePx,
                                          TTF_Font* font, const PixelImage* inside) {
    // For "Hi" at 24 px, bold, with a 2 px outline the key is "24b2|Hi". The part before the first
    // bar holds no bar of its own, so text containing one cannot collide with another key.
    std::string key = std::to_string(pixelSize);
    key += bold ? 'b' : 'r';
    key += std::to_string(outlinePx);
    key += '|';
    key += text;
    auto it = lines_.find(key);
    if (it != lines_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    Line line;
    line.lastUsed = frame_;
    linesAdded_ = true;
    // A long line at a big size would ask for a surface of gigabytes; such a line is not
    // drawn at all. Measuring costs as much as rendering, so only a line that might be too
    // long is measured first: no glyph is four em wide, and each byte is at most one glyph.
    // An outline adds its width on either side of the whole line.
    const bool surelyFits = static_cast<std::int64_t>(text.size()) * pixelSize * 4 + 2 * outlinePx <= kMaxLineSide;
    int w = 0;
    int h = 0;
    if (!surelyFits && (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0 || w <= 0 || h <= 0 || w > kMaxLineSide ||
                        h > kMaxLineSide)) {
        return &lines_.emplace(std::move(key), std::move(line)).first->second;
    }
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* surface = rendered;
    if (rendered != nullptr && rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
        // The loops below read four-byte pixels with alpha on top, so other formats are converted.
        // If the conversion fails, `surface` is null and the line is cached empty.
        surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
    }
    if (surface != nullptr && surface->w > 0 && surface->h > 0 && surface->w <= kMaxLineSide &&
        surface->h <= kMaxLineSide && SDL_LockSurface(surface) == 0) {
        PixelImage& image = line.image;
        image.width = surface->w;
        image.height = surface->h;
        const std::size_t size = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h);
        // Reuses the memory of an evicted picture when one is large enough. It comes back cleared,
        // so the resize sets the size, and the loop below writes each pixel.
        image.pixels = TakeSpare(size);
        image.pixels.resize(size);
        image.rows.resize(static_cast<std::size_t>(surface->h));
        std::uint32_t* out = image.pixels.data();
        for (int y = 0; y < surface->h; ++y) {
            // The pitch is in bytes and may be larger than the width times four, so rows are found
            // by byte offset, while the output is packed without gaps.
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                     static_cast<std::ptrdiff_t>(y) * surface->pitch);
            // White glyphs: premultiplied, every channel is the coverage.
            int x = 0;
#if defined(__SSE2__)
            for (; x + 4 <= surface->w; x += 4) {
                // Moves alpha to the low byte, then doubles it up twice: 0x80 becomes 0x8080 and
                // then 0x80808080, the same result as the multiplication in the plain loop. That
                // loop finishes what is left: for a width of 10, pixels 8 and 9.
                const __m128i a = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), 24);
                const __m128i ab = _mm_or_si128(a, _mm_slli_epi32(a, 8));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(ab, _mm_slli_epi32(ab, 16)));
            }
#endif
            for (; x < surface->w; ++x) out[x] = (row[x] >> 24) * 0x01010101u;
            // Text is always drawn in a colour, so only where the row shows anything matters.
            image.rows[static_cast<std::size_t>(y)] = VisibleSpan(out, surface->w);
            out += surface->w;
        }
        SDL_UnlockSurface(surface);
    }
    if (surface != nullptr) SDL_FreeSurface(surface);
    if (inside != nullptr) FillOutline(line.image, *inside, outlinePx);
    // A line that failed stays cached as empty so it is not retried every frame.
    return &lines_.emplace(std::move(key), std::move(line)).first->second;
}

// SDL_ttf strokes both sides of each contour, so the outline of a thick stroke is a ring with
// a hole. Under opaque glyphs nothing shows of it, but under a fading label the hole would
// show as a band just inside every edge; the glyphs' own coverage fills it.
void TextRenderer::FillOutline(PixelImage& outline, const PixelImage& glyphs, int outlinePx) {
    if (outline.pixels.empty() || glyphs.pixels.empty()) return;
    // Rounding in SDL_ttf could make the outlined picture smaller than expected, so the area is
    // cut to what both pictures hold and nothing is written past the edge.
    const int rows = std::min(glyphs.height, outline.height - outlinePx);
    const int columns = std::min(glyphs.width, outline.width - outlinePx);
    for (int y = 0; y < rows; ++y) {
        std::uint32_t* out = outline.pixels.data() + static_cast<std::ptrdiff_t>(y + outlinePx) * outline.width;
        const std::uint32_t* in = glyphs.pixels.data() + static_cast<std::ptrdiff_t>(y) * glyphs.width;
        // Every channel of both is the coverage, so the larger pixel is the larger byte.
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= columns; x += 4) {
            auto* at = reinterpret_cast<__m128i*>(out + x + outlinePx);
            _mm_storeu_si128(at, _mm_max_epu8(_mm_loadu_si128(at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x))));
        }
#endif
        for (; x < columns; ++x) out[x + outlinePx] = std::max(out[x + outlinePx], in[x]);
        // The fill can make pixels visible outside the span worked out when the outline was
        // rendered, so the row's span is computed again.
        outline.rows[static_cast<std::size_t>(y + outlinePx)] = VisibleSpan(out, outline.width);
    }
}

// Measures the lines in scratchLines_, so SplitLines must have filled it for the same text.
// Returns -1 when the font does not open, which FitPixelSize treats as not fitting; text with only
// empty lines gives 0.
int TextRenderer::WidestLine(int pixelSize, bool bold) {
    Font* font = GetFont(pixelSize, bold);
    if (font == nullptr) return -1;
    int widest = 0;
    for (const std::string& line : scratchLines_) {
        int w = 0;
        int h = 0;
        // A line SDL_ttf cannot measure is not drawn either, so it takes no room.
        if (!line.empty() && TTF_SizeUTF8(font->font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    }
    return widest;
}

// Finds the largest size from 1 to pixelSize whose widest line, outline included, fits into boxPx,
// and remembers the answer. If nothing fits, for example because the outline alone fills the box,
// the answer is 1, which is not itself measured.
int TextRenderer::FitPixelSize(const DrawText& text, int pixelSize, int outlinePx, int boxPx) {
    std::string key = std::to_string(pixelSize);
    key += text.bold ? 'b' : 'r';
    key += std::to_string(outlinePx);
    key += '/';
    key += std::to_string(boxPx);
    key += '|';
    key += text.text;
    auto it = fits_.find(key);
    if (it != fits_.end()) {
        it->second.lastUsed = frame_;
        return it->second.pixelSize;
    }

    // The outlined line is exactly two outlines wider than the plain one, so plain widths
    // are measured and no outlined font is opened for sizes that are only tried.
    const std::int64_t room = static_cast<std::int64_t>(boxPx) - 2 * static_cast<std::int64_t>(outlinePx);
    auto fits = [&](int size) {
        const int widest = WidestLine(size, text.bold);
        return widest >= 0 && widest <= room;
    };
    int fitted = pixelSize;
    const int widest = WidestLine(pixelSize, text.bold);
    if (widest < 0 || widest > room) {
        // Widths grow almost in proportion to the size, so a guess from the widest line is
        // right or one off; hinting makes it only almost, hence the search around it.
        double guess = 1.0;
        // Example: 40 px text 300 wide, in a 200 px box with a 2 px outline, has 196 px of room,
        // so the guess is floor(40 * 196 / 300) = 26.
        if (widest > 0 && room > 0) {
            guess = std::floor(static_cast<double>(pixelSize) * static_cast<double>(room) / widest);
        }
        // The answer lies in [lo, hi): hi is known not to fit, and nothing goes below 1 px.
        int lo = 1;
        int hi = pixelSize;
        int probe = static_cast<int>(std::clamp(guess, 1.0, static_cast<double>(pixelSize)));
        bool first = true;
        while (hi - lo > 1) {
            // Keeping the probe strictly between the bounds makes each round narrow the interval,
            // so the loop ends.
            probe = std::clamp(probe, lo + 1, hi - 1);
            const bool ok = fits(probe);
            if (ok) {
                lo = probe;
            } else {
                hi = probe;
            }
            // After the guess its neighbour is tried: if 26 fits and 27 does not, two measurements
            // settle it. If the neighbour does not settle it, the rest is a plain bisection.
            probe = first ? (ok ? probe + 1 : probe - 1) : lo + (hi - lo) / 2;
            first = false;
        }
        fitted = lo;
    }
    fits_.emplace(std::move(key), Fit{fitted, frame_});
    return fitted;
}

// Returns placed_, which the next Layout, Bounds or Draw overwrites. Without shrinkToFit,
// text.scale affects neither the font size nor the line keys, so a label that grows or shrinks
// through it keeps using the same cached pictures.
const std::vector<TextRenderer::PlacedLine>& TextRenderer::Layout(const DrawText& text, float scale) {
    const float s = text.scale;
    if (s == 1.0f) {
        LayoutUnscaled(text, scale);
        return placed_;
    }
    placed_.clear();
    // Positions that are not finite, or a scale so small that the divided box becomes infinite,
    // get past this test but are turned away in LayoutUnscaled; placed_ is left empty there too.
    if (!(s > 0.0f) || !std::isfinite(s) || !std::isfinite(text.width) || !std::isfinite(text.height)) return placed_;
    // Set in the box as it is without the scale, about the same centre, then scaled whole.
    const float cx = text.x + text.width * 0.5f;
    const float cy = text.y + text.height * 0.5f;
    DrawText unscaled = text;
    unscaled.width = text.width / s;
    unscaled.height = text.height / s;
    unscaled.x = cx - unscaled.width * 0.5f;
    unscaled.y = cy - unscaled.height * 0.5f;
    LayoutUnscaled(unscaled, scale);
    const float ox = cx * scale;
    const float oy = cy * scale;
    // Scales a position about the centre in output pixels: with the centre at 400 and s = 0.5, a
    // line at 100 moves to 400 + (100 - 400) * 0.5 = 250. NaN or values beyond a billion become 0,
    // since converting them to int would be undefined.
    auto at = [s](float centre, int v) {
        const float out = std::round(centre + (static_cast<float>(v) - centre) * s);
        return out > -1e9f && out < 1e9f ? static_cast<int>(out) : 0;
    };
    auto size = [s](int v) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(v) * s))); };
    for (PlacedLine& line : placed_) {
        line.x = at(ox, line.x);
        line.y = at(oy, line.y);
        line.width = size(line.width);
        line.height = size(line.height);
        if (line.outline != nullptr) {
            line.outlineX = at(ox, line.outlineX);
            line.outlineY = at(oy, line.outlineY);
            line.outlineWidth = size(line.outlineWidth);
            line.outlineHeight = size(line.outlineHeight);
        }
    }
    return placed_;
}

// Fills placed_ with one entry for each line that has a picture, in output pixels, ignoring
// text.scale. Placed_ stays empty when there is no font, no text, nothing visible to draw or a
// number that cannot be used.
void TextRenderer::LayoutUnscaled(const DrawText& text, float scale) {
    placed_.clear();
    if (boldBytes_.empty()) {
        if (!warned_) {
            std::fprintf(stderr, "tazzle: no font found (tried Comfortaa, Quicksand, DejaVu Sans); text is not drawn\n");
            warned_ = true;
        }
        return;
    }
    if (text.text.empty() || !(text.sizePx > 0.0f) || !(scale > 0.0f) || !std::isfinite(scale) ||
        !std::isfinite(text.x) || !std::isfinite(text.y) || !std::isfinite(text.width) || !std::isfinite(text.height)) {
        return;
    }
    int outlinePx = 0;
    // An outline too transparent to show, or one that rounds to 0 px at this scale, is treated as
    // none, which saves a second font and a second set of pictures.
    if (text.outlinePx > 0.0f && ToByte(text.outlineColor.a) != 0) {
        // A NaN outline fails the test; an infinite one is held to the ceiling.
        float scaledOutline = std::min(text.outlinePx * scale, static_cast<float>(kMaxOutlinePx));
        outlinePx = static_cast<int>(std::lround(scaledOutline));
    }
    // Transparent glyphs are still laid out when there is an outline, because the rim alone can be
    // visible.
    if (ToByte(text.color.a) == 0 && outlinePx == 0) return;

    float scaled = std::min(text.sizePx * scale, static_cast<float>(kMaxPixelSize));
    int pixelSize = std::max(1, static_cast<int>(std::lround(scaled)));
    SplitLines(text.text, scratchLines_);
    if (text.shrinkToFit) {
        // Line widths are whole pixels, so a box fits them exactly when its floor does.
        const float box = std::floor(text.width * scale);
        const int boxPx = box > 0.0f ? static_cast<int>(std::min(box, 1e9f)) : 0;
        pixelSize = FitPixelSize(text, pixelSize, outlinePx, boxPx);
    }
    // The plain font is needed for outlined text as well: it gives the line metrics and the glyph
    // pictures that fill the outline.
    Font* font = GetFont(pixelSize, text.bold);
    if (font == nullptr) return;
    Font* outlineFont = outlinePx > 0 ? GetFont(pixelSize, text.bold, outlinePx) : nullptr;

    // Layout happens in surface pixels; lines land on whole output pixels so glyphs are
    // copied, not resampled.
    const float inv = 1.0f / scale;
    auto toOutput = [scale](float v) {
        float out = std::round(v * scale);
        return out > -1e9f && out < 1e9f ? static_cast<int>(out) : 0;
    };

    float lineSkip = static_cast<float>(font->lineSkip) * inv;
    float blockHeight =
        static_cast<float>(scratchLines_.size() - 1) * lineSkip + static_cast<float>(font->height) * inv;
    // Centres the whole block vertically. Two lines with a skip of 30 and a height of 28 make a
    // block of 58; in a box at y = 10 that is 100 high, the top falls at 10 + 21 = 31 and the
    // second line at 61.
    float top = text.y + (text.height - blockHeight) * 0.5f;

    for (std::size_t i = 0; i < scratchLines_.size(); ++i) {
        // A skipped line still counts through `i`, so a blank line leaves its gap.
        if (scratchLines_[i].empty()) continue;
        Line* line = GetLine(scratchLines_[i], pixelSize, text.bold, 0, font->font);
        if (line->image.width <= 0 || line->image.height <= 0) continue;
        float w = static_cast<float>(line->image.width) * inv;
        float left = text.x;
        if (text.align == TextAlign::Center) left = text.x + (text.width - w) * 0.5f;
        if (text.align == TextAlign::Right) left = text.x + text.width - w;
        PlacedLine placed{&line->image, toOutput(left), toOutput(top + static_cast<float>(i) * lineSkip),
                          line->image.width, line->image.height};
        if (outlineFont != nullptr) {
            Line* outline =
                GetLine(scratchLines_[i], pixelSize, text.bold, outlinePx, outlineFont->font, &line->image);
            // The outlined line is the plain one grown by the outline on every side, with the
            // glyphs in the same places.
            if (outline->image.width > 0 && outline->image.height > 0) {
                placed.outline = &outline->image;
                placed.outlineX = placed.x - outlinePx;
                placed.outlineY = placed.y - outlinePx;
                placed.outlineWidth = outline->image.width;
                placed.outlineHeight = outline->image.height;
            }
        }
        placed_.push_back(placed);
    }
    return;
}

// Covers outlines as well as glyphs, in half-open rectangles. It includes the transparent margins
// of the pictures, so it can be larger than what is visibly drawn.
PixelRect TextRenderer::BoundsOf(const PlacedLine* lines, std::size_t count) {
    PixelRect all;
    for (const PlacedLine& line : std::span(lines, count)) {
        all = all.Union(PixelRect{line.x, line.y, line.x + line.width, line.y + line.height});
        if (line.outline != nullptr) {
            all = all.Union(PixelRect{line.outlineX, line.outlineY, line.outlineX + line.outlineWidth,
                                      line.outlineY + line.outlineHeight});
        }
    }
    return all;
}

PixelRect TextRenderer::Bounds(const DrawText& text, float scale) {
    const std::vector<PlacedLine>& placed = Layout(text, scale);
    return BoundsOf(placed.data(), placed.size());
}

// Tells whether the placements can be copied pixel for pixel, the same test by which DrawLine
// picks between copying and resampling. An empty list gives true.
bool TextRenderer::AtOwnSize(const PlacedLine* lines, std::size_t count) {
    for (const PlacedLine& line : std::span(lines, count)) {
        if (line.width != line.image->width || line.height != line.image->height) return false;
        if (line.outline != nullptr &&
            (line.outlineWidth != line.outline->width || line.outlineHeight != line.outline->height)) {
            return false;
        }
    }
    return true;
}

void TextRenderer::Draw(const DrawText& text, float scale, Raster& raster, const PixelRect& clip) {
    const std::vector<PlacedLine>& placed = Layout(text, scale);
    DrawPlaced(placed.data(), placed.size(), text, raster, clip);
}

// Only the two colours are read from `text`; positions and sizes come from `lines`, whose images
// must still be in the cache.
void TextRenderer::DrawPlaced(const PlacedLine* lines, std::size_t count, const DrawText& text, Raster& raster,
                              const PixelRect& clip) {
    const std::span placed(lines, count);
    // Every outline first: with several lines, one line's rim must not cover the next one's
    // glyphs.
    const Tint rim{ToByte(text.outlineColor.r), ToByte(text.outlineColor.g), ToByte(text.outlineColor.b),
                   ToByte(text.outlineColor.a)};
    for (const PlacedLine& line : placed) {
        if (line.outline != nullptr) {
            DrawLine(*line.outline, line.outlineX, line.outlineY, line.outlineWidth, line.outlineHeight, raster, clip, rim);
        }
    }
    const Tint tint{ToByte(text.color.r), ToByte(text.color.g), ToByte(text.color.b), ToByte(text.color.a)};
    for (const PlacedLine& line : placed) DrawLine(*line.image, line.x, line.y, line.width, line.height, raster, clip, tint);
}

void TextRenderer::DrawLine(const PixelImage& image, int x, int y, int width, int height, Raster& raster,
                            const PixelRect& clip, Tint tint) {
    if (width == image.width && height == image.height) {
        raster.Draw(image, x, y, clip, tint);
        return;
    }
    // Clipping comes first so that only the visible part is resampled, one row at a time into a
    // reused buffer.
    const PixelRect r = PixelRect{x, y, x + width, y + height}.Intersection(clip).Intersection(
        PixelRect{0, 0, raster.Width(), raster.Height()});
    if (r.Empty() || !SpriteSampler::Stretch(image.pixels.data(), image.width, image.height, width, height, stretch_)) {
        return;
    }
    row_.resize(static_cast<std::size_t>(r.x1 - r.x0));
    for (int py = r.y0; py < r.y1; ++py) {
        // Row takes coordinates within the stretched picture: one placed at x = -10 and clipped at
        // 0 is read from column 10 on.
        stretch_.Row(py - y, r.x0 - x, r.x1 - x, row_.data());
        raster.DrawRun(row_.data(), r.x0, py, r.x1 - r.x0, tint);
    }
}

// Drops lines and fitted sizes last used before frame `olderThan`; entries from that very frame
// stay. The pixel memory of dropped lines is offered for reuse. Placements that point to a dropped
// line are dangling from here on.
void TextRenderer::Evict(std::uint64_t olderThan) {
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (it->second.lastUsed < olderThan) {
            KeepSpare(std::move(it->second.image.pixels));
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(fits_, [olderThan](const auto& entry) { return entry.second.lastUsed < olderThan; });
}

// Counts capacity rather than size, and the spare buffers too, because that is the memory really
// held.
std::size_t TextRenderer::LineBytes() const {
    std::size_t bytes = 0;
    for (const auto& [key, line] : lines_) bytes += line.image.pixels.capacity() * sizeof(std::uint32_t);
    for (const auto& pixels : spare_) bytes += pixels.capacity() * sizeof(std::uint32_t);
    return bytes;
}

// Keeps a few buffers so that changing text need not allocate a new one each time. Too many in
// number, and the smallest goes; too many bytes, and the biggest go until the total fits. A buffer
// larger than the whole budget is refused at the start, so the last loop stops with at least one
// left.
void TextRenderer::KeepSpare(std::vector<std::uint32_t>&& pixels) {
    if (pixels.capacity() < kSpareMinPixels || pixels.capacity() * sizeof(std::uint32_t) > kMaxSpareBytes) return;
    spare_.push_back(std::move(pixels));
    auto bySize = [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); };
    if (spare_.size() > kSparePictures) spare_.erase(std::min_element(spare_.begin(), spare_.end(), bySize));
    std::size_t bytes = 0;
    for (const auto& p : spare_) bytes += p.capacity() * sizeof(std::uint32_t);
    while (bytes > kMaxSpareBytes) {
        auto biggest = std::max_element(spare_.begin(), spare_.end(), bySize);
        bytes -= biggest->capacity() * sizeof(std::uint32_t);
        spare_.erase(biggest);
    }
}

// Picks the smallest buffer that is large enough: of spares for 1000, 4000 and 9000 pixels, a
// request for 3000 takes the 4000 one. It leaves the list, so it has a single owner; an empty
// vector means that none was large enough.
std::vector<std::uint32_t> TextRenderer::TakeSpare(std::size_t size) {
    auto best = spare_.end();
    for (auto it = spare_.begin(); it != spare_.end(); ++it) {
        if (it->capacity() >= size && (best == spare_.end() || it->capacity() < best->capacity())) best = it;
    }
    if (best == spare_.end()) return {};
    std::vector<std::uint32_t> taken = std::move(*best);
    spare_.erase(best);
    taken.clear();
    return taken;
}

// Closing a font does not harm cached lines, which hold their own pixels. The bytes stay loaded,
// so GetFont can open the same size again later.
void TextRenderer::CloseFonts(std::uint64_t olderThan) {
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        if (it->second.lastUsed < olderThan) {
            TTF_CloseFont(it->second.font);
            it = fonts_.erase(it);
        } else {
            ++it;
        }
    }
    while (fonts_.size() > kMaxOpenFonts) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        // If even the oldest font was used this frame, all of them were, and closing any would
        // only mean opening it again; the limit may be exceeded for that frame.
        if (oldest->second.lastUsed >= frame_) return;
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
}

// All the steps compare against the current frame's number, so the increment has to come last. The
// tests before the subtractions keep the unsigned frame number from wrapping in the first frames.
void TextRenderer::EndFrame() {
    if (frame_ > kUnusedFramesBeforeEviction) Evict(frame_ - kUnusedFramesBeforeEviction);
    // Over the count limit, everything this frame did not use goes at once.
    if (lines_.size() > kMaxCachedLines || fits_.size() > kMaxCachedLines) Evict(frame_);
    // The bytes in lines_ grow only when a line is added, so frames that merely reuse lines skip
    // the sum.
    if (linesAdded_) {
        linesAdded_ = false;
        std::size_t bytes = 0;
        std::vector<std::pair<std::uint64_t, std::size_t>> ages;
        for (const auto& [key, line] : lines_) {
            const std::size_t b = line.image.pixels.capacity() * sizeof(std::uint32_t);
            bytes += b;
            ages.emplace_back(line.lastUsed, b);
        }
        if (bytes > kMaxLineBytes) {
            // Longest unused first, down to three quarters of the budget, never what this
            // frame drew.
            std::sort(ages.begin(), ages.end());
            std::uint64_t cut = 0;
            for (const auto& [age, b] : ages) {
                // Going down to three quarters leaves some room, so the next new line does not set
                // off another round straight away.
                if (bytes <= kMaxLineBytes / 4 * 3 || age >= frame_) break;
                bytes -= b;
                // Evict works by age, so lines sharing the cut's frame go together. With a budget
                // of 100 and lines of 40 and 40 from frame 5 and 30 from the current frame 9, the
                // total of 110 drops to 70 after the first, the loop stops with a cut of 6, and
                // both old lines are dropped.
                cut = age + 1;
            }
            if (cut > 0) Evict(cut);
        }
    }
    // A cut of 0 closes nothing for age, but the limit on open fonts is still enforced.
    CloseFonts(frame_ > kUnusedFramesBeforeClosing ? frame_ - kUnusedFramesBeforeClosing : 0);
    ++frame_;
}

}  // namespace engine::sdl
