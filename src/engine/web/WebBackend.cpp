/*
 * Builds each frame as one array of vertices and one list of batches, and hands both to the page
 * in a single call. Events travel the other way: the exported functions at the end find the
 * running backend through its static pointer, and input waits in a queue until Poll takes it.
 * Pictures of text are made on first use, found again by a key, and dropped by age counted in
 * frames. Captures depend on the page having accepted at least one frame.
 */
#include "engine/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/web/JsCalls.h"

namespace engine {
namespace {

// Null until Start succeeds. Nothing here resets it, so the backend has to outlive the page's
// calls.
WebBackend* instance = nullptr;

// Batches name what a run of quads is drawn from.
constexpr int kSheet = 0;
constexpr int kText = 1;
constexpr int kPlain = 2;

// A text's picture is dropped when nothing drew it for this many frames; the pictures are
// looked over once in this many.
constexpr long long kTextFrames = 180;
// Age is only checked on multiples of this, so a picture can outstay its limit. One last drawn in
// frame 100 has age 140 at frame 240 and stays; at frame 300 its age is 200 and it goes.
constexpr long long kTextSweepFrames = 60;

}  // namespace

double WebClock::MonotonicSeconds() { return emscripten_get_now() / 1000.0; }
std::int64_t WebClock::UnixSeconds() { return static_cast<std::int64_t>(tz_unix_seconds()); }
int WebClock::UtcOffsetSeconds() { return tz_utc_offset(); }

WebBackend* WebBackend::Instance() { return instance; }

bool WebBackend::Start() {
    int size[2] = {0, 0};
    if (tz_gfx_init(size) == 0) return false;
    tz_gfx_renderer();
    width_ = size[0];
    height_ = size[1];
    audio_.Start();
    // Set before input is switched on, so the first event already finds a backend to go to.
    instance = this;
    tz_input_init();
    return true;
}

void WebBackend::Push(const InputEvent& event) { queue_.push_back(event); }

// The page codes events and keys by the order of the engine's own enums.
static_assert(static_cast<int>(InputEvent::Kind::PointerDown) == 0 && static_cast<int>(InputEvent::Kind::PointerMove) == 1 &&
              static_cast<int>(InputEvent::Kind::PointerUp) == 2 && static_cast<int>(InputEvent::Kind::Key) == 3 &&
              static_cast<int>(InputEvent::Kind::Background) == 4 && static_cast<int>(InputEvent::Kind::Foreground) == 5);
static_assert(static_cast<int>(KeyCode::Escape) == 1 && static_cast<int>(KeyCode::A) == 2 &&
              static_cast<int>(KeyCode::Space) == 3 && static_cast<int>(KeyCode::Return) == 4);

// A code outside the enum is dropped before the cast, while an unknown key is still queued, as
// None. The hidden handler runs inside the page's own call, without waiting for the next Poll.
void WebBackend::FromPage(int code, float x, float y, int key) {
    if (code < 0 || code > 5) return;
    InputEvent event;
    event.kind = static_cast<InputEvent::Kind>(code);
    event.x = x;
    event.y = y;
    if (event.kind == InputEvent::Kind::Key) event.key = key >= 1 && key <= 4 ? static_cast<KeyCode>(key) : KeyCode::None;
    Push(event);
    if (event.kind == InputEvent::Kind::Background && onHidden_) onHidden_();
}

void WebBackend::Poll(std::vector<InputEvent>& events) {
    // Appended, so events the caller already holds stay in front, in order.
    events.insert(events.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

bool WebBackend::Loading() const { return tz_sheets_pending() > 0; }

void WebBackend::Resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
}

void WebBackend::UploadTexture(int id, const Atlas& atlas) {
    // Recorded even when no pixels are sent below. Present divides by these sizes to get texture
    // coordinates, hence the minimum of 1.
    sheets_[id] = SheetSize{static_cast<float>(std::max(1, atlas.width)), static_cast<float>(std::max(1, atlas.height))};
    if (!atlas.picture.empty()) {
        tz_sheet_picture(id, atlas.picture.c_str(), atlas.later ? 1 : 0);
    } else if (!atlas.rgba.empty() &&
               atlas.rgba.size() == static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(atlas.height) * 4) {
        // The page gets a pointer and two sizes but no byte count, so only a buffer of exactly
        // width * height * 4 bytes is passed on.
        tz_sheet_pixels(id, atlas.rgba.data(), atlas.width, atlas.height);
    }
}

// Counts the quad just added, so it must follow each AddQuad. Only the last batch can grow, which
// keeps the drawing order: two quads from sheet 3 and then a plain one give {0, 3, 2, 2, 0, 1}.
void WebBackend::Batch(int kind, int id) {
    const std::size_t n = batches_.size();
    if (n >= 3 && batches_[n - 3] == kind && batches_[n - 2] == id) {
        ++batches_[n - 1];
        return;
    }
    batches_.insert(batches_.end(), {kind, id, 1});
}

void WebBackend::AddQuad(float cx, float cy, float w, float h, float angleDeg, float u0, float v0, float u1, float v1,
                         const Color& tint) {
    const float hw = w * 0.5f;
    const float hh = h * 0.5f;
    float c = 1.0f;
    float s = 0.0f;
    if (angleDeg != 0.0f) {
        const float rad = angleDeg * 3.14159265358979f / 180.0f;
        c = std::cos(rad);
        s = std::sin(rad);
    }
    const float a = std::clamp(tint.a, 0.0f, 1.0f);
    // Colours go out premultiplied: red 1.0 at alpha 0.5 is sent as 0.5.
    const float r = tint.r * a, g = tint.g * a, b = tint.b * a;
    const float corners[4][4] = {{-hw, -hh, u0, v0}, {hw, -hh, u1, v0}, {hw, hh, u1, v1}, {-hw, hh, u0, v1}};
    for (const auto& k : corners) {
        // Eight floats a corner, 32 a quad, which Present relies on when it counts quads. With y
        // running down, a positive angle turns clockwise: at 90 degrees the corner (hw, -hh) lands
        // at (hh, hw).
        verts_.insert(verts_.end(), {cx + k[0] * c - k[1] * s, cy + k[0] * s + k[1] * c, k[2], k[3], r, g, b, a});
    }
}

// Finds or makes the picture for a text. The key holds what the page is given to set it; colour
// and scale stay out, so a text that fades or grows reuses its picture. The reference holds until
// the sweep in Present erases the entry.
const WebBackend::TextEntry& WebBackend::Text(const DrawText& text) {
    const int outline = text.outlinePx > 0.0f && text.outlineColor.a > 0.0f
                            ? static_cast<int>(std::lround(std::min(text.outlinePx, 64.0f)))
                            : 0;
    // Whole pixels, so boxes 200.2 and 200.9 wide share one picture; -1 stands for no fitting.
    const float fit = text.shrinkToFit ? std::floor(std::max(0.0f, text.width)) : -1.0f;
    char head[96];
    std::snprintf(head, sizeof head, "%.2f|%d|%d|%.0f|%d|", static_cast<double>(text.sizePx), text.bold ? 1 : 0,
                  outline, static_cast<double>(fit), static_cast<int>(text.align));
    std::string key = head;
    key += text.text;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextEntry entry;
        entry.id = nextTextId_++;
        float out[6] = {};
        const float size = std::min(std::max(text.sizePx, 1.0f), 1000.0f);
        tz_text_define(entry.id, text.text.c_str(), size, text.bold ? 1 : 0, outline, fit, static_cast<int>(text.align),
                       out);
        entry.width = out[0];
        entry.layerHeight = out[1];
        entry.inset = out[2];
        entry.blockWidth = out[3];
        entry.blockHeight = out[4];
        entry.layers = static_cast<int>(out[5]);
        it = texts_.emplace(std::move(key), entry).first;
    }
    // Marked on a hit as well as on a miss, which is what keeps a text in use from being swept.
    it->second.lastUsed = frame_;
    return it->second;
}

void WebBackend::AddText(const DrawText& text) {
    if (text.text.empty() || !(text.sizePx > 0.0f) || !std::isfinite(text.x) || !std::isfinite(text.y) ||
        !std::isfinite(text.width) || !std::isfinite(text.height)) {
        return;
    }
    const float s = text.scale;
    // Written as a negated comparison so that NaN fails too; the box width is divided by this
    // below.
    if (!(s > 0.0f) || !std::isfinite(s)) return;
    const bool outlined = text.outlinePx > 0.0f && text.outlineColor.a > 0.0f;
    if (text.color.a <= 0.0f && !outlined) return;
    const TextEntry& t = Text(text);
    // Set in the box as it is without the scale, about the same centre, then scaled whole.
    const float cx = text.x + text.width * 0.5f;
    const float cy = text.y + text.height * 0.5f;
    // Dividing here cancels the scaling about the centre: a box 200 wide at scale 2 is set as 100,
    // so left-aligned text starts at cx - 50 and is scaled out to cx - 100, the box's real edge.
    const float w = text.width / s;
    float left = text.align == TextAlign::Left    ? cx - w * 0.5f
                 : text.align == TextAlign::Right ? cx + w * 0.5f - t.blockWidth
                                                  : cx - t.blockWidth * 0.5f;
    float top = cy - t.blockHeight * 0.5f;
    if (s == 1.0f) {
        // Whole pixels, so the glyphs are copied rather than resampled.
        left = std::round(left);
        top = std::round(top);
    }
    // The picture reaches past the text block by the inset, so its corner lies that much up and
    // left of the block's.
    const float qx = cx + (left - t.inset + t.width * 0.5f - cx) * s;
    const float qy = cy + (top - t.inset + t.layerHeight * 0.5f - cy) * s;
    const float qw = t.width * s;
    const float qh = t.layerHeight * s;
    const float layer = 1.0f / static_cast<float>(t.layers);
    // Two layers are stacked in one picture, fill in the top half (v 0 to 0.5) and outline in the
    // bottom half. The outline is added first so the fill covers it.
    if (t.layers == 2) {
        AddQuad(qx, qy, qw, qh, 0.0f, 0.0f, layer, 1.0f, 1.0f, text.outlineColor);
        Batch(kText, t.id);
    }
    if (text.color.a > 0.0f) {
        AddQuad(qx, qy, qw, qh, 0.0f, 0.0f, 0.0f, 1.0f, layer, text.color);
        Batch(kText, t.id);
    }
}

void WebBackend::Present(const DrawList& list) {
    if (presentEvery_ > 0.0) {
        const double now = clock_.MonotonicSeconds();
        // A frame held back leaves the frame counter alone, so texts do not age by it. Until the
        // page has accepted one frame, nothing is held back.
        if (presented_ && now - lastPresent_ < presentEvery_) return;
        lastPresent_ = now;
    }
    ++frame_;
    verts_.clear();
    batches_.clear();
    for (const DrawCommand& command : list.commands) {
        if (const auto* sprite = std::get_if<DrawSprite>(&command)) {
            auto sheet = sheets_.find(sprite->texture);
            if (sheet == sheets_.end()) continue;
            const float iw = 1.0f / sheet->second.width;
            const float ih = 1.0f / sheet->second.height;
            float u0 = static_cast<float>(sprite->srcX) * iw;
            float u1 = static_cast<float>(sprite->srcX + sprite->srcW) * iw;
            const float v0 = static_cast<float>(sprite->srcY) * ih;
            const float v1 = static_cast<float>(sprite->srcY + sprite->srcH) * ih;
            // Swapping the texture edges mirrors the picture inside the quad, so the turn keeps
            // its direction.
            if (sprite->flipX) std::swap(u0, u1);
            AddQuad(sprite->centerX, sprite->centerY, sprite->width, sprite->height, sprite->angleDeg, u0, v0, u1, v1,
                    sprite->tint);
            Batch(kSheet, sprite->texture);
        } else if (const auto* rect = std::get_if<DrawRect>(&command)) {
            AddQuad(rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f, rect->width, rect->height, 0.0f, 0.0f,
                    0.0f, 1.0f, 1.0f, rect->color);
            Batch(kPlain, 0);
        } else if (const auto* text = std::get_if<DrawText>(&command)) {
            AddText(*text);
        }
    }
    const int quads = static_cast<int>(verts_.size() / 32);
    if (tz_present(verts_.data(), quads, batches_.data(), static_cast<int>(batches_.size() / 3), list.clearColor.r,
                   list.clearColor.g, list.clearColor.b) != 0) {
        presented_ = true;
    }
    // Runs after drawing, when the texts of this frame have age 0 and cannot be dropped.
    if (frame_ % kTextSweepFrames != 0) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > kTextFrames) {
            tz_text_forget(it->second.id);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

bool WebBackend::Capture(Image& out) {
    out = Image{};
    if (!presented_) return false;
    // Filled apart from the result, so a failed capture leaves the caller an empty image.
    Image image{width_, height_, {}};
    image.rgba.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    if (tz_capture(image.rgba.data()) == 0) return false;
    out = std::move(image);
    return true;
}

bool WebBackend::CapturePngLater(const std::string& path, CaptureDone done) {
    if (!presented_) return false;
    const int id = nextPng_++;
    if (tz_capture_png(id, path.c_str()) == 0) return false;
    // Kept only once the page has agreed, so its answer must come after this call; on false the
    // callback is never run.
    pngsPending_[id] = std::move(done);
    return true;
}

void WebBackend::PngDone(int id, int status) {
    const auto it = pngsPending_.find(id);
    if (it == pngsPending_.end()) return;
    CaptureDone done = std::move(it->second);
    // Removed before the callback runs, so a second answer for the same id is ignored and the
    // callback may ask for another capture.
    pngsPending_.erase(it);
    CaptureResult result;
    if (status == 0) {
        result.status = CaptureResult::Status::Written;
    } else if (status == 2) {
        result.status = CaptureResult::Status::WriteFailed;
        result.error.reason = "the browser could not make the picture";
        result.error.detail = "the browser could not encode or keep the picture of the screen";
    } else {
        result.status = CaptureResult::Status::NoPicture;
    }
    done(result);
}

}  // namespace engine

// The page resized the canvas to these pixels.
extern "C" EMSCRIPTEN_KEEPALIVE void tz_resize(int width, int height) {
    if (engine::WebBackend* backend = engine::WebBackend::Instance()) backend->Resize(width, height);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tz_capture_png_done(int id, int status) {
    if (engine::WebBackend* backend = engine::WebBackend::Instance()) backend->PngDone(id, status);
}

// The page's events, as tazzle_backend.js hands them over.
extern "C" EMSCRIPTEN_KEEPALIVE void tz_input(int code, float x, float y, int key) {
    if (engine::WebBackend* backend = engine::WebBackend::Instance()) backend->FromPage(code, x, y, key);
}
