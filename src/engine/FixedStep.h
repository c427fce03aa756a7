// Logical frames at a fixed 60 a second from a display's own callbacks, whatever its refresh
// rate: 90 and 120 Hz screens play at the speed of 60 Hz ones, because several behaviours step
// a fixed amount per frame. A display that falls behind gets at most a couple of catch-up
// frames; the rest of the delay is dropped.
#pragma once

namespace engine {

class FixedStep {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    static constexpr int kMaxStepsPerCallback = 2;

    // How many logical frames to run at this callback; `now` is the display's time in seconds.
    int StepsFor(double now);
    // After a pause (a hidden page) the time away is not made up.
    void Restart() { started_ = false; }

private:
    // A callback a little early still runs its frame: display timestamps jitter by a
    // millisecond or two, and a 60 Hz display must not skip one frame and double the next.
    static constexpr double kSlack = 0.002;

    bool started_ = false;
    double last_ = 0.0;
    double owed_ = 0.0;
};

}  // namespace engine
