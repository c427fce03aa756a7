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
    void AddMs(double ms) { samples_.push_back(static_cast<float>(ms)); }
    void Append(const FrameStats& other) {
        samples_.insert(samples_.end(), other.samples_.begin(), other.samples_.end());
        wall_.insert(wall_.end(), other.wall_.begin(), other.wall_.end());
    }
    // One engine frame, timed: the CPU time the frame took, and beside it the wall-clock time.
    void Step(engine::Engine& e, bool draw);

    size_t Count() const { return samples_.size(); }
    // Nearest rank, in milliseconds; 0 with no frames.
    double PercentileMs(double p) const;
    double MaxMs() const;
    double AtMs(size_t i) const { return i < samples_.size() ? samples_[i] : 0.0; }
    double LastMs() const { return samples_.empty() ? 0.0 : samples_.back(); }
    size_t CountOverMs(double ms) const;
    // The same of the wall-clock times.
    double WallPercentileMs(double p) const;
    double WallMaxMs() const;
    // "frames=N p50_ms=A p99_ms=B max_ms=C", of CPU time
    std::string Line() const;
    // The same of the wall-clock time of the frames Step timed, which also counts the time
    // the thread was preempted or waited on the window system.
    std::string WallLine() const;

private:
    std::vector<float> samples_;
    std::vector<float> wall_;
};

}  // namespace tools
