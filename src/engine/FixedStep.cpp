#include "engine/FixedStep.h"

#include <cmath>

namespace engine {

int FixedStep::StepsFor(double now) {
    if (!started_ || !std::isfinite(now)) {
        started_ = std::isfinite(now);
        last_ = now;
        owed_ = 0.0;
        return started_ ? 1 : 0;
    }
    double elapsed = now - last_;
    last_ = now;
    if (!(elapsed > 0.0)) return 0;
    owed_ += elapsed;
    int steps = 0;
    while (owed_ >= kFrameSeconds - kSlack && steps < kMaxStepsPerCallback) {
        owed_ -= kFrameSeconds;
        ++steps;
    }
    // What could not be caught up is dropped, and a callback a little early is not owed back.
    if (owed_ >= kFrameSeconds - kSlack) owed_ = 0.0;
    if (owed_ < -kSlack) owed_ = -kSlack;
    return steps;
}

}  // namespace engine
