// Sets the game up from the command line and runs it: the backend, the data folder, the
// preference store, the platform services, the engine and the scene, then the frame loop.
#pragma once

#include "Options.h"

namespace app {

// Another copy of the game holds the data folder.
constexpr int kExitAlreadyOpen = 3;

// The process exit code: 0 on a normal quit; 1 when the bot found a broken rule or the last
// changes could not be saved; kExitAlreadyOpen.
int RunGame(const Options& options);

}  // namespace app
