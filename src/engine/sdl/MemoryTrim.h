// Hands the heap's free memory back to the system now and then, off the drawing thread. The
// backend's caches are bounded, but what they free lies in the heap between what they keep,
// and the C library keeps it: over an hour at 1440 x 3120 the resident memory rose by a fifth
// with no more in use. Giving it back takes 3 to 4 ms here, so a thread of its own does it
// while the frames go on, and only once the heap holds a good deal free: memory given back
// faults in again, page by page, when it is taken once more, which a frame pays for.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace engine::sdl {

class MemoryTrim {
public:
    // Looked at once a minute of frames, on a frame at rest when one comes within another
    // minute; handed back when more than this lies free in the heap.
    static constexpr std::uint64_t kFramesBetween = 3600;
    static constexpr std::size_t kFreeBytesKept = std::size_t{16} << 20;

    MemoryTrim() = default;
    ~MemoryTrim();
    MemoryTrim(const MemoryTrim&) = delete;
    MemoryTrim& operator=(const MemoryTrim&) = delete;

    // Once per presented frame.
    void EndFrame(bool atRest);
    // How often memory was handed back.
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
