#include "engine/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <unordered_map>
#include <variant>

#include "engine/sdl/Backdrop.h"
#include "engine/sdl/DirtyRegion.h"
#include "engine/sdl/HelperThread.h"
#include "engine/sdl/MemoryTrim.h"
#include "engine/sdl/Raster.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlText.h"
#include "engine/sdl/SpriteCache.h"

namespace engine {
namespace {

// SDL is one per process; a second backend would share (and then shut down) the first
// one's window system.
std::atomic<bool> g_backendAlive{false};

constexpr int kMaxSurfaceSide = 16384;
// What a frame at rest spends on growing the backdrop: a screen of 1440 x 3120 is kept whole
// within a third of a second of coming to rest, at a fraction of a millisecond a frame.
constexpr std::int64_t kIdleBackdropPixels = 256 * 1024;
// And a frame that is drawn, less what it drew.
constexpr std::int64_t kBusyBackdropPixels = 64 * 1024;
// Repairs of at least this many pixels are shared with the helper thread: below it, waking
// the helper costs more than it takes over.
constexpr std::int64_t kSharedRepairPixels = 64 * 1024;
// Rows in one shared part: half a backdrop tile, small enough for the two threads to end
// close together.
constexpr int kSharedPartRows = 32;

Uint8 ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also catches NaN
    if (v >= 1.0f) return 255;
    return static_cast<Uint8>(std::lround(v * 255.0f));
}

bool Finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

bool SameText(const char* a, const char* b) { return a != nullptr && b != nullptr && SDL_strcasecmp(a, b) == 0; }

// A position in output pixels, or false when it is nowhere a screen could be.
bool ToPixel(float v, int& out) {
    if (!(v > -1.0e7f && v < 1.0e7f)) return false;
    out = static_cast<int>(std::lround(v));
    return true;
}

class SdlClock final : public Clock {
public:
    SdlClock() : origin_(SDL_GetPerformanceCounter()), frequency_(static_cast<double>(SDL_GetPerformanceFrequency())) {}

    // Counting from our own origin keeps the double precise to the nanosecond for years.
    double MonotonicSeconds() override {
        return static_cast<double>(SDL_GetPerformanceCounter() - origin_) / frequency_;
    }
    std::int64_t UnixSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
    int UtcOffsetSeconds() override {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        if (localtime_r(&now, &local) == nullptr) return 0;
        return static_cast<int>(local.tm_gmtoff);
    }

private:
    Uint64 origin_;
    double frequency_;
};

// Turns SDL's stream of events into the game's: one pointer, a handful of keys, and a
// background/foreground state that only reports changes.
class InputTranslator {
public:
    // The window system lost what was on screen: the next frame must be sent again.
    bool repaint = false;

    // Where the game surface sits in the window, in window coordinates: pointer positions
    // are mapped through it into game-surface pixels.
    void SetLetterbox(float offsetX, float offsetY, float scale) {
        offsetX_ = offsetX;
        offsetY_ = offsetY;
        scale_ = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
    }
    // Window size in window coordinates, for touches, which SDL reports normalised.
    void SetWindowSize(float width, float height) {
        windowW_ = width;
        windowH_ = height;
    }

    void Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches also arrive as synthetic mouse events; the finger events carry them.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    if (pointer_ != Pointer::None) return;
                    pointer_ = Pointer::Mouse;
                    PushWindow(out, InputEvent::Kind::PointerDown, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                } else {
                    if (pointer_ != Pointer::Mouse) return;
                    pointer_ = Pointer::None;
                    PushWindow(out, InputEvent::Kind::PointerUp, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                }
                return;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || pointer_ == Pointer::Finger) return;
                PushWindow(out, InputEvent::Kind::PointerMove, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                return;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                TranslateFinger(e.tfinger, out);
                return;
            case SDL_KEYDOWN:
                TranslateKey(e.key, out);
                return;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_FOCUS_LOST: SetBackground(true, out); break;
                    case SDL_WINDOWEVENT_RESTORED:
                        repaint = true;
                        SetBackground(false, out);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: SetBackground(false, out); break;
                    case SDL_WINDOWEVENT_CLOSE: PushQuit(out); break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED: repaint = true; break;
                    default: break;
                }
                return;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND: SetBackground(true, out); return;
            case SDL_APP_DIDENTERFOREGROUND: SetBackground(false, out); return;
            case SDL_QUIT: PushQuit(out); return;
            default: return;
        }
    }

    // A close usually comes as a window event and then SDL_QUIT; the game hears it once.
    void BeginPoll() { quitInThisPoll_ = false; }

