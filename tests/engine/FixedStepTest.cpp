#include "engine/FixedStep.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Logical frames a display of `hz` is given over `seconds`, its callbacks jittering by up to
// `jitter` seconds either way.
int FramesOver(double hz, double seconds, double jitter) {
    engine::FixedStep step;
    int frames = 0;
    const int callbacks = static_cast<int>(std::lround(hz * seconds));
    for (int i = 0; i <= callbacks; ++i) {
        const double wobble = jitter * std::sin(i * 2.1);
        const int n = step.StepsFor(i / hz + wobble);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, engine::FixedStep::kMaxStepsPerCallback);
        frames += n;
    }
    return frames;
}

TEST(FixedStepTest, EveryRefreshRatePlaysSixtyFramesASecond) {
    struct Case {
        double hz;
        double jitter;
    };
    for (const Case c : {Case{60, 0}, Case{60, 0.0015}, Case{90, 0}, Case{120, 0.001}, Case{144, 0}, Case{75, 0.001}}) {
        SCOPED_TRACE(c.hz);
        EXPECT_NEAR(FramesOver(c.hz, 10.0, c.jitter), 600, 2);
    }
}

TEST(FixedStepTest, ASixtyHertzDisplayNeverSkipsOrDoublesAFrame) {
    engine::FixedStep step;
    step.StepsFor(0.0);
    for (int i = 1; i < 600; ++i) {
        const double jitter = (i % 3 == 0 ? 0.0015 : i % 3 == 1 ? -0.0015 : 0.0);
        ASSERT_EQ(step.StepsFor(i / 60.0 + jitter), 1) << "callback " << i;
    }
}

TEST(FixedStepTest, AStallCatchesUpTwoFramesAndDropsTheRest) {
    engine::FixedStep step;
    step.StepsFor(0.0);
    EXPECT_EQ(step.StepsFor(1.0 / 60.0), 1);
    EXPECT_EQ(step.StepsFor(1.0 / 60.0 + 0.5), 2);
    // Nothing of the half second is owed afterwards.
    EXPECT_EQ(step.StepsFor(2.0 / 60.0 + 0.5), 1);
    EXPECT_EQ(step.StepsFor(2.0 / 60.0 + 0.5), 0);  // the same moment twice
    step.Restart();
    EXPECT_EQ(step.StepsFor(100.0), 1);  // back from a hidden page: one frame, not thousands
}

}  // namespace
