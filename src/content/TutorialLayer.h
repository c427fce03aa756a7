// The tutorial's hint layer on the game screen: the hand that shows the drag and the tap, and a
// line of text under the waiting piece. It lives in the header and footer's panel, over the
// game and under every popup.
#pragma once

#include "engine/Engine.h"

namespace content {

void BuildTutorialLayer(engine::Engine& e, engine::GameObject* canvas);

}  // namespace content
