// Sets the game up from the command line and runs it: the backend, the data folder, the
// preference store, the platform services, the engine and the scene, then the frame loop.
#pragma once

#include "Options.h"

namespace app {

// The process exit code: 0 on a normal quit.
int RunGame(const Options& options);

}  // namespace app
