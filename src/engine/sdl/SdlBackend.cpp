#include "engine/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <type_traits>
#include <variant>

#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlText.h"

namespace engine {
namespace {

// SDL is one per process; a second backend would share (and then shut down) the first
// one's window system.
std::atomic<bool> g_backendAlive{false};

constexpr int kMaxSurfaceSide = 16384;

Uint8 ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also catches NaN
    if (v >= 1.0f) return 255;
    return static_cast<Uint8>(std::lround(v * 255.0f));
}

bool Finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

bool SameText(const char* a, const char* b) { return a != nullptr && b != nullptr && SDL_strcasecmp(a, b) == 0; }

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
    InputTranslator(int width, int height) : width_(static_cast<float>(width)), height_(static_cast<float>(height)) {}

    // The window system lost what was on screen: the next frame must be drawn in full.
    bool repaint = false;

    void Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches also arrive as synthetic mouse events; the finger events carry them.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    if (pointer_ != Pointer::None) return;
                    pointer_ = Pointer::Mouse;
                    Push(out, InputEvent::Kind::PointerDown, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                } else {
                    if (pointer_ != Pointer::Mouse) return;
                    pointer_ = Pointer::None;
                    Push(out, InputEvent::Kind::PointerUp, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                }
                return;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || pointer_ == Pointer::Finger) return;
                Push(out, InputEvent::Kind::PointerMove, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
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
        // SDL has already mapped these through the letterboxed logical size.
        float x = f.x * width_;
        float y = f.y * height_;
        if (f.type == SDL_FINGERDOWN) {
            if (pointer_ != Pointer::None) return;
            pointer_ = Pointer::Finger;
            finger_ = f.fingerId;
            Push(out, InputEvent::Kind::PointerDown, x, y);
            return;
        }
        if (pointer_ != Pointer::Finger || f.fingerId != finger_) return;
        if (f.type == SDL_FINGERMOTION) {
            Push(out, InputEvent::Kind::PointerMove, x, y);
        } else {
            pointer_ = Pointer::None;
            Push(out, InputEvent::Kind::PointerUp, x, y);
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

    void Push(std::vector<InputEvent>& out, InputEvent::Kind kind, float x, float y) {
        lastX_ = x;
        lastY_ = y;
        InputEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        out.push_back(event);
    }

    float width_;
    float height_;
    Pointer pointer_ = Pointer::None;
    SDL_FingerID finger_ = 0;
    float lastX_ = 0.0f;
    float lastY_ = 0.0f;
    bool background_ = false;
    bool quitInThisPoll_ = false;
};

}  // namespace

struct SdlBackend::Impl {
    SdlOptions options;
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* captureTarget = nullptr;
    std::map<int, SDL_Texture*> textures;
    std::unique_ptr<sdl::TextRenderer> text;
    std::unique_ptr<sdl::SdlAudio> audio;
    SdlClock clock;
    InputTranslator input;
    DrawList last;
    bool presented = false;

    explicit Impl(const SdlOptions& o) : options(o), input(o.width, o.height) {}

    ~Impl() {
        text.reset();
        for (auto& [id, texture] : textures) SDL_DestroyTexture(texture);
        textures.clear();
        if (captureTarget != nullptr) SDL_DestroyTexture(captureTarget);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        audio.reset();
        if (sdlStarted) SDL_Quit();
    }

    // How many output pixels one surface pixel covers on the current target.
    float RasterScale() const {
        float sx = 1.0f;
        float sy = 1.0f;
        SDL_RenderGetScale(renderer, &sx, &sy);
        float s = std::min(sx, sy);
        return s > 0.0f && std::isfinite(s) ? s : 1.0f;
    }

