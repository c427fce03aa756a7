// Saves a captured frame or a sprite sheet as a PNG, for screenshots, sharing and debugging.
#pragma once

#include <string>

#include "engine/Backend.h"
#include "engine/FileWrite.h"

namespace engine {

// What the file keeps of the straight-alpha RGBA image: everything, or the colours only, as
// 24-bit RGB (colour type 2). A picture of the screen is opaque, and a share target given an
// alpha channel may show it over a chequered or black background.
enum class PngColours { Rgba, Rgb };

// The image as PNG bytes; empty when the image is malformed.
std::string EncodePng(const Image& image, PngColours colours);

// Top row first. Nothing is left under `path` unless the whole file was written (an old file
// stays until then). False, with the reason, when the image is malformed or the file cannot
// be written.
bool WritePng(const std::string& path, const Image& image, PngColours colours, WriteError& error);
bool WritePng(const std::string& path, const Image& image);

}  // namespace engine
