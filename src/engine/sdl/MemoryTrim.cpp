/*
 * Counts frames on the caller's thread and, when a trim is due, flags it for a worker thread,
 * started on first need, that sleeps until flagged or stopped.
 */
#include "engine/sdl/MemoryTrim.h"

#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine::sdl {

MemoryTrim::~MemoryTrim() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The lock is released by now: the worker must retake it to see stopping_ and return.
    if (thread_.joinable()) thread_.join();
}

void MemoryTrim::EndFrame(bool atRest) {
#if defined(__GLIBC__)
    ++frames_;
    // Frames 1 to 3599 never ask, 3600 to 7199 only at rest, 7200 regardless.
    if (frames_ < kFramesBetween || (!atRest && frames_ < 2 * kFramesBetween)) return;
    frames_ = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread(&MemoryTrim::Run, this);
        } catch (const std::system_error&) {
            return;  // no thread to be had: the memory stays with the heap, as before
        }
    }
    wanted_ = true;
    wake_.notify_all();
#else
    (void)atRest;
#endif
}

std::uint64_t MemoryTrim::Trims() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return trims_;
}

void MemoryTrim::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return wanted_ || stopping_; });
        if (stopping_) return;
        wanted_ = false;
        // Unlocked for the slow part, so EndFrame is not held up; a request made meanwhile sets
        // wanted_ again and the next wait returns at once.
        lock.unlock();
        bool trimmed = false;
#if defined(__GLIBC__)
        if (mallinfo2().fordblks > kFreeBytesKept) {
            malloc_trim(0);
            trimmed = true;
        }
#endif
        lock.lock();
        if (trimmed) ++trims_;
    }
}

}  // namespace engine::sdl