private:
    enum class Pointer { None, Mouse, Finger };

    void TranslateFinger(const SDL_TouchFingerEvent& f, std::vector<InputEvent>& out) {
        // A mouse that SDL turns into touches is already reported as the mouse.
        if (f.touchId == SDL_MOUSE_TOUCHID) return;
        float x = f.x * windowW_;
        float y = f.y * windowH_;
        if (f.type == SDL_FINGERDOWN) {
            if (pointer_ != Pointer::None) return;
            pointer_ = Pointer::Finger;
            finger_ = f.fingerId;
            PushWindow(out, InputEvent::Kind::PointerDown, x, y);
            return;
        }
        if (pointer_ != Pointer::Finger || f.fingerId != finger_) return;
        if (f.type == SDL_FINGERMOTION) {
            PushWindow(out, InputEvent::Kind::PointerMove, x, y);
        } else {
            pointer_ = Pointer::None;
            PushWindow(out, InputEvent::Kind::PointerUp, x, y);
        }
    }

    static void TranslateKey(const SDL_KeyboardEvent& k, std::vector<InputEvent>& out) {
        // Held keys repeat; a held Escape must not walk back through every screen.
        if (k.repeat != 0) return;
        KeyCode key = KeyCode::None;
        if (k.keysym.scancode == SDL_SCANCODE_ESCAPE || k.keysym.sym == SDLK_ESCAPE ||
            k.keysym.scancode == SDL_SCANCODE_AC_BACK || k.keysym.sym == SDLK_AC_BACK) {
            key = KeyCode::Escape;
        } else if (k.keysym.sym == SDLK_a) {
            key = KeyCode::A;
        } else if (k.keysym.sym == SDLK_SPACE) {
            key = KeyCode::Space;
        } else if (k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER) {
            key = KeyCode::Return;
        }
        if (key == KeyCode::None) return;
        InputEvent event;
        event.kind = InputEvent::Kind::Key;
        event.key = key;
        out.push_back(event);
    }

    void SetBackground(bool background, std::vector<InputEvent>& out) {
        if (background == background_) return;
        background_ = background;
        // The release of a drag may never arrive once the window is gone; end it here so
        // no piece stays stuck to a pointer that left.
        if (background && pointer_ != Pointer::None) {
            pointer_ = Pointer::None;
            Push(out, InputEvent::Kind::PointerUp, lastX_, lastY_);
        }
        InputEvent event;
        event.kind = background ? InputEvent::Kind::Background : InputEvent::Kind::Foreground;
        out.push_back(event);
    }

    void PushQuit(std::vector<InputEvent>& out) {
        if (quitInThisPoll_) return;
        quitInThisPoll_ = true;
        InputEvent event;
        event.kind = InputEvent::Kind::Quit;
        out.push_back(event);
    }

    // From window coordinates into game-surface pixels.
    void PushWindow(std::vector<InputEvent>& out, InputEvent::Kind kind, float x, float y) {
        Push(out, kind, (x - offsetX_) / scale_, (y - offsetY_) / scale_);
    }

    void Push(std::vector<InputEvent>& out, InputEvent::Kind kind, float x, float y) {
        lastX_ = x;
        lastY_ = y;
        InputEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        out.push_back(event);
    }

    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    float scale_ = 1.0f;
    float windowW_ = 1.0f;
    float windowH_ = 1.0f;
    Pointer pointer_ = Pointer::None;
    SDL_FingerID finger_ = 0;
    float lastX_ = 0.0f;
    float lastY_ = 0.0f;
    bool background_ = false;
    bool quitInThisPoll_ = false;
};

}  // namespace

// Where one command lands on the frame: every pixel it touches, and for sprites the
// resampled picture it is copied from.
struct Placement {
    sdl::PixelRect bounds;
    sdl::SpriteKey key;
    const sdl::PixelImage* image = nullptr;  // once made, so each area does not look it up again
    int sampler = -1;  // not made: its sampler for this frame, once readied; -2: cannot be drawn
    // A text's lines, laid out once for every area: [firstLine, firstLine + lineCount) of the
    // frame's placed lines.
    std::uint32_t firstLine = 0;
    std::uint32_t lineCount = 0;
};

using PlacedLines = std::vector<sdl::TextRenderer::PlacedLine>;