    void Render(const DrawList& list) {
        // The window has nothing behind it, so the clear colour is always opaque.
        SDL_SetRenderDrawColor(renderer, ToByte(list.clearColor.r), ToByte(list.clearColor.g),
                               ToByte(list.clearColor.b), 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        const float rasterScale = RasterScale();
        for (const DrawCommand& command : list.commands) {
            std::visit(
                [&](const auto& c) {
                    using T = std::decay_t<decltype(c)>;
                    if constexpr (std::is_same_v<T, DrawSprite>) {
                        DrawOne(c);
                    } else if constexpr (std::is_same_v<T, DrawRect>) {
                        DrawOne(c);
                    } else {
                        text->Draw(c, rasterScale);
                    }
                },
                command);
        }
    }

    void DrawOne(const DrawSprite& s) {
        auto it = textures.find(s.texture);
        if (it == textures.end()) return;
        if (!Finite(s.centerX, s.centerY, s.width, s.height) || !std::isfinite(s.angleDeg)) return;
        if (!(s.width > 0.0f) || !(s.height > 0.0f) || s.srcW <= 0 || s.srcH <= 0) return;
        Uint8 alpha = ToByte(s.tint.a);
        if (alpha == 0) return;
        SDL_Texture* texture = it->second;
        SDL_Rect src{s.srcX, s.srcY, s.srcW, s.srcH};
        SDL_FRect dst{s.centerX - s.width * 0.5f, s.centerY - s.height * 0.5f, s.width, s.height};
        SDL_SetTextureColorMod(texture, ToByte(s.tint.r), ToByte(s.tint.g), ToByte(s.tint.b));
        SDL_SetTextureAlphaMod(texture, alpha);
        if (s.angleDeg == 0.0f && !s.flipX) {
            // The plain copy: the software renderer's turning path builds a scratch surface
            // for every sprite, which most sprites (upright, unflipped) do not need.
            SDL_RenderCopyF(renderer, texture, &src, &dst);
        } else {
            SDL_RenderCopyExF(renderer, texture, &src, &dst, static_cast<double>(s.angleDeg), nullptr,
                              s.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
    }

    void DrawOne(const DrawRect& r) {
        if (!Finite(r.x, r.y, r.width, r.height) || !(r.width > 0.0f) || !(r.height > 0.0f)) return;
        Uint8 alpha = ToByte(r.color.a);
        if (alpha == 0) return;
        SDL_SetRenderDrawColor(renderer, ToByte(r.color.r), ToByte(r.color.g), ToByte(r.color.b), alpha);
        SDL_FRect rect{r.x, r.y, r.width, r.height};
        SDL_RenderFillRectF(renderer, &rect);
    }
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

    // The app paces frames with its own timer; a vsync'd present would stall it twice.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::string why = std::string("SDL could not start video: ") + SDL_GetError();
        SDL_Quit();
        return fail(why);
    }
    impl->sdlStarted = true;

    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless = SameText(driver, "offscreen") || SameText(driver, "dummy");
    const bool softwareOnly = headless || SameText(SDL_GetHint(SDL_HINT_RENDER_DRIVER), "software");
    if (softwareOnly) {
        // Otherwise the window surface is backed by GL: the whole GL stack loads for a
        // renderer that never uses it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }

    int windowW = options.width;
    int windowH = options.height;
    SDL_Rect usable;
    if (!headless && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && windowH > usable.h * 9 / 10) {
        // A tall portrait surface rarely fits a landscape monitor; start smaller, same shape.
        double fit = (usable.h * 0.9) / windowH;
        windowW = std::max(1, static_cast<int>(windowW * fit));
        windowH = std::max(1, static_cast<int>(windowH * fit));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowW,
                                    windowH, flags);
    if (impl->window == nullptr) return fail(std::string("SDL could not open a window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(impl->window, std::max(1, options.width / 4), std::max(1, options.height / 4));

    if (!softwareOnly) {
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    if (impl->renderer == nullptr) {
        // Pixels from the software renderer are the same run after run, which is what
        // tests on the headless drivers compare.
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (impl->renderer == nullptr) return fail(std::string("SDL could not create a renderer: ") + SDL_GetError());
    if (SDL_RenderSetLogicalSize(impl->renderer, options.width, options.height) != 0) {
        return fail(std::string("SDL could not letterbox the game surface: ") + SDL_GetError());
    }

    impl->audio = std::make_unique<sdl::SdlAudio>();
    impl->text = std::make_unique<sdl::TextRenderer>(impl->renderer);
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlBackend::~SdlBackend() {
    impl_.reset();
    g_backendAlive = false;
}

int SdlBackend::ScreenWidth() const { return impl_->options.width; }
int SdlBackend::ScreenHeight() const { return impl_->options.height; }

void SdlBackend::Poll(std::vector<InputEvent>& events) {
    impl_->input.BeginPoll();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) impl_->input.Translate(e, events);
    impl_->audio->Collect();
}

void SdlBackend::UploadTexture(int id, const Atlas& atlas) {
    auto old = impl_->textures.find(id);
    if (old != impl_->textures.end()) {
        SDL_DestroyTexture(old->second);
        impl_->textures.erase(old);
    }
    const std::uint64_t needed = static_cast<std::uint64_t>(std::max(atlas.width, 0)) *
                                 static_cast<std::uint64_t>(std::max(atlas.height, 0)) * 4u;
    if (atlas.width <= 0 || atlas.height <= 0 || atlas.width > kMaxSurfaceSide || atlas.height > kMaxSurfaceSide ||
        atlas.rgba.size() < needed) {
        std::fprintf(stderr, "tazzle: texture %d not uploaded: %dx%d sheet with %zu bytes of pixels\n", id,
                     atlas.width, atlas.height, atlas.rgba.size());
        return;
    }
    SDL_Texture* texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             atlas.width, atlas.height);
    if (texture == nullptr || SDL_UpdateTexture(texture, nullptr, atlas.rgba.data(), atlas.width * 4) != 0) {
        std::fprintf(stderr, "tazzle: texture %d not uploaded: %s\n", id, SDL_GetError());
        if (texture != nullptr) SDL_DestroyTexture(texture);
        return;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    impl_->textures[id] = texture;
}

void SdlBackend::Present(const DrawList& list) {
    // A frame like the last one is already on screen: a board at rest costs nothing to show.
    // The window system's damage (expose, resize, restore) forces a real draw.
    if (impl_->presented && !impl_->input.repaint && list == impl_->last) {
        impl_->text->EndFrame();  // the text cache still ages, so it stays bounded
        return;
    }
    impl_->input.repaint = false;
    impl_->last = list;
    impl_->presented = true;
    impl_->Render(list);
    SDL_RenderPresent(impl_->renderer);
    impl_->text->EndFrame();
}

bool SdlBackend::Capture(Image& out) {
    out = Image{};
    if (!impl_->presented) return false;
    const int w = impl_->options.width;
    const int h = impl_->options.height;
    if (impl_->captureTarget == nullptr) {
        impl_->captureTarget = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (impl_->captureTarget == nullptr) return false;
    }
    // Drawn again at exactly the surface size, so the picture does not depend on how big the
    // window is or on what the window system did with the last frame.
    if (SDL_SetRenderTarget(impl_->renderer, impl_->captureTarget) != 0) return false;
    impl_->Render(impl_->last);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    int read = SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4);
    SDL_SetRenderTarget(impl_->renderer, nullptr);
    if (read != 0) return false;
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    out.width = w;
    out.height = h;
    out.rgba = std::move(pixels);
    return true;
}

AudioOut& SdlBackend::Audio() { return *impl_->audio; }
Clock& SdlBackend::GetClock() { return impl_->clock; }

SdlStats SdlBackend::Stats() const {
    SdlStats stats;
    const char* driver = SDL_GetCurrentVideoDriver();
    stats.videoDriver = driver != nullptr ? driver : "";
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(impl_->renderer, &info) == 0 && info.name != nullptr) stats.renderer = info.name;
    stats.audioOpen = impl_->audio->IsOpen();
    stats.fontFound = impl_->text->HasFont();
    stats.cachedTextLines = impl_->text->CachedLineCount();
    stats.openFonts = impl_->text->OpenFontCount();
    stats.cachedSounds = impl_->audio->CachedClipCount();
    return stats;
}

}  // namespace engine
