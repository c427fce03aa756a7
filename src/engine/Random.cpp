/*
 * Produces repeatable random numbers from four 64-bit state words. Seeding spreads one number over
 * them, and every integer or float drawn advances them, so a replay must make the same draws in
 * the same order. The static calls share the current engine's generator.
 */
#include "engine/Random.h"

#include "engine/Engine.h"

namespace engine {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t v, int k) { return (v << k) | (v >> (64 - k)); }

}  // namespace

void RandomState::Seed(std::uint64_t seed) {
    // SplitMix advances the local seed on each call, so the four words differ and even seed 0
    // avoids the all-zero state, from which Next would return only zeros.
    for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256**: small, fast and the same on every platform, unlike the standard distributions.
std::uint64_t RandomState::Next() {
    std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int RandomState::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened before subtracting, because INT_MAX - INT_MIN does not fit an int.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // limit is a multiple of span: for span 6 the remainder is 3, so the top four values are
    // redrawn.
    std::uint64_t r;
    do {
        r = Next();
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(r % span));
}

// The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, below 1.
float RandomState::Value() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }

int Random::Range(int minInclusive, int maxExclusive) {
    return Engine::Current().random().Range(minInclusive, maxExclusive);
}
float Random::value() { return Engine::Current().random().Value(); }

}  // namespace engine
