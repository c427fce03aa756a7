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

// A calm loop: four bars of soft pad chords under a plucked arpeggio, 96 beats a minute.
// Every note starts and ends inside the loop, so it repeats without a click.
std::vector<float> MusicLoop() {
    constexpr float kBeat = 60.0f / 96.0f;
    constexpr int kBars = 8;
    const float total = kBars * 4 * kBeat;
    std::vector<float> out(static_cast<size_t>(total * kRate), 0.0f);
    // I - vi - IV - V in C major, twice; chord tones as MIDI notes.
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    auto freq = [](int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); };
    auto add = [&](float start, float length, float f, float level, float attack, float decay, bool soft) {
        length = std::min(length, total - start);  // fades out before the loop comes round
        auto first = static_cast<size_t>(start * kRate);
        auto count = static_cast<size_t>(length * kRate);
        for (size_t i = 0; i < count && first + i < out.size(); ++i) {
            float t = static_cast<float>(i) / kRate;
            float env = std::min(1.0f, t / attack) * std::exp(-t * decay) * std::min(1.0f, (length - t) * 20.0f);
            float w = 2.0f * std::numbers::pi_v<float> * f * t;
            float v = soft ? std::sin(w) + 0.2f * std::sin(2.0f * w + 0.3f) : std::sin(w) + 0.5f * std::sin(2.0f * w) +
                                                                                  0.25f * std::sin(3.0f * w);
            out[first + i] += level * env * v;
        }
    };
    for (int bar = 0; bar < kBars; ++bar) {
        const int* chord = chords[bar % 4];
        float barStart = static_cast<float>(bar) * 4.0f * kBeat;
        for (int n = 0; n < 3; ++n) add(barStart, 4.0f * kBeat, freq(chord[n] - 12), 0.035f, 0.4f, 0.25f, true);
        add(barStart, 2.0f * kBeat, freq(chord[0] - 24), 0.06f, 0.02f, 1.2f, true);
        add(barStart + 2.0f * kBeat, 2.0f * kBeat, freq(chord[0] - 24), 0.05f, 0.02f, 1.2f, true);
        const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int step = 0; step < 8; ++step) {
            int note = chord[pattern[step]] + (step >= 4 ? 12 : 0);
            add(barStart + static_cast<float>(step) * 0.5f * kBeat, 0.5f * kBeat * 1.6f, freq(note), 0.03f, 0.005f, 5.0f,
                false);
        }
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
    s.music = Clip("music", MusicLoop());
    return s;
}

}  // namespace

const GameSounds& Sounds() {
    static const GameSounds sounds = Make();
    return sounds;
}

}  // namespace content
