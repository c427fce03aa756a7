// Places the in-game header and the power-up bar for the screen shape, each time it is shown.
#pragma once

#include "engine/Component.h"
#include "engine/RectTransform.h"

namespace tazzle {

class HUDLayout : public engine::Component {
public:
    engine::Ref<engine::RectTransform> header;  // authored
    engine::Ref<engine::RectTransform> footer;  // authored
    void OnEnable() override;
};

}  // namespace tazzle
