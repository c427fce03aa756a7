// The backend for tests, the bot and benchmarks: no window, fixed frames, input pushed in by
// the caller, a clock the caller moves, sounds counted instead of played.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/Backend.h"

namespace engine {

class HeadlessClock : public Clock {
public:
    double MonotonicSeconds() override { return monotonic; }
    std::int64_t UnixSeconds() override { return unix; }
    int UtcOffsetSeconds() override { return utcOffset; }
    void Advance(double seconds) {
        monotonic += seconds;
        unixFraction += seconds;
        auto whole = static_cast<std::int64_t>(unixFraction);
        unix += whole;
        unixFraction -= static_cast<double>(whole);
    }

    double monotonic = 0.0;
    std::int64_t unix = 1798761600;  // 2027-01-01 00:00:00 UTC
    double unixFraction = 0.0;
    int utcOffset = 0;
};

class HeadlessAudio : public AudioOut {
public:
    int Play(const PcmBuffer& samples, float volume, bool loop) override;
    void Stop(int voice) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    bool Available() const override { return available; }
    // Voices end after their length in logical frames.
    void AdvanceFrame();

    bool available = true;  // false stands for a machine with no sound device

    struct Voice {
        PcmBuffer samples;
        float volume = 1.0f;
        bool loop = false;
        bool paused = false;
        double position = 0.0;  // seconds
    };
    std::map<int, Voice> voices;
    int playCount = 0;

private:
    int next_ = 1;
};

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(int width = 1080, int height = 1920) : width_(width), height_(height) {}

    int ScreenWidth() const override { return width_; }
    int ScreenHeight() const override { return height_; }
    // The screen turned or the window changed: the next frame is for this size.
    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    void Poll(std::vector<InputEvent>& events) override;
    void UploadTexture(int id, const Atlas& atlas) override;
    void Present(const DrawList& list) override;
    bool Capture(Image& out) override;
    AudioOut& Audio() override { return audio_; }
    Clock& GetClock() override { return clock_; }

    // Events handed to the engine at the next frame.
    void Push(const InputEvent& e) { queued_.push_back(e); }
    // Screen pixels, origin at the top left, as a window would report them.
    void PointerDown(float x, float y) { Push({InputEvent::Kind::PointerDown, x, y}); }
    void PointerMove(float x, float y) { Push({InputEvent::Kind::PointerMove, x, y}); }
    void PointerUp(float x, float y) { Push({InputEvent::Kind::PointerUp, x, y}); }
    void Key(KeyCode key) { Push({InputEvent::Kind::Key, 0, 0, key}); }

    HeadlessClock& clock() { return clock_; }
    HeadlessAudio& audio() { return audio_; }
    int presentCount() const { return presents_; }
    int uploadCount() const { return uploads_; }

    // A test that reads what a sprite shows keeps the sheets it is given (a phone-sized sheet
    // is tens of megabytes, so nothing else does).
    bool keepTextures = false;
    std::map<int, Atlas> textures;

private:
    int width_;
    int height_;
    std::vector<InputEvent> queued_;
    HeadlessClock clock_;
    HeadlessAudio audio_;
    int presents_ = 0;
    int uploads_ = 0;
};

}  // namespace engine
