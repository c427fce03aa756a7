// The card a rewarded video plays on, built on the canvas over every screen and popup (only the
// messages about the saved data draw over it).
#pragma once

#include "engine/Engine.h"

namespace content {

void BuildVideoCard(engine::Engine& e, engine::GameObject* canvas);

}  // namespace content