sdl::Tint TintOf(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// The last command that lays a see-through veil over most of the screen (the dim of the
// popup on top): the backdrop stops short of it, so that when the popup goes, what lay under
// it is kept. A popup over another keeps the one under it in the backdrop while it animates.
std::size_t TopVeil(const DrawList& list, const std::vector<Placement>& placed, const sdl::PixelRect& screen) {
    for (std::size_t i = list.commands.size(); i-- > 0;) {
        const sdl::PixelRect r = placed[i].bounds.Intersection(screen);
        if (r.Area() * 2 < screen.Area()) continue;
        const Color* tint = nullptr;
        if (const auto* rect = std::get_if<DrawRect>(&list.commands[i])) tint = &rect->color;
        if (const auto* sprite = std::get_if<DrawSprite>(&list.commands[i])) tint = &sprite->tint;
        if (tint != nullptr && ToByte(tint->a) < 255) return i;
    }
    return list.commands.size();
}

// How many commands from the first on two frames share, under the same clear colour.
std::size_t UnchangedPrefix(const DrawList& before, const DrawList& after) {
    if (!(before.clearColor == after.clearColor)) return 0;
    const std::size_t n = std::min(before.commands.size(), after.commands.size());
    std::size_t i = 0;
    while (i < n && before.commands[i] == after.commands[i]) ++i;
    return i;
}

struct SdlBackend::Impl {
    SdlOptions options;
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    std::unique_ptr<sdl::TextRenderer> text;
    sdl::SpriteCache sprites;
    // Readied once per frame for each sprite drawn that is not made, however many areas it
    // is drawn in; and one row of one of them.
    std::vector<sdl::SpriteSampler> samplers;
    std::size_t samplersUsed = 0;
    std::vector<std::uint32_t> row;
    std::unique_ptr<sdl::SdlAudio> audio;
    SdlClock clock;
    InputTranslator input;

    // The picture the window shows, kept between frames at the window's own pixel size, so a
    // frame redraws only what changed and the window system is sent only that.
    sdl::Raster frame;
    SDL_Surface* surface = nullptr;  // the window's, as last sent to
    bool surfaceCurrent = false;     // it holds the whole of the kept picture
    SDL_Rect viewport{};             // where the game surface sits on the window surface
    float scale = 1.0f;              // window-surface pixels per game-surface pixel
    bool frameValid = false;
    DrawList last;
    std::vector<sdl::PixelRect> lastBounds;
    std::vector<sdl::PixelRect> bounds;
    std::vector<Placement> placements;
    PlacedLines placedLines;
    // This frame's sprites not made yet, each at its first placement.
    std::unordered_map<sdl::SpriteKey, std::size_t, sdl::SpriteKeyHash> firstUnmade;
    sdl::DirtyRegion dirty;
    sdl::Backdrop backdrop;
    // Big repairs, shared: parts of tile rows the helper may compose, and those only this
    // thread may (they draw text or sprites straight from a sheet, which share scratch space).
    sdl::HelperThread helper;
    sdl::MemoryTrim trim;
    std::vector<sdl::PixelRect> sharedParts;
    std::vector<sdl::PixelRect> ownParts;
    bool sharedLast = false;  // the last drawn frame shared its repair
    bool presented = false;
    bool gpuSurface = false;  // the window system's surface is a texture SDL draws for us
    SdlStats counts;
    bool soundLeftOpen = false;

    explicit Impl(const SdlOptions& o) : options(o) {}

    ~Impl() {
        text.reset();
        if (window != nullptr) SDL_DestroyWindow(window);
        audio.reset();
        if (!sdlStarted) return;
        // SDL_Quit would close the sound device left open, and wait for it.
        if (soundLeftOpen) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        } else {
            SDL_Quit();
        }
    }

    // Bounds for every command at `s` output pixels per surface pixel, from the origin.
    // `shown`: the frame is going on screen, so sprites not made yet are noted to be made.
    void Place(const DrawList& list, float s, std::vector<Placement>& out, std::vector<sdl::PixelRect>& outBounds,
               PlacedLines& lines, bool shown = true) {
        samplersUsed = 0;
        out.assign(list.commands.size(), Placement{});
        outBounds.assign(list.commands.size(), sdl::PixelRect{});
        lines.clear();
        firstUnmade.clear();
        for (std::size_t i = 0; i < list.commands.size(); ++i) {
            std::visit([&](const auto& c) { PlaceOne(c, s, shown, out[i], lines); }, list.commands[i]);
            outBounds[i] = out[i].bounds;
            if (shown && out[i].image == nullptr && !out[i].bounds.Empty() &&
                std::holds_alternative<DrawSprite>(list.commands[i])) {
                MakeRepeated(out, i);
            }
        }
    }

    // A sprite this frame shows more than once (a board full of one tile) is made at once:
    // one picture and its copies cost less than drawing each straight from the sheet.
    void MakeRepeated(std::vector<Placement>& out, std::size_t i) {
        const auto [first, isNew] = firstUnmade.try_emplace(out[i].key, i);
        if (isNew) return;
        const sdl::PixelImage* image = sprites.Make(out[i].key);
        if (image == nullptr) return;
        out[first->second].image = image;
        out[i].image = image;
    }

    void PlaceOne(const DrawSprite& d, float s, bool shown, Placement& p, PlacedLines&) {
        if (!sprites.HasSheet(d.texture) || ToByte(d.tint.a) == 0) return;
        if (!Finite(d.centerX, d.centerY, d.width, d.height) || !std::isfinite(d.angleDeg)) return;
        if (!(d.width > 0.0f) || !(d.height > 0.0f) || d.srcW <= 0 || d.srcH <= 0) return;
        int w = 0, h = 0;
        if (!ToPixel(d.width * s, w) || !ToPixel(d.height * s, h) || w <= 0 || h <= 0) return;
        sdl::SpriteKey key{d.texture, d.srcX, d.srcY, d.srcW, d.srcH, w, h, d.angleDeg, d.flipX};
        const sdl::Tint tint = TintOf(d.tint);
        if (tint.a == 255 && (tint.r != 255 || tint.g != 255 || tint.b != 255)) {
            key.tint = 0xFF000000u | (std::uint32_t{tint.r} << 16) | (std::uint32_t{tint.g} << 8) | tint.b;
        }
        int outW = 0, outH = 0;
        if (!sdl::SpriteCache::OutputSize(key, outW, outH)) return;
        // Whole pixels from the centre and a fixed size, so a sprite that moves keeps its
        // picture and only its place changes.
        int x0 = 0, y0 = 0;
        if (!ToPixel(d.centerX * s - static_cast<float>(outW) * 0.5f, x0) ||
            !ToPixel(d.centerY * s - static_cast<float>(outH) * 0.5f, y0)) {
            return;
        }
        p.image = sprites.Keep(key, shown);
        p.key = key;
        p.bounds = {x0, y0, x0 + outW, y0 + outH};
    }

    static void PlaceOne(const DrawRect& r, float s, bool, Placement& p, PlacedLines&) {
        if (!Finite(r.x, r.y, r.width, r.height) || !(r.width > 0.0f) || !(r.height > 0.0f)) return;
        if (ToByte(r.color.a) == 0) return;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!ToPixel(r.x * s, x0) || !ToPixel(r.y * s, y0) || !ToPixel((r.x + r.width) * s, x1) ||
            !ToPixel((r.y + r.height) * s, y1)) {
            return;
        }
        p.bounds = {x0, y0, x1, y1};
    }

    void PlaceOne(const DrawText& t, float s, bool, Placement& p, PlacedLines& lines) {
        const PlacedLines& laid = text->Layout(t, s);
        p.firstLine = static_cast<std::uint32_t>(lines.size());
        p.lineCount = static_cast<std::uint32_t>(laid.size());
        lines.insert(lines.end(), laid.begin(), laid.end());
        p.bounds = sdl::TextRenderer::BoundsOf(laid.data(), laid.size());
    }

    // Draws commands [from, to) of `list` into `target` inside `area`, the clear colour first
    // when `from` is 0. The same code draws a whole frame and any part of one, so every way
    // of putting a frame together gives the same pixels.
    void DrawRange(sdl::Raster& target, const DrawList& list, float s, std::vector<Placement>& placed,
                   const PlacedLines& lines, const sdl::PixelRect& area, std::size_t from, std::size_t to) {
        to = std::min(to, list.commands.size());
        // What an opaque rectangle covering the whole area lies on is never seen: a screen's
        // background hides the clear colour and anything drawn before it.
        for (std::size_t i = to; i-- > from;) {
            const auto* r = std::get_if<DrawRect>(&list.commands[i]);
            if (r != nullptr && ToByte(r->color.a) == 255 && placed[i].bounds.Contains(area)) {
                from = i;
                break;
            }
        }
        if (from == 0) {
            // The window has nothing behind it, so the clear colour is always opaque.
            sdl::Tint clear = TintOf(list.clearColor);
            clear.a = 255;
            target.Fill(area, area, clear);
        }
        for (std::size_t i = from; i < to; ++i) {
            if (!placed[i].bounds.Intersects(area)) continue;
            std::visit([&](const auto& c) { DrawOne(c, s, placed[i], lines, target, area); }, list.commands[i]);
        }
    }

    // What the backdrop calls to draw commands [from, to) of `list`, placed in `placements`.
    auto DrawerFor(const DrawList& list) {
        return [this, &list](sdl::Raster& into, const sdl::PixelRect& area, std::size_t from, std::size_t to) {
            DrawRange(into, list, scale, placements, placedLines, area, from, to);
        };
    }

    // Draws `list` into the frame inside `regions` only, or everywhere when `regions` is null,
    // copying back what the backdrop keeps of it; `pixels` is their area. Returns whether the
    // work was shared.
    bool DrawFrame(const DrawList& list, const std::vector<sdl::PixelRect>* regions, const sdl::PixelRect& whole,
                   std::int64_t pixels) {
        auto draw = DrawerFor(list);
        const std::size_t count = list.commands.size();
        const sdl::PixelRect* areas = regions != nullptr ? regions->data() : &whole;
        const std::size_t areaCount = regions != nullptr ? regions->size() : 1;
        for (std::size_t i = 0; i < areaCount; ++i) backdrop.Prepare(areas[i], draw);
        sharedParts.clear();
        ownParts.clear();
        if (options.shareDrawing && pixels >= kSharedRepairPixels) {
            // Bands inside one row of backdrop tiles, so each part copies from one row of them.
            static_assert(sdl::Backdrop::kTile % kSharedPartRows == 0);
            for (std::size_t i = 0; i < areaCount; ++i) {
                const sdl::PixelRect& area = areas[i];
                for (int y = area.y0; y < area.y1;) {
                    const int next = std::min(area.y1, (y / kSharedPartRows + 1) * kSharedPartRows);
                    const sdl::PixelRect part{area.x0, y, area.x1, next};
                    (Shareable(list, part, backdrop.FirstDrawn(part, count)) ? sharedParts : ownParts).push_back(part);
                    y = next;
                }
            }
        }
        if (sharedParts.size() < 2) {
            for (std::size_t i = 0; i < areaCount; ++i) backdrop.Compose(frame, areas[i], count, draw);
            return false;
        }
        const std::function<void(std::size_t)> job = [&](std::size_t i) {
            backdrop.Compose(frame, sharedParts[i], count, draw);
        };
        helper.Start(sharedParts.size(), job);
        for (const sdl::PixelRect& part : ownParts) backdrop.Compose(frame, part, count, draw);
        helper.Finish();
        return true;
    }

    // Whether composing `part` draws only rectangles, made pictures and text at its own size,
    // from command `from` on: those write their own pixels and read nothing another part writes.
    bool Shareable(const DrawList& list, const sdl::PixelRect& part, std::size_t from) const {
        for (std::size_t i = from; i < list.commands.size(); ++i) {
            const Placement& p = placements[i];
            if (!p.bounds.Intersects(part)) continue;
            if (std::holds_alternative<DrawRect>(list.commands[i])) continue;
            if (std::holds_alternative<DrawSprite>(list.commands[i]) && p.image != nullptr) continue;
            if (std::holds_alternative<DrawText>(list.commands[i]) &&
                sdl::TextRenderer::AtOwnSize(placedLines.data() + p.firstLine, p.lineCount)) {
                continue;
            }
            return false;
        }
        return true;
    }

    void DrawOne(const DrawSprite& d, float, Placement& p, const PlacedLines&, sdl::Raster& target,
                 const sdl::PixelRect& clip) {
        if (p.image != nullptr) {
            // A picture made for a tinted key has its tint already.
            target.Draw(*p.image, p.bounds.x0, p.bounds.y0, clip,
                        p.key.tint != sdl::SpriteKey::kUntinted ? sdl::Tint{} : TintOf(d.tint));
            return;
        }
        // Not made (yet): straight from the sheet, row by row, only the part inside `clip`.
        const sdl::PixelRect r =
            p.bounds.Intersection(clip).Intersection(sdl::PixelRect{0, 0, target.Width(), target.Height()});
        if (r.Empty() || p.sampler == -2) return;
        if (p.sampler < 0) {
            if (samplersUsed == samplers.size()) samplers.emplace_back();
            if (!sprites.Sample(p.key, samplers[samplersUsed])) {
                p.sampler = -2;
                return;
            }
            p.sampler = static_cast<int>(samplersUsed++);
        }
        const sdl::SpriteSampler& sampler = samplers[static_cast<std::size_t>(p.sampler)];
        row.resize(static_cast<std::size_t>(r.x1 - r.x0));
        const sdl::Tint tint = TintOf(d.tint);
        for (int y = r.y0; y < r.y1; ++y) {
            sampler.Row(y - p.bounds.y0, r.x0 - p.bounds.x0, r.x1 - p.bounds.x0, row.data());
            target.DrawRun(row.data(), r.x0, y, r.x1 - r.x0, tint);
        }
    }

    static void DrawOne(const DrawRect& r, float, const Placement& p, const PlacedLines&, sdl::Raster& target,
                        const sdl::PixelRect& clip) {
        target.Fill(p.bounds, clip, TintOf(r.color));
    }

    void DrawOne(const DrawText& t, float, const Placement& p, const PlacedLines& lines, sdl::Raster& target,
                 const sdl::PixelRect& clip) {
        text->DrawPlaced(lines.data() + p.firstLine, p.lineCount, t, target, clip);
    }

    // The letterbox: the game surface as large as the window allows, centred. Also tells the
    // input where that is. False while the window has no surface.
    bool FitViewport() {
        SDL_Surface* now = SDL_GetWindowSurface(window);
        if (now == nullptr || now->w <= 0 || now->h <= 0) return false;
        if (now != surface || now->w != surfaceW_ || now->h != surfaceH_) {
            surface = now;
            surfaceW_ = now->w;
            surfaceH_ = now->h;
            surfaceCurrent = false;
        }
        const float logicalW = static_cast<float>(options.width);
        const float logicalH = static_cast<float>(options.height);
        float s = std::min(static_cast<float>(now->w) / logicalW, static_cast<float>(now->h) / logicalH);
        if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
        const int w = std::clamp(static_cast<int>(std::floor(logicalW * s + 0.5f)), 1, now->w);
        const int h = std::clamp(static_cast<int>(std::floor(logicalH * s + 0.5f)), 1, now->h);
        scale = s;
        viewport = SDL_Rect{(now->w - w) / 2, (now->h - h) / 2, w, h};
        // A surface laid out like the kept picture is drawn into where it stands; any other
        // gets a copy of each change.
        const Uint32 format = now->format->format;
        const bool direct = (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
                            !SDL_MUSTLOCK(now) && now->pixels != nullptr && now->pitch % 4 == 0;
        if (direct) {
            auto* at = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(now->pixels) +
                                                        static_cast<std::ptrdiff_t>(viewport.y) * now->pitch) +
                       viewport.x;
            if (!frame.Borrowed() || frame.Row(0) != at || w != frame.Width() || h != frame.Height()) {
                frame.Borrow(at, w, h, now->pitch / 4);
                frameValid = false;
                backdrop.Resize(w, h);
            }
        } else if (frame.Borrowed() || w != frame.Width() || h != frame.Height()) {
            frame.Resize(w, h);
            frameValid = false;
            backdrop.Resize(w, h);
        }

        int windowW = 0, windowH = 0;
        SDL_GetWindowSize(window, &windowW, &windowH);
        // Surface pixels per window coordinate: more than 1 on a high-density display.
        const float density = windowW > 0 ? static_cast<float>(now->w) / static_cast<float>(windowW) : 1.0f;
        input.SetLetterbox(static_cast<float>(viewport.x) / density, static_cast<float>(viewport.y) / density,
                           s / density);
        input.SetWindowSize(static_cast<float>(windowW), static_cast<float>(windowH));
        return true;
    }

    // Copies part of the kept picture onto the window surface, at the letterbox.
    void CopyToSurface(const sdl::PixelRect& r) {
        const sdl::PixelRect clipped = r.Intersection(sdl::PixelRect{0, 0, frame.Width(), frame.Height()});
        if (clipped.Empty()) return;
        const int w = clipped.x1 - clipped.x0;
        const int h = clipped.y1 - clipped.y0;
        const Uint32 format = surface->format->format;
        auto* dst = static_cast<std::uint8_t*>(surface->pixels) +
                    static_cast<std::ptrdiff_t>(viewport.y + clipped.y0) * surface->pitch +
                    static_cast<std::ptrdiff_t>(viewport.x + clipped.x0) * surface->format->BytesPerPixel;
        const std::uint32_t* src = frame.Row(clipped.y0) + clipped.x0;
        if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
            // The kept picture's own layout: rows copy as they are.
            for (int y = 0; y < h; ++y) {
                std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                            src + static_cast<std::ptrdiff_t>(y) * frame.Width(), static_cast<std::size_t>(w) * 4u);
            }
        } else {
            SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, src, frame.Width() * 4, format, dst, surface->pitch);
        }
    }

    // The surface around the letterbox, in one colour.
    void FillBars(Uint32 colour) {
        const int right = viewport.x + viewport.w;
        const int bottom = viewport.y + viewport.h;
        const SDL_Rect bars[] = {{0, 0, surface->w, viewport.y},
                                 {0, bottom, surface->w, surface->h - bottom},
                                 {0, viewport.y, viewport.x, viewport.h},
                                 {right, viewport.y, surface->w - right, viewport.h}};
        for (const SDL_Rect& bar : bars) {
            if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, colour);
        }
    }

    // Hands the window system the changed rectangles, or the whole window with its bars.
    void Send(const std::vector<sdl::PixelRect>* changed, const Color& bars) {
        const bool whole = changed == nullptr || !surfaceCurrent;
        if (!whole && changed->empty()) return;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        std::vector<SDL_Rect> rects;
        const bool inPlace = frame.Borrowed();  // the picture is already on the surface
        if (whole) {
            const Uint32 colour = SDL_MapRGB(surface->format, ToByte(bars.r), ToByte(bars.g), ToByte(bars.b));
            if (inPlace) {
                FillBars(colour);
            } else {
                SDL_FillRect(surface, nullptr, colour);
                CopyToSurface(sdl::PixelRect{0, 0, frame.Width(), frame.Height()});
            }
        } else {
            for (const sdl::PixelRect& r : *changed) {
                if (!inPlace) CopyToSurface(r);
                rects.push_back(SDL_Rect{viewport.x + r.x0, viewport.y + r.y0, r.x1 - r.x0, r.y1 - r.y0});
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (whole) {
            SDL_UpdateWindowSurface(window);
        } else {
            SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
        }
        surfaceCurrent = true;
    }

    static bool ToImage(const sdl::Raster& raster, Image& out) {
        out = Image{};
        if (raster.Width() <= 0 || raster.Height() <= 0) return false;
        out.width = raster.Width();
        out.height = raster.Height();
        out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4u);
        std::uint8_t* p = out.rgba.data();
        for (int y = 0; y < out.height; ++y) {
            const std::uint32_t* row = raster.Row(y);
            for (int x = 0; x < out.width; ++x, p += 4) {
                p[0] = static_cast<std::uint8_t>(row[x] >> 16);
                p[1] = static_cast<std::uint8_t>(row[x] >> 8);
                p[2] = static_cast<std::uint8_t>(row[x]);
                p[3] = 255;
            }
        }
        return true;
    }

private:
    int surfaceW_ = 0;
    int surfaceH_ = 0;
};

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlOptions& options, std::string& error) {
    if (options.width <= 0 || options.height <= 0 || options.width > kMaxSurfaceSide ||
        options.height > kMaxSurfaceSide) {
        error = "the game surface size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                " is not usable";
        return nullptr;
    }
    bool expected = false;
    if (!g_backendAlive.compare_exchange_strong(expected, true)) {
        error = "an SdlBackend is already running in this process";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(options);
    auto fail = [&](const std::string& why) -> std::unique_ptr<SdlBackend> {
        error = why;
        impl.reset();
        g_backendAlive = false;
        return nullptr;
    };

    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The game draws its own pixels and hands the window system only what changed; a GL
    // texture behind the window surface would copy the whole frame every time instead.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::string why = std::string("SDL could not start video: ") + SDL_GetError();
        SDL_Quit();
        return fail(why);
    }
    impl->sdlStarted = true;

    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless = SameText(driver, "offscreen") || SameText(driver, "dummy");
    int windowW = options.width;
    int windowH = options.height;
    SDL_Rect usable;
    if (!headless && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && windowH > usable.h * 9 / 10) {
        // A tall portrait surface rarely fits a landscape monitor; start smaller, same shape.
        double fit = (usable.h * 0.9) / windowH;
        windowW = std::max(1, static_cast<int>(windowW * fit));
        windowH = std::max(1, static_cast<int>(windowH * fit));
    }
    const Uint32 flags =
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    auto openWindow = [&]() -> std::string {
        impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowW,
                                        windowH, flags);
        if (impl->window == nullptr) return std::string("SDL could not open a window: ") + SDL_GetError();
        SDL_SetWindowMinimumSize(impl->window, std::max(1, options.width / 4), std::max(1, options.height / 4));
        if (!impl->FitViewport()) {
            std::string why = std::string("SDL could not give the window a surface to draw on: ") + SDL_GetError();
            SDL_DestroyWindow(impl->window);
            impl->window = nullptr;
            return why;
        }
        return {};
    };
    impl->text = std::make_unique<sdl::TextRenderer>();
    std::string why = openWindow();
    if (!why.empty() && impl->window == nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        // Some window systems (Wayland, macOS) have no surface of their own; SDL then backs
        // it with a texture, which it only considers when video starts.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            impl->gpuSurface = true;
            why = openWindow();
        }
    }
    if (!why.empty()) return fail(why);
    impl->audio = std::make_unique<sdl::SdlAudio>();
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlBackend::~SdlBackend() {
    impl_.reset();
    g_backendAlive = false;
}

