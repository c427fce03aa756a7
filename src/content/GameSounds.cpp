#include "content/GameSounds.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace content {
namespace {

constexpr float kRate = static_cast<float>(engine::kAudioSampleRate);

// A soft bell: a few harmonics under a quick attack and an exponential tail.
std::vector<float> Bell(float frequency, float seconds, float level) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float env = std::min(1.0f, t * 200.0f) * std::exp(-t * 7.0f);
        float w = 2.0f * std::numbers::pi_v<float> * frequency * t;
        out[i] = level * env * (std::sin(w) + 0.35f * std::sin(2.0f * w) + 0.12f * std::sin(3.0f * w));
    }
    return out;
}

void Mix(std::vector<float>& into, const std::vector<float>& add, float at) {
    auto start = static_cast<size_t>(at * kRate);
    if (into.size() < start + add.size()) into.resize(start + add.size(), 0.0f);
    for (size_t i = 0; i < add.size(); ++i) into[start + i] += add[i];
}

engine::AudioClip Clip(const char* name, std::vector<float> samples) {
    return {name, std::make_shared<const std::vector<float>>(std::move(samples))};
}

GameSounds Make() {
    GameSounds s;
    s.merge = Clip("merge", Bell(880.0f, 0.35f, 0.35f));
    std::vector<float> max = Bell(660.0f, 0.6f, 0.3f);
    Mix(max, Bell(990.0f, 0.6f, 0.25f), 0.08f);
    Mix(max, Bell(1320.0f, 0.7f, 0.22f), 0.16f);
    s.maxHex = Clip("max_hex", std::move(max));
    s.land = Clip("land", Bell(220.0f, 0.18f, 0.4f));
    s.music = Clip("music", {});
    return s;
}

}  // namespace

const GameSounds& Sounds() {
    static const GameSounds sounds = Make();
    return sounds;
}

}  // namespace content
