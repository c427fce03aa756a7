// Places the game-over screen's bottom bar for the screen shape, each time it is shown.
#pragma once

#include "engine/Component.h"
#include "engine/RectTransform.h"

namespace tazzle {

class GameOverLayout : public engine::Component {
public:
    engine::Ref<engine::RectTransform> bottomButtons;  // authored
    void OnEnable() override;
};

}  // namespace tazzle
