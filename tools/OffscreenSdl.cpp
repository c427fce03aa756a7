/*
 * Picks SDL drivers that need no display or sound device, then creates a hidden window of the
 * requested size.
 */
#include "OffscreenSdl.h"

#include <cstdlib>

namespace tools {

namespace {

engine::SdlOptions OffscreenOptions(int width, int height) {
    // The final 0 keeps a value already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::SdlOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    return options;
}

}  // namespace

std::unique_ptr<engine::SdlBackend> CreateOffscreenSdl(int width, int height, std::string& error) {
    return engine::SdlBackend::Create(OffscreenOptions(width, height), error);
}

}  // namespace tools
