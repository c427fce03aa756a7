// The backend that runs the game in a browser: a canvas drawn with WebGL, text set by the
// browser, WebAudio, pointer and touch events, the page's visibility as background and
// foreground. The JavaScript half lives in tazzle_backend.js; game and engine code never see
// either.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Backend.h"
#include "engine/web/WebAudio.h"

namespace engine {

class WebClock : public Clock {
public:
    double MonotonicSeconds() override;
    std::int64_t UnixSeconds() override;
    int UtcOffsetSeconds() override;
};

class WebBackend final : public Backend {
public:
    // False, with the page told why, when the browser cannot draw the game.
    bool Start();

    int ScreenWidth() const override { return width_; }
    int ScreenHeight() const override { return height_; }
    void Poll(std::vector<InputEvent>& events) override;
    void UploadTexture(int id, const Atlas& atlas) override;
    void Present(const DrawList& list) override;
    bool Capture(Image& out) override;
    // The browser takes the picture now and encodes it on a worker of its own.
    bool CapturePngLater(const std::string& path, CaptureDone done) override;
    // From the page, once a picture asked for is on disk (status 0), or is not (1 no picture,
    // 2 not written).
    void PngDone(int id, int status);
    AudioOut& Audio() override { return audio_; }
    Clock& GetClock() override { return clock_; }

    // From the page's events, in the order they came.
    void Push(const InputEvent& event);
    // An event as the page's script codes it, in the order of InputEvent::Kind: 0 down, 1 move,
    // 2 up, 3 key (in the order of KeyCode: 1 Escape, 2 A, 3 Space, 4 Return), 4 hidden, 5 shown.
    void FromPage(int code, float x, float y, int key);
    // Called right after the page was hidden: it may never run another frame.
    void OnHidden(std::function<void()> handler) { onHidden_ = std::move(handler); }
    // The canvas now has this many pixels (the screen turned, or the window changed): the next
    // frame is laid out and drawn for it.
    void Resize(int width, int height);
    // While the sheets are still arriving nothing is drawn.
    bool Loading() const;
    // Draws at most this often (wall seconds), for runs that go faster than the screen; 0: every
    // frame asked.
    void LimitPresents(double seconds) { presentEvery_ = seconds; }

    // The one backend of the page, for the page's events.
    static WebBackend* Instance();

private:
    struct SheetSize {
        float width = 1.0f;
        float height = 1.0f;
    };
    struct TextEntry {
        int id = 0;
        long long lastUsed = 0;
        float width = 0.0f, layerHeight = 0.0f, inset = 0.0f, blockWidth = 0.0f, blockHeight = 0.0f;
        int layers = 1;
    };
    void AddQuad(float cx, float cy, float w, float h, float angleDeg, float u0, float v0, float u1, float v1,
                 const Color& tint);
    void Batch(int kind, int id);
    void AddText(const DrawText& text);
    const TextEntry& Text(const DrawText& text);

    int width_ = 540;
    int height_ = 960;
    WebClock clock_;
    WebAudio audio_;
    std::vector<InputEvent> queue_;
    std::function<void()> onHidden_;
    std::map<int, SheetSize> sheets_;
    std::unordered_map<std::string, TextEntry> texts_;
    int nextTextId_ = 1;
    long long frame_ = 0;
    std::vector<float> verts_;
    std::vector<int> batches_;  // kind, id, quad count
    double presentEvery_ = 0.0;
    double lastPresent_ = -1e9;
    bool presented_ = false;
    std::map<int, CaptureDone> pngsPending_;
    int nextPng_ = 1;
};

}  // namespace engine
