#include "engine/sdl/SdlAudio.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace engine::sdl {
namespace {

// Volumes outside 0 to 1 go to the nearer end, and 0.5 becomes 64 of the mixer's 128. A very faint
// volume can round down to 0.
int MixerVolume(float volume) {
    if (!(volume > 0.0f)) return 0;  // also NaN
    if (volume >= 1.0f) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(volume * static_cast<float>(MIX_MAX_VOLUME)));
}

bool SameBuffer(const std::weak_ptr<const std::vector<float>>& a, const PcmBuffer& b) {
    // Ownership, not the address: a new buffer allocated where a freed one lived is a
    // different clip.
    return !a.owner_before(b) && !b.owner_before(a);
}

// NaN would make the conversion to an integer undefined.
float Clean(float s) { return std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f; }

// A device an earlier SdlAudio of this process left open at its quit (LeaveForProcessEnd).
bool g_deviceLeftOpen = false;

}  // namespace

SdlAudio::SdlAudio() {
    const bool takeOver = g_deviceLeftOpen;
    g_deviceLeftOpen = false;
    if (!takeOver && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "tazzle: sound off, no audio subsystem: %s\n", SDL_GetError());
        return;
    }
    subsystemStarted_ = true;
    if (takeOver) {
        SDL_PauseAudio(0);
    } else if (Mix_OpenAudio(kAudioSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        std::fprintf(stderr, "tazzle: sound off, no audio device: %s\n", Mix_GetError());
        return;
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) {
        std::fprintf(stderr, "tazzle: sound off, the audio device did not say its format: %s\n", Mix_GetError());
        Mix_CloseAudio();
        return;
    }
    deviceRate_ = rate;
    deviceFormat_ = format;
    deviceChannels_ = channels;
    int allocated = Mix_AllocateChannels(kChannels);
    slots_.resize(static_cast<std::size_t>(std::max(allocated, 0)));
    open_ = !slots_.empty();
    if (!open_) Mix_CloseAudio();
}

SdlAudio::~SdlAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& clip : clips_) Mix_FreeChunk(clip->chunk);
        clips_.clear();
        if (leftForProcessEnd_) {
            g_deviceLeftOpen = true;
            return;
        }
        Mix_CloseAudio();
    }
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::LeaveForProcessEnd() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    // Once this returns, SDL's thread feeds the device silence and no longer calls the mixer,
    // so the clips it played can go.
    SDL_PauseAudio(1);
    leftForProcessEnd_ = true;
}

SdlAudio::Clip* SdlAudio::Find(const PcmBuffer& samples) {
    for (auto& clip : clips_) {
        if (clip->raw == samples.get() && SameBuffer(clip->source, samples) && clip->sampleCount == samples->size()) {
            return clip.get();
        }
    }
    return nullptr;
}

void SdlAudio::ConvertDirect(const std::vector<float>& in, std::size_t from, std::size_t to, Uint8* out) const {
    const auto channels = static_cast<std::size_t>(deviceChannels_);
    // `out` is the start of the whole buffer, not of the slice, so slices can be written one after
    // another: with two channels, sample 16384 starts at value 32768.
    auto* at = reinterpret_cast<Sint16*>(out) + from * channels;
    for (std::size_t i = from; i < to; ++i) {
        const float s = Clean(in[i]);
        // The scale is 32767 so that 1.0 fits; 0.5 gives 16383 after truncation. Full negative is
        // handled apart to reach -32768.
        const auto v = static_cast<Sint16>(s <= -1.0f ? -32768 : static_cast<int>(s * 32767.0f));
        for (std::size_t c = 0; c < channels; ++c) *at++ = v;
    }
}

