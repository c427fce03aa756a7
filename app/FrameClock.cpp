/*
 * Computes time from the frame count and the slept seconds, never reading the machine's clock.
 */
#include "FrameClock.h"

#include <cmath>

#include "engine/Engine.h"

namespace app {

void FrameClock::Sleep(double seconds) {
    // Written as a negation so that NaN is refused too; once added, it would spoil every later
    // reading.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    slept_ += seconds;
    sleeps_.push_back(seconds);
}

double FrameClock::MonotonicSeconds() {
    const long long frames = engine_ != nullptr ? engine_->time().frameCount : 0;
    return static_cast<double>(frames) * engine::TimeState::kFrameSeconds + slept_;
}

std::int64_t FrameClock::UnixSeconds() {
    return startUnix_ + static_cast<std::int64_t>(std::floor(MonotonicSeconds()));
}

}  // namespace app
