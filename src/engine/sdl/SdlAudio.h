// Sound through SDL_mixer. Without a sound device the game carries on muted: every call is
// then a harmless no-op and Play answers 0.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/Backend.h"

namespace engine::sdl {

class SdlAudio final : public AudioOut {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool IsOpen() const { return open_; }

    int Play(const PcmBuffer& samples, float volume, bool loop) override;
    void Stop(int voice) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    bool Available() const override { return open_; }
    bool Prepare(const PcmBuffer& samples, double budgetSeconds) override;

    // For a quit that ends the process: every channel and the device stop at once, and the
    // device is left open for the process's end to close. SDL sleeps out two of its buffers
    // (46 ms here) when it closes a device, paused or not, and that was most of what a quit
    // waited for. The next SdlAudio of the process takes the device over.
    void LeaveForProcessEnd();

    // Frees converted clips whose buffer is gone and that no channel is playing. Called once
    // a frame and before every Play.
    void Collect();
    std::size_t CachedClipCount() const { return clips_.size(); }

    static constexpr int kChannels = 32;

private:
    // One clip converted to the device format. The mixer chunk points into `pcm`.
    struct Clip {
        std::weak_ptr<const std::vector<float>> source;
        const std::vector<float>* raw = nullptr;
        std::size_t sampleCount = 0;
        std::vector<Uint8> pcm;
        Mix_Chunk* chunk = nullptr;
    };
    // Which voice owns a channel; a voice whose channel went quiet or was handed to another
    // voice no longer controls it.
    struct Slot {
        int voice = 0;
        Clip* clip = nullptr;
    };

    Clip* Find(const PcmBuffer& samples);
    Clip* FindOrConvert(const PcmBuffer& samples);
    // The device takes 16-bit samples at the clips' own rate: each sample converts on its
    // own, so a clip can be converted a part at a time.
    bool Direct() const { return deviceFormat_ == AUDIO_S16SYS && deviceRate_ == kAudioSampleRate && deviceChannels_ > 0; }
    // Samples [from, to) of `in` into `out`, laid out for the device.
    void ConvertDirect(const std::vector<float>& in, std::size_t from, std::size_t to, Uint8* out) const;
    // Takes a clip whose `pcm` holds every sample for the device.
    Clip* Keep(std::unique_ptr<Clip> clip, const PcmBuffer& samples);
    int ChannelOf(int voice) const;

    bool open_ = false;
    bool subsystemStarted_ = false;
    bool leftForProcessEnd_ = false;
    int deviceRate_ = kAudioSampleRate;
    Uint16 deviceFormat_ = AUDIO_S16SYS;
    int deviceChannels_ = 2;
    std::vector<std::unique_ptr<Clip>> clips_;
    // The clip Prepare is converting, and how far it has got.
    std::unique_ptr<Clip> preparing_;
    PcmBuffer preparingSource_;
    std::size_t prepared_ = 0;
    std::vector<Slot> slots_;
    int nextVoice_ = 1;
};

}  // namespace engine::sdl
