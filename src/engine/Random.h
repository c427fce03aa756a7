// One seeded generator for the whole game, so a seed and an input script replay a game exactly.
#pragma once

#include <cstdint>

namespace engine {

class RandomState {
public:
    explicit RandomState(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint64_t Next();
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    float Value();  // [0, 1)

private:
    std::uint64_t s_[4] = {};
};

struct Random {
    static int Range(int minInclusive, int maxExclusive);
    static float value();
};

}  // namespace engine
