/*
 * Keeps growing text in one buffer whose pointer and size are published separately, in an order
 * that leaves a signal handler a valid pair at each step.
 */
#include "CrashSafeText.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace app {

CrashSafeText::~CrashSafeText() { delete[] data_.load(); }

// For one writer. `text` must not point into this object's own buffer, which growing frees before
// the copy.
void CrashSafeText::Append(std::string_view text) {
    const size_t size = size_.load(std::memory_order_relaxed);
    char* data = data_.load(std::memory_order_relaxed);
    if (size + text.size() > capacity_) {
        // A first append of 100 bytes gets 4096; 10 more on a full 4096 get 8192.
        const size_t capacity = std::max({capacity_ * 2, size + text.size(), size_t{4096}});
        char* bigger = new char[capacity];
        if (size > 0) std::memcpy(bigger, data, size);
        // The bigger copy holds everything a reader may be told of before the old one goes.
        data_.store(bigger, std::memory_order_release);
        delete[] data;
        data = bigger;
        capacity_ = capacity;
    }
    std::memcpy(data + size, text.data(), text.size());
    // Published last: a handler that strikes before this sees the text without the new append.
    size_.store(size + text.size(), std::memory_order_release);
}

void CrashSafeText::WriteAll(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace app
