/*
 * Counts processors from the calling thread's affinity mask on Linux, and from the standard
 * library's hardware count elsewhere or when that call fails.
 */
#include "engine/Cores.h"

#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace engine {

unsigned UsableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    const unsigned all = std::thread::hardware_concurrency();
    // The library may answer 0 when it cannot tell; callers then get 1.
    return all > 0 ? all : 1u;
}

}  // namespace engine
