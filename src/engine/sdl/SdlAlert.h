// A message box for what the player must read before the game has a window of its own, e.g.
// that the game is already open. SDL stays behind this header.
#pragma once

#include <string>

namespace engine {

// Shows a modal error box and returns once the player closes it. Does nothing where there is no
// display to show it on (SDL's offscreen and dummy drivers, no window system at all), so a
// batch run never waits on a box nobody can see.
void ShowAlert(const std::string& title, const std::string& message);

}  // namespace engine
