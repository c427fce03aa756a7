// The screens and popups on the canvas, laid out in the 1080 x 1920 reference space.
#pragma once

#include "engine/Engine.h"

namespace content {

// Every element that follows the skin carries its skin component, so none keeps the colours
// of the skin the scene was built in.
void BuildScreens(engine::Engine& e, engine::GameObject* canvas);

}  // namespace content
