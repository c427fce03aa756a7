// The warning popup; today it has one kind of warning, no network.
#pragma once

#include "engine/Component.h"
#include "engine/UiText.h"

namespace tazzle {

enum class WarningTypes { NoInternet = 0 };

class WarningPanel : public engine::Component {
public:
    engine::Ref<engine::ui::Text> warningText;        // authored
    engine::Ref<engine::GameObject> unhappyIcon;      // authored
    WarningTypes warningType = WarningTypes::NoInternet;

    void Setup(WarningTypes type);
    void OnClickCloseButton();
    void Update() override;
};

}  // namespace tazzle