void SdlBackend::EndWithProcess() {
    if (impl_->audio == nullptr || !impl_->audio->IsOpen()) return;
    impl_->audio->LeaveForProcessEnd();
    impl_->soundLeftOpen = true;
}

int SdlBackend::ScreenWidth() const { return impl_->options.width; }
int SdlBackend::ScreenHeight() const { return impl_->options.height; }

void SdlBackend::Poll(std::vector<InputEvent>& events) {
    impl_->input.BeginPoll();
    impl_->FitViewport();  // pointer positions follow the window's current letterbox
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) impl_->input.Translate(e, events);
    impl_->audio->Collect();
}

void SdlBackend::UploadTexture(int id, const Atlas& atlas) {
    // The same commands may now show other pixels.
    impl_->frameValid = false;
    impl_->backdrop.Invalidate();
    impl_->sprites.ForgetSheet(id);
    const std::uint64_t needed = static_cast<std::uint64_t>(std::max(atlas.width, 0)) *
                                 static_cast<std::uint64_t>(std::max(atlas.height, 0));
    const std::uint64_t given =
        atlas.premultiplied != nullptr ? atlas.premultiplied->Size() : atlas.rgba.size() / 4u;
    if (atlas.width <= 0 || atlas.height <= 0 || atlas.width > kMaxSurfaceSide || atlas.height > kMaxSurfaceSide ||
        given < needed) {
        std::fprintf(stderr, "tazzle: texture %d not uploaded: %dx%d sheet with %llu pixels\n", id, atlas.width,
                     atlas.height, static_cast<unsigned long long>(given));
        return;
    }
    impl_->sprites.SetSheet(id, atlas);
}

