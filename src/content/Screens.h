// The screens and popups on the canvas, laid out in the 1080 x 1920 reference space.
#pragma once

#include "content/art/SkinPalette.h"
#include "engine/Engine.h"

namespace content {

void BuildScreens(engine::Engine& e, engine::GameObject* canvas, const SkinPalette& skin);

}  // namespace content
