#include "engine/sdl/SdlAlert.h"

#include <SDL.h>

#include <cstring>

namespace engine {

void ShowAlert(const std::string& title, const std::string& message) {
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    // SDL falls back to an X11 box whatever the driver, so a run under the offscreen driver on
    // a desktop would stop at a box: ask which driver started instead.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool display =
        driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    if (display) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
    if (!started) SDL_Quit();
}

}  // namespace engine
