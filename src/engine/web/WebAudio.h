// Sound in the browser: each clip's samples become a WebAudio buffer the first time it plays,
// each voice a buffer source with its own gain.
#pragma once

#include <map>

#include "engine/Backend.h"

namespace engine {

class WebAudio final : public AudioOut {
public:
    void Start();
    int Play(const PcmBuffer& samples, float volume, bool loop) override;
    void Stop(int voice) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    bool Available() const override { return available_; }
    bool Prepare(const PcmBuffer& samples, double budgetSeconds) override;

private:
    int BufferFor(const PcmBuffer& samples);

    struct Buffer {
        std::weak_ptr<const std::vector<float>> samples;
        int id = 0;
    };
    bool available_ = false;
    std::map<const void*, Buffer> buffers_;
    int nextBuffer_ = 1;
    int nextVoice_ = 1;
};

}  // namespace engine
