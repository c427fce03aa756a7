#include "engine/PixelBuffer.h"

#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define TAZZLE_MAPPED_PIXELS 1
#endif

namespace engine {

namespace {

#if defined(TAZZLE_MAPPED_PIXELS)
// Below this a block is ordinary heap memory: the page faults of a few pictures do not show.
constexpr std::size_t kMappedBytes = std::size_t{4} << 20;
// A huge page: the block starts on one, so every 2 MB of it is one fault, not 512. Measured
// here for 32 MB: 0.5 to 0.8 ms, against 11 ms zero-filled by the heap and 8 ms with
// MAP_POPULATE, whose kernel still clears and maps it page by page.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
#endif

void Unmap(void* mapping, std::size_t bytes) {
#if defined(TAZZLE_MAPPED_PIXELS)
    ::munmap(mapping, bytes);
#else
    (void)mapping;
    (void)bytes;
#endif
}

}  // namespace

std::shared_ptr<PixelBuffer> PixelBuffer::Zeroed(std::size_t count) {
    if (count > (static_cast<std::size_t>(-1) >> 4)) return nullptr;
    std::shared_ptr<PixelBuffer> buffer(new PixelBuffer);
    buffer->count_ = count;
#if defined(TAZZLE_MAPPED_PIXELS)
    const std::size_t bytes = count * sizeof(std::uint32_t);
    if (bytes >= kMappedBytes) {
        // A fresh anonymous mapping reads as zeros, and the sheets are painted or read whole.
        const std::size_t whole = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        const std::size_t mapped = whole + kHugePage;
        void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            buffer->mapping_ = p;
            buffer->mappingBytes_ = mapped;
            const auto start = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
            buffer->texels_ = reinterpret_cast<std::uint32_t*>(start);
#if defined(MADV_HUGEPAGE)
            // Only a hint: without huge pages the block is still whole and zero.
            ::madvise(buffer->texels_, whole, MADV_HUGEPAGE);
#endif
            return buffer;
        }
    }
#endif
    buffer->texels_ = new (std::nothrow) std::uint32_t[count == 0 ? 1 : count]();
    if (buffer->texels_ == nullptr) return nullptr;
    return buffer;
}

PixelBuffer::~PixelBuffer() {
    if (mapping_ != nullptr) {
        Unmap(mapping_, mappingBytes_);
        return;
    }
    delete[] texels_;
}

}  // namespace engine
