// Saves a captured frame or a sprite sheet as a PNG, for screenshots and debugging.
#pragma once

#include <string>

#include "engine/Backend.h"

namespace engine {

// Straight-alpha RGBA, top row first. False, without touching anything else, when the image is
// malformed or the file cannot be written.
bool WritePng(const std::string& path, const Image& image);

}  // namespace engine
