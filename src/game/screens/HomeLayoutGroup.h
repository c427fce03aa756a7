// Pads the home screen's vertical layout for the screen shape, each time it is shown, and keeps
// its top bar (coins, settings) out of a tall-notch phone's status bar.
#pragma once

#include "engine/Component.h"
#include "engine/RectTransform.h"
#include "engine/UiLayout.h"

namespace tazzle {

class HomeLayoutGroup : public engine::Component {
public:
    engine::Ref<engine::ui::VerticalLayoutGroup> vlg;
    engine::Ref<engine::RectTransform> topBar;  // authored
    void Awake() override { vlg = GetComponent<engine::ui::VerticalLayoutGroup>(); }
    void OnEnable() override;
    void OnScreenResized() override { OnEnable(); }
};

}  // namespace tazzle
