// Pads the home screen's vertical layout for the screen shape, each time it is shown.
#pragma once

#include "engine/Component.h"
#include "engine/UiLayout.h"

namespace tazzle {

class HomeLayoutGroup : public engine::Component {
public:
    engine::Ref<engine::ui::VerticalLayoutGroup> vlg;
    void Awake() override { vlg = GetComponent<engine::ui::VerticalLayoutGroup>(); }
    void OnEnable() override;
};

}  // namespace tazzle
