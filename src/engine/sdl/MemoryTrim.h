// Hands the heap's free memory back to the system now and then, off the drawing thread. The
// backend's caches are bounded, but what they free lies in the heap between what they keep,
// and the C library keeps it: over an hour at 1440 x 3120 the resident memory rose by a fifth
// with no more in use. Giving it back takes 3 to 4 ms here, so a thread of its own does it
// while the frames go on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace engine::sdl {

class MemoryTrim {
public:
    // Once a minute of frames, on a frame at rest when one comes within another minute.
    static constexpr std::uint64_t kFramesBetween = 3600;

    MemoryTrim() = default;
    ~MemoryTrim();
    MemoryTrim(const MemoryTrim&) = delete;
    MemoryTrim& operator=(const MemoryTrim&) = delete;

    // Once per presented frame.
    void EndFrame(bool atRest);
    std::uint64_t Trims() const;

private:
    void Run();

    std::uint64_t frames_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::uint64_t trims_ = 0;
    std::thread thread_;
};

}  // namespace engine::sdl
