/*
 * Turns clips into browser audio buffers and starts numbered voices that play them. Play takes a
 * voice number and gets the clip's buffer through BufferFor; later calls address the sound by that
 * number. Start has to succeed first: until then Play gives 0 and Prepare makes no buffer.
 */
#include "engine/web/WebAudio.h"


#include "engine/web/JsCalls.h"

namespace engine {

void WebAudio::Start() { available_ = tz_audio_init() != 0; }

int WebAudio::BufferFor(const PcmBuffer& samples) {
    auto it = buffers_.find(samples.get());
    // An entry counts only while its clip lives; an expired one at this address belongs to an
    // earlier clip and is replaced below.
    if (it != buffers_.end() && !it->second.samples.expired()) return it->second.id;
    // A new clip: the buffers of clips that are gone are let go, since their addresses may come
    // back for new ones (this one among them).
    std::erase_if(buffers_, [](const auto& entry) {
        if (!entry.second.samples.expired()) return false;
        tz_audio_drop(entry.second.id);
        return true;
    });
    const int id = nextBuffer_++;
    tz_audio_buffer(id, samples->data(), static_cast<int>(samples->size()));
    buffers_[samples.get()] = Buffer{samples, id};
    return id;
}

int WebAudio::Play(const PcmBuffer& samples, float volume, bool loop) {
    if (!available_ || !samples || samples->empty()) return 0;
    const int voice = nextVoice_++;
    // 0 stands for no voice, so numbers start at 1; a refused start still uses up its number.
    return tz_audio_play(voice, BufferFor(samples), volume, loop ? 1 : 0) != 0 ? voice : 0;
}

void WebAudio::Stop(int voice) { tz_audio_stop(voice); }
void WebAudio::Pause(int voice) { tz_audio_pause(voice); }
void WebAudio::Resume(int voice) { tz_audio_resume(voice); }
void WebAudio::SetVolume(int voice, float volume) { tz_audio_volume(voice, volume); }
bool WebAudio::IsPlaying(int voice) const { return voice != 0 && tz_audio_playing(voice) != 0; }

bool WebAudio::Prepare(const PcmBuffer& samples, double budgetSeconds) {
    (void)budgetSeconds;
    if (available_ && samples && !samples->empty()) BufferFor(samples);
    return true;
}

}  // namespace engine
