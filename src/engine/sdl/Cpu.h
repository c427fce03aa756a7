// What the processor the game runs on can do beyond the baseline it was built for, asked
// once. The pixel loops have a wider path for AVX2 doing the same arithmetic, so both give
// the same bytes and a picture never depends on the machine.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__)
#define TAZZLE_HAS_AVX2_PATH 1
#include <immintrin.h>
#define TAZZLE_AVX2 __attribute__((target("avx2")))
#endif

#include <atomic>

namespace engine::sdl {

// Set to take the baseline paths even where AVX2 is there: how tests hold the two to the
// same bytes.
inline std::atomic<bool>& BaselineOnly() {
    static std::atomic<bool> only{false};
    return only;
}

inline bool UseAvx2() {
#if defined(TAZZLE_HAS_AVX2_PATH)
    static const bool yes = __builtin_cpu_supports("avx2") != 0;
    return yes && !BaselineOnly().load(std::memory_order_relaxed);
#else
    return false;
#endif
}

}  // namespace engine::sdl
