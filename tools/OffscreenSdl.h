// The real SDL backend without a screen, for tests and benchmarks: a hidden window under the
// offscreen video driver and the dummy audio driver, unless the caller chose other drivers.
#pragma once

#include <memory>
#include <string>

#include "engine/sdl/SdlBackend.h"

namespace tools {

// Null, with `error` saying why, when SDL cannot make the window.
std::unique_ptr<engine::SdlBackend> CreateOffscreenSdl(int width, int height, std::string& error);

}  // namespace tools
