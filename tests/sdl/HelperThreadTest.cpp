// The helper thread that takes a share of big repairs: every job of every batch runs exactly
// once, whether the helper was woken ahead, woken late or never got to run, and batches that
// follow each other closely never mix.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "engine/sdl/HelperThread.h"

namespace {

using engine::sdl::HelperThread;

// Spins for about `micros`, so the other thread has time to claim jobs too.
void Busy(int micros) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
    while (std::chrono::steady_clock::now() < until) {
    }
}

struct Pattern {
    const char* name;
    bool wakeAhead;  // woken before the batch, as a frame after a shared one does
    int jobMicros;   // how long each job takes
    int gapMicros;   // between batches: none, or the helper falling asleep between them
};

class HelperBatches : public ::testing::TestWithParam<Pattern> {};

TEST_P(HelperBatches, EveryJobRunsExactlyOnce) {
    const Pattern& p = GetParam();
    HelperThread helper;
    for (int batch = 0; batch < 300; ++batch) {
        const std::size_t count = 1 + static_cast<std::size_t>(batch % 9);
        std::vector<std::atomic<int>> runs(count);
        const std::function<void(std::size_t)> job = [&](std::size_t i) {
            runs[i].fetch_add(1);
            Busy(p.jobMicros);
        };
        if (p.wakeAhead) helper.Wake();
        helper.Start(count, job);
        // The caller's own work in between, as the parts only this thread may draw.
        Busy(p.jobMicros / 2);
        helper.Finish();
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(runs[i].load(), 1) << "batch " << batch << ", job " << i << " of " << count;
        }
        if (p.gapMicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(p.gapMicros));
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, HelperBatches,
                         ::testing::Values(Pattern{"wokenAheadSlowJobs", true, 60, 0},
                                           Pattern{"wokenLateInstantJobs", false, 0, 0},
                                           Pattern{"asleepBetweenBatches", false, 20, 3000},
                                           Pattern{"wokenAheadThenAsleep", true, 20, 3000}),
                         [](const ::testing::TestParamInfo<Pattern>& p) { return std::string(p.param.name); });

TEST(HelperThread, TakesAShareWhenWokenAhead) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: the caller runs every job";
    HelperThread helper;
    const std::function<void(std::size_t)> job = [](std::size_t) { Busy(300); };
    for (int batch = 0; batch < 20; ++batch) {
        helper.Wake();
        // The helper is getting up, or already waiting, when the batch comes.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        helper.Start(8, job);
        helper.Finish();
    }
    // How many it takes depends on how busy the machine is; that it takes part at all does not.
    EXPECT_GT(helper.JobsRun(), 0u) << "the helper ran none of the jobs";
    EXPECT_GT(helper.CpuSeconds(), 0.0);
}

// Between frames the helper sleeps in the kernel; a batch must still reach it there, with no
// wake ahead, or every later repair is the caller's alone.
TEST(HelperThread, ABatchReachesAHelperAsleepBetweenFrames) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: the caller runs every job";
    HelperThread helper;
    const std::function<void(std::size_t)> job = [](std::size_t) { Busy(3000); };
    helper.Start(2, job);
    helper.Finish();
    const std::uint64_t before = helper.JobsRun();
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        helper.Start(8, job);
        helper.Finish();
    }
    EXPECT_GT(helper.JobsRun(), before) << "the helper never woke again";
}

TEST(HelperThread, TooManyJobsRunOnTheCallerAlone) {
    HelperThread helper;
    const std::size_t count = HelperThread::kMaxJobs + 3;
    std::vector<int> runs(count, 0);  // no atomics needed: one thread runs them all
    const std::function<void(std::size_t)> job = [&](std::size_t i) { ++runs[i]; };
    helper.Start(count, job);
    helper.Finish();
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i], 1) << i;
    EXPECT_EQ(helper.JobsRun(), 0u);
}

}  // namespace
