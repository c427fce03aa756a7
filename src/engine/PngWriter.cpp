/*
 * Turns an RGBA image into PNG bytes in memory with stb_image_write, then passes those bytes to
 * ReplaceFile. Encoding comes first, so a malformed image is refused before the path is touched.
 * An empty string is the only failure signal between the two steps.
 */
#include "engine/PngWriter.h"

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace engine {

std::string EncodePng(const Image& image, PngColours colours) {
    if (image.width <= 0 || image.height <= 0) return {};
    // stb takes the row stride as an int.
    if (image.width > std::numeric_limits<int>::max() / 4) return {};
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.rgba.size() != pixels * 4) return {};
    const int channels = colours == PngColours::Rgb ? 3 : 4;
    const std::uint8_t* data = image.rgba.data();
    std::vector<std::uint8_t> rgb;
    // Alpha is dropped, not blended: pixel 2 moves from byte offset 8 to offset 6, and its fourth
    // byte is left behind.
    if (colours == PngColours::Rgb) {
        rgb.resize(pixels * 3);
        for (std::size_t i = 0; i < pixels; ++i) {
            rgb[i * 3] = image.rgba[i * 4];
            rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
            rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
        }
        data = rgb.data();
    }
    int length = 0;
    // The buffer comes from stb's default malloc, so free releases it after the bytes are copied
    // into the returned string.
    std::unique_ptr<unsigned char, decltype(&std::free)> png(
        stbi_write_png_to_mem(data, image.width * channels, image.width, image.height, channels, &length), &std::free);
    if (png == nullptr || length <= 0) return {};
    return std::string(reinterpret_cast<const char*>(png.get()), static_cast<std::size_t>(length));
}

bool WritePng(const std::string& path, const Image& image, PngColours colours, WriteError& error) {
    const std::string png = EncodePng(image, colours);
    if (png.empty()) {
        error.reason = "the picture is malformed";
        error.detail = "cannot write " + path + ": " + error.reason;
        return false;
    }
    return ReplaceFile(path, png, error);
}

bool WritePng(const std::string& path, const Image& image) {
    WriteError error;
    return WritePng(path, image, PngColours::Rgba, error);
}

}  // namespace engine
