/*
 * Time moves only in Poll: it advances the clock and the voices by the same logical frame, then
 * hands over the queued input and empties the queue. Voices sit in a map under the id Play
 * returned, so a call with the id of a stopped or ended voice changes nothing. Uploads and
 * presents are counted, and no picture is produced.
 */
#include "engine/headless/HeadlessBackend.h"

#include "engine/Time.h"

namespace engine {

int HeadlessAudio::Play(const PcmBuffer& samples, float volume, bool loop) {
    // Ids start at 1, so 0 can mean that no voice was started.
    if (!samples) return 0;
    int id = next_++;
    voices[id] = Voice{samples, volume, loop, false, 0.0};
    ++playCount;
    return id;
}

void HeadlessAudio::Stop(int voice) { voices.erase(voice); }

void HeadlessAudio::Pause(int voice) {
    if (auto it = voices.find(voice); it != voices.end()) it->second.paused = true;
}

void HeadlessAudio::Resume(int voice) {
    if (auto it = voices.find(voice); it != voices.end()) it->second.paused = false;
}

void HeadlessAudio::SetVolume(int voice, float volume) {
    if (auto it = voices.find(voice); it != voices.end()) it->second.volume = volume;
}

bool HeadlessAudio::IsPlaying(int voice) const {
    auto it = voices.find(voice);
    return it != voices.end() && !it->second.paused;
}

void HeadlessAudio::AdvanceFrame() {
    for (auto it = voices.begin(); it != voices.end();) {
        Voice& v = it->second;
        if (!v.paused) v.position += TimeState::kFrameSeconds;
        double length = static_cast<double>(v.samples->size()) / kAudioSampleRate;
        // A looping voice stays until Stop, its position growing past its length. An empty buffer
        // has length 0 and goes at the first frame, even when paused.
        if (!v.loop && v.position >= length) {
            it = voices.erase(it);
        } else {
            ++it;
        }
    }
}

void HeadlessBackend::Poll(std::vector<InputEvent>& events) {
    // The clock moves one logical frame per poll, as a paced window would.
    clock_.Advance(TimeState::kFrameSeconds);
    audio_.AdvanceFrame();
    events.insert(events.end(), queued_.begin(), queued_.end());
    queued_.clear();
}

void HeadlessBackend::UploadTexture(int id, const Atlas& atlas) {
    ++uploads_;
    if (keepTextures) textures[id] = atlas;
}

void HeadlessBackend::Present(const DrawList&) { ++presents_; }

bool HeadlessBackend::Capture(Image&) { return false; }

}  // namespace engine
