// A second thread that takes a share of the big repairs: a blast or a card covering a third of
// the screen is a few hundred thousand pixels to blend, and two cores finish that in about
// half the time. Waking a sleeping thread costs a tenth of a millisecond before it runs, so
// the thread is woken at the start of a frame that probably needs it (the last one did), and
// spins a little while for work before it sleeps again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

#include <time.h>

namespace engine::sdl {

class HelperThread {
public:
    // How long the thread waits for work, spinning, once woken.
    static constexpr double kSpinSeconds = 0.001;
    // More jobs than this in one batch are run by the caller alone.
    static constexpr std::size_t kMaxJobs = 0xFFFF;

    HelperThread() = default;
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Work is probably coming: the thread gets up now so it is running when it does. Starts
    // the thread the first time.
    void Wake();

    // Runs `job(i)` for every i in [0, count) between this thread and the helper; returns once
    // all have run. Jobs run at the same time as each other and as whatever the caller does
    // between Start and Finish, so they must touch nothing another one touches. `job` must
    // outlive Finish.
    void Start(std::size_t count, const std::function<void(std::size_t)>& job);
    // Takes the jobs the helper has not, and waits for the one it is on.
    void Finish();

    // What the helper has run, for the figures: jobs, and its thread's CPU time.
    std::uint64_t JobsRun() const { return helped_.load(std::memory_order_relaxed); }
    double CpuSeconds() const;

private:
    void Loop();
    // Claims and runs jobs of batch `batch` until none is left; returns how many it ran.
    std::size_t RunJobs(std::uint32_t batch);
    void RunAlone(std::size_t count, const std::function<void(std::size_t)>& job);
    void StartThread();
    // Bumps the wakes, and reaches into the kernel only when the helper is asleep there: a
    // wake through the kernel costs the caller a few hundredths of a millisecond here.
    void Notify();

    std::thread thread_;
    bool started_ = false;
    // Bumped by Wake; the helper sleeps on it.
    std::atomic<std::uint32_t> wakes_{0};
    // Whether the helper is asleep on the wakes, or about to be.
    std::atomic<bool> asleep_{false};
    // The batch number, its job count and the next job to claim, in one word: a late claim on
    // a finished batch can never take a job of the next one.
    std::atomic<std::uint64_t> next_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<bool> quit_{false};
    std::atomic<std::uint64_t> helped_{0};
    std::uint32_t batch_ = 0;
    std::size_t count_ = 0;  // of the batch started, until it is finished
    std::atomic<const std::function<void(std::size_t)>*> job_{nullptr};
    // The helper's CPU clock, read from the thread that owns the helper.
    bool clockKnown_ = false;
    clockid_t clock_{};
};

}  // namespace engine::sdl
