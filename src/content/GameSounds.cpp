#include "content/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// A falling noise burst for blasts: deterministic noise, low-passed, with a thump under it.
std::vector<float> Blast(float seconds, float level) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
    std::uint32_t noise = 0x12345678u;
    float low = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        noise = noise * 1664525u + 1013904223u;
        float white = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        low += (white - low) * 0.18f;
        float thump = std::sin(2.0f * std::numbers::pi_v<float> * (90.0f - 50.0f * t) * t);
        float env = std::min(1.0f, t * 400.0f) * std::exp(-t * 9.0f);
        out[i] = level * env * (0.8f * low + 0.6f * thump);
    }
    return out;
}

// A quick upward chirp: the fuse catching.
std::vector<float> Chirp(float from, float to, float seconds, float level) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float f = from + (to - from) * t / seconds;
        phase += 2.0f * std::numbers::pi_v<float> * f / kRate;
        float env = std::min(1.0f, t * 300.0f) * (1.0f - t / seconds);
        out[i] = level * env * std::sin(phase);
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
    s.rotate = Clip("rotate", Chirp(500.0f, 760.0f, 0.07f, 0.18f));
    std::vector<float> coin = Bell(1568.0f, 0.25f, 0.2f);
    Mix(coin, Bell(2093.0f, 0.3f, 0.2f), 0.06f);
    s.coin = Clip("coin", std::move(coin));
    s.bombAppear = Clip("bomb_appear", Chirp(300.0f, 1200.0f, 0.25f, 0.2f));
    s.blast = Clip("blast", Blast(0.6f, 0.5f));
    s.music = Clip("music", {});
    return s;
}

}  // namespace

const GameSounds& Sounds() {
    static const GameSounds sounds = Make();
    return sounds;
}

}  // namespace content
