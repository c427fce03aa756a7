/*
 * Times engine frames by the thread's CPU clock and by a steady wall clock, and reduces either
 * series to percentiles and a maximum. Step feeds both series in milliseconds, while Add and AddMs
 * feed only the CPU one, so the two can differ in length. Each query works from the samples as
 * they stand, so it can be asked between frames.
 */
#include "FrameStats.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"

namespace tools {

namespace {

// The CPU time this thread has used: what a frame costs the machine, without the time the
// thread stood preempted on a busy machine or waited for the window system to take a frame.
double ThreadCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0.0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

void FrameStats::Step(engine::Engine& e, bool draw) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    e.Step(draw);
    // The CPU clock is read before Add runs, so the cost of storing the sample counts only towards
    // the wall time.
    Add(ThreadCpuSeconds() - cpuStart);
    wall_.push_back(static_cast<float>(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count()));
}

namespace {

double Percentile(const std::vector<float>& samples, double p) {
    if (samples.empty()) return 0.0;
    // The copy keeps the stored samples in frame order, which AtMs and LastMs depend on.
    std::vector<float> sorted = samples;
    // Five samples at p=50 give rank ceil(2.5) = 3, so index 2, the median; p=0 gives rank 0 and
    // is held at index 0.
    auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    size_t index = std::min(sorted.size() - 1, rank > 0 ? rank - 1 : 0);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
    return sorted[index];
}

}  // namespace

double FrameStats::PercentileMs(double p) const { return Percentile(samples_, p); }

std::string FrameStats::WallLine() const {
    char line[160];
    const double max = wall_.empty() ? 0.0 : *std::max_element(wall_.begin(), wall_.end());
    std::snprintf(line, sizeof line, "wall clock: frames=%zu p50_ms=%.3f p99_ms=%.3f max_ms=%.3f", wall_.size(),
                  Percentile(wall_, 50.0), Percentile(wall_, 99.0), max);
    return line;
}

double FrameStats::WallPercentileMs(double p) const { return Percentile(wall_, p); }

double FrameStats::WallMaxMs() const { return wall_.empty() ? 0.0 : *std::max_element(wall_.begin(), wall_.end()); }

double FrameStats::MaxMs() const {
    return samples_.empty() ? 0.0 : *std::max_element(samples_.begin(), samples_.end());
}

size_t FrameStats::CountOverMs(double ms) const {
    return static_cast<size_t>(std::count_if(samples_.begin(), samples_.end(), [ms](float s) { return s > ms; }));
}

std::string FrameStats::Line() const {
    char line[160];
    std::snprintf(line, sizeof line, "frames=%zu p50_ms=%.3f p99_ms=%.3f max_ms=%.3f", samples_.size(),
                  PercentileMs(50.0), PercentileMs(99.0), MaxMs());
    return line;
}

}  // namespace tools