SdlAudio::Clip* SdlAudio::Keep(std::unique_ptr<Clip> clip, const PcmBuffer& samples) {
    if (clip->pcm.empty()) return nullptr;
    // The chunk points straight into `pcm` instead of copying it, so `pcm` must have its final
    // size by now and live as long as the chunk. Moving the unique_ptr into `clips_` leaves the
    // clip and its bytes where they are.
    clip->chunk = Mix_QuickLoad_RAW(clip->pcm.data(), static_cast<Uint32>(clip->pcm.size()));
    if (clip->chunk == nullptr) return nullptr;
    clip->source = samples;
    clip->raw = samples.get();
    clip->sampleCount = samples->size();
    clips_.push_back(std::move(clip));
    return clips_.back().get();
}

SdlAudio::Clip* SdlAudio::FindOrConvert(const PcmBuffer& samples) {
    if (Clip* found = Find(samples)) return found;
    // Asked to play before it was ready: the rest is converted now.
    if (preparing_ != nullptr && preparingSource_ == samples) {
        // The huge budget makes Prepare run to the end. It does not come back here, since it sets
        // `preparing_` only on its direct path.
        Prepare(samples, 1e9);
        if (Clip* found = Find(samples)) return found;
    }

    auto clip = std::make_unique<Clip>();
    if (Direct()) {
        clip->pcm.resize(samples->size() * static_cast<std::size_t>(deviceChannels_) * sizeof(Sint16));
        ConvertDirect(*samples, 0, samples->size(), clip->pcm.data());
        return Keep(std::move(clip), samples);
    }
    // Clean the input first: the float-to-integer conversion is undefined for NaN.
    std::vector<float> clean(samples->begin(), samples->end());
    for (float& s : clean) s = Clean(s);

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, kAudioSampleRate, deviceFormat_, static_cast<Uint8>(deviceChannels_),
                          deviceRate_) < 0) {
        return nullptr;
    }
    std::size_t bytes = clean.size() * sizeof(float);
    // SDL converts in place and may need `len_mult` times the input on the way, with lengths held
    // in an int. Clips too long for that are refused.
    if (bytes > static_cast<std::size_t>(INT_MAX / std::max(cvt.len_mult, 1))) return nullptr;
    clip->pcm.resize(bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(clip->pcm.data(), clean.data(), bytes);
    cvt.len = static_cast<int>(bytes);
    cvt.buf = clip->pcm.data();
    if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    // When the device already takes this format, the copied input is the result. Otherwise
    // `len_cvt` says how much of the buffer holds sound, and the rest is cut off before Keep makes
    // the chunk.
    std::size_t converted = cvt.needed != 0 ? static_cast<std::size_t>(cvt.len_cvt) : bytes;
    clip->pcm.resize(converted);
    return Keep(std::move(clip), samples);
}

bool SdlAudio::Prepare(const PcmBuffer& samples, double budgetSeconds) {
    if (!open_ || !samples || samples->empty() || Find(samples) != nullptr) return true;
    if (!Direct()) {
        // Converted whole, resampling and all, as Play would.
        FindOrConvert(samples);
        return true;
    }
    if (preparing_ == nullptr || preparingSource_ != samples) {
        preparing_ = std::make_unique<Clip>();
        preparingSource_ = samples;
        prepared_ = 0;
        // Reserved, not filled: the pages are touched a slice at a time, since fresh memory
        // costs as much as the conversion.
        preparing_->pcm.reserve(samples->size() * static_cast<std::size_t>(deviceChannels_) * sizeof(Sint16));
    }
    // A few thousand samples at a time between looks at the clock.
    constexpr std::size_t kSamplesAtATime = 16384;
    using Clock = std::chrono::steady_clock;
    const auto until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budgetSeconds));
    // At least one slice is done even with no budget, so repeated calls do finish. With 40000
    // samples and a budget of 0, the calls end at 16384, 32768 and 40000, and the third returns
    // true.
    do {
        const std::size_t to = std::min(samples->size(), prepared_ + kSamplesAtATime);
        preparing_->pcm.resize(to * static_cast<std::size_t>(deviceChannels_) * sizeof(Sint16));
        ConvertDirect(*samples, prepared_, to, preparing_->pcm.data());
        prepared_ = to;
    } while (prepared_ < samples->size() && Clock::now() < until);
    if (prepared_ < samples->size()) return false;
    Keep(std::move(preparing_), samples);
    preparing_.reset();
    preparingSource_.reset();
    return true;
}

