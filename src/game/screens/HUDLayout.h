// Places the in-game header and the power-up bar for the screen shape, each time it is shown.
#pragma once

#include <optional>

#include "engine/Component.h"
#include "engine/RectTransform.h"

namespace tazzle {

class HUDLayout : public engine::Component {
public:
    engine::Ref<engine::RectTransform> header;  // authored
    engine::Ref<engine::RectTransform> footer;  // authored
    void OnEnable() override;
    void OnScreenResized() override { OnEnable(); }

private:
    // A bar's authored place, kept when the table first moves it, for a screen of another shape
    // where the table leaves it alone.
    std::optional<float> authoredHeader_;
    std::optional<float> authoredFooter_;
};

}  // namespace tazzle
