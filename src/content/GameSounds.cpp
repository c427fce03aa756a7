#include "content/GameSounds.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace content {
namespace {

constexpr float kRate = static_cast<float>(engine::kAudioSampleRate);

// One note: three harmonics of `frequency` (the second shifted by `phase2` radians) under an
// envelope that rises linearly over `attack` seconds, decays as exp(-decay t) and, when
// `release` > 0, fades out linearly over its last 1/release seconds. Added into `out` from
// sample `first` for `count` samples.
//
// Made with a rotating phasor and a per-sample decay factor instead of sin and exp for every
// sample: the music loop alone is close to a million samples of several notes each, and the
// game must not wait for it.
struct Note {
    float frequency = 440.0f;
    float level = 1.0f;
    float attack = 0.005f;
    float decay = 0.0f;
    float release = 0.0f;
    float h2 = 0.0f, h3 = 0.0f;  // levels of the second and third harmonics
    float phase2 = 0.0f;
};

// Where the making of a note has got to: the next sample, the phasor and the decay there.
struct Voice {
    size_t done = 0;
    double re = 1.0, im = 0.0;  // e^(i w t), starting at w t = 0
    double tail = 1.0;
};

// Adds up to `most` more samples of the note from where `voice` stands; true once it is whole.
bool AddNoteSamples(std::vector<float>& out, size_t first, size_t count, const Note& n, Voice& voice, size_t most) {
    const double step = 2.0 * std::numbers::pi * static_cast<double>(n.frequency) / static_cast<double>(kRate);
    const double stepRe = std::cos(step), stepIm = std::sin(step);
    const double shiftRe = std::cos(static_cast<double>(n.phase2)), shiftIm = std::sin(static_cast<double>(n.phase2));
    const double fall = std::exp(-static_cast<double>(n.decay) / static_cast<double>(kRate));
    // The ramps in samples: up over the attack, down over the last 1/release seconds.
    const float rise = 1.0f / (n.attack * kRate);
    const float fade = n.release / kRate;
    const float end = static_cast<float>(count);
    count = std::min(count, out.size() > first ? out.size() - first : 0);
    double re = voice.re, im = voice.im, tail = voice.tail;
    const size_t until = voice.done + std::min(most, count - std::min(count, voice.done));
    size_t i = voice.done;
    for (; i < until; ++i) {
        const float at = static_cast<float>(i);
        float env = std::min(1.0f, at * rise) * static_cast<float>(tail);
        if (fade > 0.0f) env *= std::min(1.0f, (end - at) * fade);
        // Harmonics as powers of the phasor: sin(2w) = Im(z^2), sin(3w) = Im(z^3).
        const double re2 = re * re - im * im, im2 = 2.0 * re * im;
        const double im3 = re2 * im + im2 * re;
        const double shifted = re2 * shiftIm + im2 * shiftRe;  // Im(z^2 e^(i phase2))
        const double v = im + static_cast<double>(n.h2) * shifted + static_cast<double>(n.h3) * im3;
        out[first + i] += n.level * env * static_cast<float>(v);
        const double nextRe = re * stepRe - im * stepIm;
        im = re * stepIm + im * stepRe;
        re = nextRe;
        tail *= fall;
        // Rounding would slowly grow or shrink the phasor; pull it back onto the circle.
        if ((i & 1023u) == 1023u) {
            const double norm = 1.0 / std::sqrt(re * re + im * im);
            re *= norm;
            im *= norm;
        }
    }
    voice = Voice{i, re, im, tail};
    return i >= count;
}

void AddNote(std::vector<float>& out, size_t first, size_t count, const Note& n) {
    Voice voice;
    AddNoteSamples(out, first, count, n, voice, count);
}

// A soft bell: a few harmonics under a quick attack and an exponential tail.
std::vector<float> Bell(float frequency, float seconds, float level) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate), 0.0f);
    AddNote(out, 0, out.size(), {frequency, level, 1.0f / 200.0f, 7.0f, 0.0f, 0.35f, 0.12f, 0.0f});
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

// Where each note of the loop goes: a hundred, cheap to list, and all of the making.
struct PlacedNote {
    size_t first = 0;
    size_t count = 0;
    Note note;
};

// A calm loop: four bars of soft pad chords under a plucked arpeggio, 96 beats a minute.
// Every note starts and ends inside the loop, so it repeats without a click.
std::vector<PlacedNote> MusicNotes(size_t& samples) {
    constexpr float kBeat = 60.0f / 96.0f;
    constexpr int kBars = 8;
    const float total = kBars * 4 * kBeat;
    samples = static_cast<size_t>(total * kRate);
    std::vector<PlacedNote> notes;
    // I - vi - IV - V in C major, twice; chord tones as MIDI notes.
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    auto freq = [](int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); };
    auto add = [&](float start, float length, float f, float level, float attack, float decay, bool soft) {
        length = std::min(length, total - start);  // fades out before the loop comes round
        Note note{f, level, attack, decay, 20.0f, soft ? 0.2f : 0.5f, soft ? 0.0f : 0.25f, soft ? 0.3f : 0.0f};
        notes.push_back({static_cast<size_t>(start * kRate), static_cast<size_t>(length * kRate), note});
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
    return notes;
}