void SdlBackend::Present(const DrawList& list) {
    Impl& m = *impl_;
    auto endFrame = [&m](bool atRest) {
        m.text->EndFrame();  // the caches age on every frame, so they stay bounded
        m.sprites.EndFrame(atRest);
        m.trim.EndFrame(atRest);
    };
    if (m.window == nullptr || !m.FitViewport()) {
        endFrame(false);
        return;
    }
    const bool same = m.presented && list == m.last;
    const bool resend = m.input.repaint || !m.surfaceCurrent;
    // A frame like the last one is already on screen: a board at rest costs nothing to show.
    if (same && m.frameValid && !resend) {
        ++m.counts.skippedFrames;
        if (m.backdrop.Growing()) {
            m.Place(m.last, m.scale, m.placements, m.bounds, m.placedLines, false);
            m.backdrop.GrowIdle(kIdleBackdropPixels, m.DrawerFor(m.last));
        }
        endFrame(true);
        return;
    }
    m.input.repaint = false;
    // An animation that needed the helper last frame most likely needs it again: it gets up
    // while this frame is placed and compared.
    if (m.sharedLast) m.helper.Wake();

    // Pictures this frame makes are filled together once it is placed, shared if they are many.
    m.sprites.DeferFilling();
    m.Place(list, m.scale, m.placements, m.bounds, m.placedLines);
    const bool sharedFill = m.sprites.FillDeferred(m.helper);
    const sdl::PixelRect whole{0, 0, m.frame.Width(), m.frame.Height()};
    const bool comparable = m.frameValid && m.presented;
    m.backdrop.Update(comparable ? UnchangedPrefix(m.last, list) : 0, TopVeil(list, m.placements, whole), m.lastBounds);
    const bool full = !comparable || !m.dirty.Diff(m.last, m.lastBounds, list, m.bounds, whole);
    std::int64_t drawn = 0;
    if (full) {
        drawn = whole.Area();
    } else {
        for (const sdl::PixelRect& r : m.dirty.Rects()) drawn += r.Area();
    }
    m.sharedLast = false;
    if (full) {
        m.sharedLast = m.DrawFrame(list, nullptr, whole, drawn);
        ++m.counts.fullRedraws;
    } else if (!m.dirty.Rects().empty()) {
        m.sharedLast = m.DrawFrame(list, &m.dirty.Rects(), whole, drawn);
        ++m.counts.partialRedraws;
    }
    if (m.sharedLast) ++m.counts.sharedRedraws;
    m.sharedLast = m.sharedLast || sharedFill;
    // A frame that changed little also grows the backdrop a little: a screen that keeps a
    // small part moving for a while (a piece held, a counter ticking) is never at rest.
    if (drawn < kBusyBackdropPixels && m.backdrop.Growing()) {
        m.backdrop.GrowIdle(kBusyBackdropPixels - drawn, m.DrawerFor(list));
    }
    m.frameValid = true;
    m.Send(full || resend ? nullptr : &m.dirty.Rects(), list.clearColor);
    if (!same) m.last = list;
    m.lastBounds.swap(m.bounds);
    m.presented = true;
    endFrame(false);
}

