#include "engine/sdl/HelperThread.h"

#include <pthread.h>
#include <time.h>

#include <chrono>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::sdl {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kField = 0xFFFF;

inline void Pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

std::uint32_t BatchOf(std::uint64_t word) { return static_cast<std::uint32_t>(word >> 32); }

}  // namespace

HelperThread::~HelperThread() {
    if (!started_) return;
    quit_.store(true, std::memory_order_release);
    wakes_.fetch_add(1, std::memory_order_release);
    wakes_.notify_one();
    thread_.join();
}

void HelperThread::StartThread() {
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this] { Loop(); });
    clockKnown_ = pthread_getcpuclockid(thread_.native_handle(), &clock_) == 0;
}

void HelperThread::Notify() {
    // Paired with the helper's store to asleep_ and its load of wakes_, all sequentially
    // consistent: either this sees it asleep and wakes it, or it sees the new count and does
    // not go to sleep.
    wakes_.fetch_add(1, std::memory_order_seq_cst);
    if (asleep_.load(std::memory_order_seq_cst)) wakes_.notify_one();
}

void HelperThread::Wake() {
    StartThread();
    Notify();
}

void HelperThread::Start(std::size_t count, const std::function<void(std::size_t)>& job) {
    if (count == 0) return;
    if (count > kMaxJobs) {
        RunAlone(count, job);
        return;
    }
    StartThread();
    job_.store(&job, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    ++batch_;
    next_.store((static_cast<std::uint64_t>(batch_) << 32) | (static_cast<std::uint64_t>(count) << 16),
                std::memory_order_release);
    count_ = count;
    // Already up when the frame woke it; this only reaches a helper that went back to sleep.
    Notify();
}

void HelperThread::Finish() {
    if (count_ == 0) return;
    RunJobs(batch_);
    // What is left is the one job the helper is on.
    for (int spins = 0; done_.load(std::memory_order_acquire) < count_; ++spins) {
        if (spins < 4096) {
            Pause();
        } else {
            std::this_thread::yield();  // the helper was preempted: let it finish
        }
    }
    count_ = 0;
}

void HelperThread::RunAlone(std::size_t count, const std::function<void(std::size_t)>& job) {
    for (std::size_t i = 0; i < count; ++i) job(i);
}

std::size_t HelperThread::RunJobs(std::uint32_t batch) {
    std::size_t ran = 0;
    while (true) {
        std::uint64_t word = next_.load(std::memory_order_acquire);
        std::size_t index = 0;
        while (true) {
            if (BatchOf(word) != batch) return ran;
            index = static_cast<std::size_t>(word & kField);
            if (index >= static_cast<std::size_t>((word >> 16) & kField)) return ran;
            if (next_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
                break;
            }
        }
        (*job_.load(std::memory_order_relaxed))(index);
        done_.fetch_add(1, std::memory_order_release);
        ++ran;
    }
}

void HelperThread::Loop() {
    std::uint32_t seen = wakes_.load(std::memory_order_acquire);
    std::uint32_t lastBatch = 0;  // no batch is numbered 0, so the first is never missed
    while (!quit_.load(std::memory_order_acquire)) {
        asleep_.store(true, std::memory_order_seq_cst);
        if (wakes_.load(std::memory_order_seq_cst) == seen) wakes_.wait(seen, std::memory_order_acquire);
        asleep_.store(false, std::memory_order_relaxed);
        seen = wakes_.load(std::memory_order_acquire);
        const auto until = Clock::now() + std::chrono::duration<double>(kSpinSeconds);
        while (!quit_.load(std::memory_order_acquire)) {
            const std::uint32_t batch = BatchOf(next_.load(std::memory_order_acquire));
            if (batch != lastBatch) {
                lastBatch = batch;
                helped_.fetch_add(RunJobs(batch), std::memory_order_relaxed);
                // The batch's own wake is spent: sleep until the next frame's.
                seen = wakes_.load(std::memory_order_acquire);
                break;
            }
            if (Clock::now() >= until) break;
            for (int i = 0; i < 64; ++i) Pause();
        }
    }
}

double HelperThread::CpuSeconds() const {
    timespec t{};
    if (!clockKnown_ || clock_gettime(clock_, &t) != 0) return 0.0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace engine::sdl