void Mix(std::vector<float>& into, const std::vector<float>& add, float at) {
    auto start = static_cast<size_t>(at * kRate);
    if (into.size() < start + add.size()) into.resize(start + add.size(), 0.0f);
    for (size_t i = 0; i < add.size(); ++i) into[start + i] += add[i];
}

engine::AudioClip MakeClip(const char* name, std::vector<float> samples) {
    return {name, std::make_shared<const std::vector<float>>(std::move(samples))};
}

// Without a sound device only the names: the game logs what it would play.
GameSounds Make(bool audible) {
    auto clip = [audible](const char* name, auto&& samples) {
        return audible ? MakeClip(name, samples()) : engine::AudioClip{name, nullptr};
    };
    GameSounds s;
    s.merge = clip("merge", [] { return Bell(880.0f, 0.35f, 0.35f); });
    s.maxHex = clip("max_hex", [] {
        std::vector<float> max = Bell(660.0f, 0.6f, 0.3f);
        Mix(max, Bell(990.0f, 0.6f, 0.25f), 0.08f);
        Mix(max, Bell(1320.0f, 0.7f, 0.22f), 0.16f);
        return max;
    });
    s.land = clip("land", [] { return Bell(220.0f, 0.18f, 0.4f); });
    s.rotate = clip("rotate", [] { return Chirp(500.0f, 760.0f, 0.07f, 0.18f); });
    s.coin = clip("coin", [] {
        std::vector<float> coin = Bell(1568.0f, 0.25f, 0.2f);
        Mix(coin, Bell(2093.0f, 0.3f, 0.2f), 0.06f);
        return coin;
    });
    s.bombAppear = clip("bomb_appear", [] { return Chirp(300.0f, 1200.0f, 0.25f, 0.2f); });
    s.blast = clip("blast", [] { return Blast(0.6f, 0.5f); });
    // A knock of wood on wood: a short burst over a low bell, gone in a fifth of a second.
    s.hammer = clip("hammer", [] {
        std::vector<float> knock = Blast(0.2f, 0.35f);
        Mix(knock, Bell(180.0f, 0.2f, 0.35f), 0.0f);
        return knock;
    });
    // A swish down into the bin, and the lid.
    s.trash = clip("trash", [] {
        std::vector<float> swish = Chirp(900.0f, 260.0f, 0.16f, 0.16f);
        Mix(swish, Bell(330.0f, 0.12f, 0.25f), 0.14f);
        return swish;
    });
    // The last drop taken back: a swish that climbs, the landing sound heard the wrong way.
    s.undo = clip("undo", [] {
        std::vector<float> back = Chirp(260.0f, 780.0f, 0.14f, 0.16f);
        Mix(back, Bell(392.0f, 0.16f, 0.22f), 0.1f);
        return back;
    });
    // The lid comes off: a low thump, then a bright arpeggio that rings on.
    s.boxOpen = clip("box_open", [] {
        std::vector<float> open = Blast(0.12f, 0.22f);
        const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f};
        for (int i = 0; i < 5; ++i) Mix(open, Bell(notes[i], 0.5f, 0.22f), 0.06f + 0.07f * static_cast<float>(i));
        Mix(open, Bell(2093.0f, 0.4f, 0.1f), 0.42f);
        return open;
    });
    return s;
}

}  // namespace

const GameSounds& Sounds(bool audible) {
    if (!audible) {
        static const GameSounds silent = Make(false);
        return silent;
    }
    static const GameSounds sounds = Make(true);
    return sounds;
}

struct MusicLoopMaker::Work {
    std::vector<PlacedNote> notes;
    std::vector<float> samples;
    size_t next = 0;
    Voice voice;  // of the note `next`
    size_t total = 0;  // samples in the loop
};

MusicLoopMaker::MusicLoopMaker() : work_(std::make_unique<Work>()) {}

MusicLoopMaker::~MusicLoopMaker() = default;

bool MusicLoopMaker::Make(double budgetSeconds) {
    if (work_ == nullptr) return true;
    if (work_->notes.empty()) {
        // The samples are 3.5 MB, taken only once the making starts and silenced only as
        // the notes reach them: fresh memory costs more than the music made in it.
        work_->notes = MusicNotes(work_->total);
        work_->samples.reserve(work_->total);
    }
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budgetSeconds));
    // A long note alone takes most of a millisecond: notes are made a few thousand samples at
    // a time, so a frame stays within its budget.
    constexpr size_t kSamplesAtATime = 4096;
    do {
        const PlacedNote& n = work_->notes[work_->next];
        const size_t reach = std::min(work_->total, n.first + n.count);
        if (work_->samples.size() < reach) work_->samples.resize(reach, 0.0f);
        if (AddNoteSamples(work_->samples, n.first, n.count, n.note, work_->voice, kSamplesAtATime)) {
            ++work_->next;
            work_->voice = Voice{};
        }
    } while (work_->next < work_->notes.size() && Clock::now() < until);
    if (work_->next < work_->notes.size()) return false;
    work_->samples.resize(work_->total, 0.0f);
    clip_ = MakeClip("music", std::move(work_->samples));
    work_.reset();
    return true;
}

MusicLoopMaker& SharedMusic() {
    static MusicLoopMaker maker;
    return maker;
}

const engine::AudioClip& Music() {
    MusicLoopMaker& maker = SharedMusic();
    while (!maker.Make(1.0)) {
    }
    return maker.Clip();
}

}  // namespace content