bool SdlBackend::Capture(Image& out) {
    out = Image{};
    Impl& m = *impl_;
    if (!m.presented) return false;
    // Drawn again at exactly the surface size, so the picture does not depend on how big the
    // window is or on what the window system did with the last frame.
    const int w = m.options.width;
    const int h = m.options.height;
    sdl::Raster raster;
    raster.Resize(w, h);
    std::vector<Placement> placed;
    std::vector<sdl::PixelRect> placedBounds;
    PlacedLines lines;
    m.Place(m.last, 1.0f, placed, placedBounds, lines, false);
    m.DrawRange(raster, m.last, 1.0f, placed, lines, sdl::PixelRect{0, 0, w, h}, 0, m.last.commands.size());
    return Impl::ToImage(raster, out);
}

bool SdlBackend::CaptureKeptFrame(Image& out) {
    out = Image{};
    if (!impl_->presented || !impl_->frameValid) return false;
    return Impl::ToImage(impl_->frame, out);
}

AudioOut& SdlBackend::Audio() { return *impl_->audio; }
Clock& SdlBackend::GetClock() { return impl_->clock; }

SdlStats SdlBackend::Stats() const {
    SdlStats stats;
    const char* driver = SDL_GetCurrentVideoDriver();
    stats.videoDriver = driver != nullptr ? driver : "";
    stats.renderer = impl_->gpuSurface ? "texture surface" : "surface";
    stats.audioOpen = impl_->audio->IsOpen();
    stats.fontFound = impl_->text->HasFont();
    stats.cachedTextLines = impl_->text->CachedLineCount();
    stats.openFonts = impl_->text->OpenFontCount();
    stats.cachedSounds = impl_->audio->CachedClipCount();
    stats.cachedSprites = impl_->sprites.Count();
    stats.spriteBytes = impl_->sprites.PictureBytes();
    stats.halvingBytes = impl_->sprites.HalvingBytes();
    stats.textBytes = impl_->text->LineBytes();
    stats.fullRedraws = impl_->counts.fullRedraws;
    stats.partialRedraws = impl_->counts.partialRedraws;
    stats.skippedFrames = impl_->counts.skippedFrames;
    stats.sharedRedraws = impl_->counts.sharedRedraws;
    stats.helperParts = impl_->helper.JobsRun();
    stats.helperCpuSeconds = impl_->helper.CpuSeconds();
    stats.memoryTrims = impl_->trim.Trims();
    return stats;
}

}  // namespace engine