void SdlAudio::Collect() {
    if (!open_) return;
    for (auto it = clips_.begin(); it != clips_.end();) {
        Clip* clip = it->get();
        if (!clip->source.expired()) {
            ++it;
            continue;
        }
        bool playing = false;
        for (std::size_t ch = 0; ch < slots_.size(); ++ch) {
            // A slot keeps its clip after the sound ends, so the channel has to be asked as well.
            if (slots_[ch].clip == clip && Mix_Playing(static_cast<int>(ch)) != 0) playing = true;
        }
        if (playing) {
            ++it;
            continue;
        }
        // No slot may keep a pointer to a freed clip: a new clip at the same address would seem to
        // be the one it played.
        for (Slot& slot : slots_) {
            if (slot.clip == clip) slot = Slot{};
        }
        Mix_FreeChunk(clip->chunk);
        it = clips_.erase(it);
    }
}

int SdlAudio::Play(const PcmBuffer& samples, float volume, bool loop) {
    if (!open_ || !samples || samples->empty()) return 0;
    Collect();
    Clip* clip = FindOrConvert(samples);
    if (clip == nullptr) return 0;

    // Choosing the channel here, rather than letting the mixer pick, lets its volume be set
    // before the first sample is mixed.
    int channel = -1;
    for (std::size_t ch = 0; ch < slots_.size(); ++ch) {
        if (Mix_Playing(static_cast<int>(ch)) == 0) {
            channel = static_cast<int>(ch);
            break;
        }
    }
    if (channel < 0) return 0;
    Mix_Volume(channel, MixerVolume(volume));
    if (Mix_PlayChannel(channel, clip->chunk, loop ? -1 : 0) < 0) {
        slots_[static_cast<std::size_t>(channel)] = Slot{};
        return 0;
    }
    int voice = nextVoice_;
    // Wraps to 1, leaving 0 to mean that nothing was started.
    nextVoice_ = nextVoice_ == INT_MAX ? 1 : nextVoice_ + 1;
    // Overwriting the slot also retires the voice that had this channel before: ChannelOf no
    // longer finds it.
    slots_[static_cast<std::size_t>(channel)] = Slot{voice, clip};
    return voice;
}

int SdlAudio::ChannelOf(int voice) const {
    if (!open_ || voice <= 0) return -1;
    for (std::size_t ch = 0; ch < slots_.size(); ++ch) {
        if (slots_[ch].voice == voice) {
            // A finished voice has lost its channel even if nothing has taken it yet.
            return Mix_Playing(static_cast<int>(ch)) != 0 ? static_cast<int>(ch) : -1;
        }
    }
    return -1;
}

void SdlAudio::Stop(int voice) {
    int ch = ChannelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    // The clip stays in the slot; Collect clears it before freeing the clip.
    slots_[static_cast<std::size_t>(ch)].voice = 0;
}

// A voice that has ended gives -1, so an old number can't pause a newer sound on the same channel.
void SdlAudio::Pause(int voice) {
    int ch = ChannelOf(voice);
    if (ch >= 0) Mix_Pause(ch);
}

void SdlAudio::Resume(int voice) {
    int ch = ChannelOf(voice);
    if (ch >= 0) Mix_Resume(ch);
}

void SdlAudio::SetVolume(int voice, float volume) {
    int ch = ChannelOf(voice);
    if (ch >= 0) Mix_Volume(ch, MixerVolume(volume));
}

// A paused voice still counts: it will carry on when resumed, so the game must not start
// a second copy of it.
bool SdlAudio::IsPlaying(int voice) const { return ChannelOf(voice) >= 0; }

}  // namespace engine::sdl
