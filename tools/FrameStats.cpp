#include "FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"

namespace tools {

void FrameStats::Step(engine::Engine& e, bool draw) {
    auto start = std::chrono::steady_clock::now();
    e.Step(draw);
    Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

double FrameStats::PercentileMs(double p) const {
    if (samples_.empty()) return 0.0;
    std::vector<float> sorted = samples_;
    auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    size_t index = std::min(sorted.size() - 1, rank > 0 ? rank - 1 : 0);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
    return sorted[index];
}

double FrameStats::MaxMs() const {
    return samples_.empty() ? 0.0 : *std::max_element(samples_.begin(), samples_.end());
}

std::string FrameStats::Line() const {
    char line[160];
    std::snprintf(line, sizeof line, "frames=%zu p50_ms=%.3f p99_ms=%.3f max_ms=%.3f", samples_.size(),
                  PercentileMs(50.0), PercentileMs(99.0), MaxMs());
    return line;
}

}  // namespace tools
