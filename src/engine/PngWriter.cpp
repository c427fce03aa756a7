#include "engine/PngWriter.h"

#include <cstddef>
#include <limits>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace engine {

bool WritePng(const std::string& path, const Image& image) {
    if (path.empty() || image.width <= 0 || image.height <= 0) return false;
    // stb takes the row stride as an int.
    if (image.width > std::numeric_limits<int>::max() / 4) return false;
    const std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    if (image.rgba.size() != expected) return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

}  // namespace engine
