// The backend that runs the game on a real machine through SDL2: a resizable portrait window
// whose pixels it draws itself, mouse, touch and keys, SDL_ttf text and SDL_mixer sound. SDL
// stays behind this header so game and engine code never see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"

namespace engine {

struct SdlOptions {
    int width = 540;  // game surface size in pixels, portrait
    int height = 960;
    std::string title = "Tazzle";
    bool hidden = false;  // no visible window (still renders; for tests)
    // Big repairs split with a helper thread; the pixels are the same either way.
    bool shareDrawing = true;
};

// What the backend ended up with, for logs and tests.
struct SdlStats {
    std::string videoDriver;
    // How frames reach the window: "surface", the window system's own pixels, or "texture
    // surface", a texture SDL puts on screen where the window system has no such pixels.
    std::string renderer;
    bool audioOpen = false;
    bool fontFound = false;
    std::size_t cachedTextLines = 0;
    std::size_t openFonts = 0;
    std::size_t cachedSounds = 0;
    std::size_t cachedSprites = 0;
    // What the backend's caches hold: made pictures of sprites, the sheets' halvings, lines of
    // text.
    std::size_t spriteBytes = 0;
    std::size_t halvingBytes = 0;
    std::size_t textBytes = 0;
    // How presented frames were drawn: everything, only what changed, or not at all.
    std::uint64_t fullRedraws = 0;
    std::uint64_t partialRedraws = 0;
    std::uint64_t skippedFrames = 0;
    // Redraws the helper thread took a share of, how many parts it drew, and its CPU time.
    std::uint64_t sharedRedraws = 0;
    std::uint64_t helperParts = 0;
    double helperCpuSeconds = 0.0;
    // Times the heap's free memory was handed back (MemoryTrim).
    std::uint64_t memoryTrims = 0;
};

class SdlBackend final : public Backend {
public:
    // nullptr and a one-line reason in `error` when SDL cannot start video. Only one can be
    // alive at a time, since SDL itself is process-wide.
    static std::unique_ptr<SdlBackend> Create(const SdlOptions& options, std::string& error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    void Poll(std::vector<InputEvent>& events) override;
    void UploadTexture(int id, const Atlas& atlas) override;
    void Present(const DrawList& list) override;
    // False (and `out` emptied) until the first Present.
    bool Capture(Image& out) override;
    // The picture kept for the window, at window pixels, as the last frames left it: a full
    // redraw of the last frame (Capture) must give the same pixels.
    bool CaptureKeptFrame(Image& out);
    AudioOut& Audio() override;
    Clock& GetClock() override;

    SdlStats Stats() const;

    // The quit of the process: the sound stops now, and the audio device is left for the
    // process's end to close instead of being drained (see SdlAudio::LeaveForProcessEnd).
    // Everything the game keeps must be written before.
    void EndWithProcess();

    struct Impl;

private:
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
