// Text that only grows, readable at any moment from a signal handler: a fault may strike in
// the middle of an append, and the handler must still find whole lines in memory that is
// alive. A string's append frees its old memory before the new size is known to a reader.
#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

namespace app {

class CrashSafeText {
public:
    CrashSafeText() = default;
    ~CrashSafeText();
    CrashSafeText(const CrashSafeText&) = delete;
    CrashSafeText& operator=(const CrashSafeText&) = delete;

    void Append(std::string_view text);
    // What was appended, whole appends only.
    std::string_view View() const noexcept {
        return {data_.load(std::memory_order_acquire), size_.load(std::memory_order_acquire)};
    }
    size_t Size() const noexcept { return size_.load(std::memory_order_acquire); }
    // All of `text` to `fd` with write(2) alone, as a signal handler may: what cannot be
    // written is given up on.
    static void WriteAll(int fd, std::string_view text) noexcept;

private:
    std::atomic<char*> data_{nullptr};
    std::atomic<size_t> size_{0};
    size_t capacity_ = 0;
};

}  // namespace app
