// The clock of a recorded or replayed game: it moves on with the frames, and with the time a
// script or a recording says was spent away, never with the machine. The same input then
// gives the same game however fast the machine ran it, whether it was drawn or not.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Backend.h"

namespace engine {
class Engine;
}

namespace app {

class FrameClock : public engine::Clock {
public:
    // The wall clock and the local time offset the run starts from.
    FrameClock(std::int64_t startUnixSeconds, int utcOffsetSeconds)
        : startUnix_(startUnixSeconds), utcOffset_(utcOffsetSeconds) {}

    // Until attached, the clock stands at its start.
    void Attach(const engine::Engine& engine) { engine_ = &engine; }

    // Time away that no frame ran for (a script's sleep, a machine that slept).
    void Sleep(double seconds);
    double Slept() const { return slept_; }
    // Each sleep since the last call, in order: a recording writes them as they were, so that
    // adding them up again gives the very same clock.
    std::vector<double> TakeSleeps() { return std::exchange(sleeps_, {}); }

    double MonotonicSeconds() override;
    std::int64_t UnixSeconds() override;
    int UtcOffsetSeconds() override { return utcOffset_; }

private:
    std::int64_t startUnix_;
    int utcOffset_;
    const engine::Engine* engine_ = nullptr;
    double slept_ = 0.0;
    std::vector<double> sleeps_;
};

}  // namespace app
