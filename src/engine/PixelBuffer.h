// Memory for a sprite sheet's texels: tens of megabytes that are wanted all at once, painted
// or read in whole, then only read. Taken as one block whose pages do not fault in one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class PixelBuffer {
public:
    // `count` 32-bit texels, all zero. Null when the memory cannot be had.
    static std::shared_ptr<PixelBuffer> Zeroed(std::size_t count);

    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    std::uint32_t* Data() { return texels_; }
    const std::uint32_t* Data() const { return texels_; }
    std::size_t Size() const { return count_; }

private:
    PixelBuffer() = default;

    std::uint32_t* texels_ = nullptr;
    std::size_t count_ = 0;
    void* mapping_ = nullptr;  // the whole mapping, when the texels lie in one of their own
    std::size_t mappingBytes_ = 0;
};

}  // namespace engine
