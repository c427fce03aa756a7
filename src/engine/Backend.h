// The one interface between the engine and the machine it runs on: a window (or none), input,
// drawing, sound and the clock. The SDL2 backend and the headless backend implement it; game
// code never sees it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Atlas.h"
#include "engine/DrawList.h"
#include "engine/FileWrite.h"

namespace engine {

enum class KeyCode { None, Escape, A, Space, Return };

// Everything the backend saw since the last poll, in the order it happened. Pointer positions
// are window pixels with the origin at the top left.
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Key, Background, Foreground, Quit };
    Kind kind = Kind::PointerMove;
    float x = 0.0f;
    float y = 0.0f;
    KeyCode key = KeyCode::None;
};

// Mono PCM at 44100 Hz, samples in -1..1. Shared so a voice can outlive the clip that made it.
using PcmBuffer = std::shared_ptr<const std::vector<float>>;
constexpr int kAudioSampleRate = 44100;

class AudioOut {
public:
    virtual ~AudioOut() = default;
    // Starts a voice; returns its id, or 0 when nothing can play (no device).
    virtual int Play(const PcmBuffer& samples, float volume, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    // False when no sound can be heard at all (no device opened): nothing need be made to play.
    virtual bool Available() const { return true; }
    // Readies a long clip for Play a part at a time, spending about `budgetSeconds` a call,
    // so that starting it costs a frame nothing; true once it is ready (at once, where
    // nothing needs readying).
    virtual bool Prepare(const PcmBuffer& samples, double budgetSeconds) {
        (void)samples;
        (void)budgetSeconds;
        return true;
    }
};

// Time as the outside world tells it. Tests and scripts drive the headless one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double MonotonicSeconds() = 0;  // any origin; only differences count
    virtual std::int64_t UnixSeconds() = 0;  // wall clock, universal time
    virtual int UtcOffsetSeconds() = 0;      // local time minus universal time
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// What became of a picture of the screen asked for as a PNG file.
struct CaptureResult {
    enum class Status { Written, NoPicture, WriteFailed };
    Status status = Status::NoPicture;
    WriteError error;  // WriteFailed: why
};
using CaptureDone = std::function<void(const CaptureResult&)>;

class Backend {
public:
    virtual ~Backend() = default;
    // Size of the game's drawing surface in pixels (portrait).
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // Appends what happened since the last call. Called once at the start of every frame.
    virtual void Poll(std::vector<InputEvent>& events) = 0;
    // Replaces (or creates) texture `id` with the sheet's pixels.
    virtual void UploadTexture(int id, const Atlas& atlas) = 0;
    virtual void Present(const DrawList& list) = 0;
    // The last presented frame; false when this backend draws nothing.
    virtual bool Capture(Image& out) = 0;
    // Writes the last presented frame to `path` as an RGB PNG away from the frames, and calls
    // `done` in a later frame's time, once the file is there or has failed. False when this
    // backend cannot: the engine then encodes it at once (a browser's frame held for a big
    // screen's picture is a frozen game). `done` must only note the result.
    virtual bool CapturePngLater(const std::string& path, CaptureDone done) {
        (void)path;
        (void)done;
        return false;
    }
    virtual AudioOut& Audio() = 0;
    virtual Clock& GetClock() = 0;
};

}  // namespace engine
