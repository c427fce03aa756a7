// The time each frame took to update and draw, and its percentiles: what --frame-stats prints
// and the benchmarks report.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace tools {

class FrameStats {
public:
    void Add(double seconds) { samples_.push_back(static_cast<float>(seconds * 1000.0)); }
    void Append(const FrameStats& other) { samples_.insert(samples_.end(), other.samples_.begin(), other.samples_.end()); }
    // One engine frame, timed.
    void Step(engine::Engine& e, bool draw);

    size_t Count() const { return samples_.size(); }
    // Nearest rank, in milliseconds; 0 with no frames.
    double PercentileMs(double p) const;
    double MaxMs() const;
    // "frames=N p50_ms=A p99_ms=B max_ms=C"
    std::string Line() const;

private:
    std::vector<float> samples_;
};

}  // namespace tools
