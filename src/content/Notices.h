// Short messages over the game that need no answer (what became of the saved data), built on
// the canvas after the screens so that they draw over everything.
#pragma once

#include "engine/Engine.h"

namespace content {

void BuildNotices(engine::Engine& e, engine::GameObject* canvas);

}  // namespace content
