// The settings popup: the two sound controls, the game-services button and the back key.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/UiImage.h"

namespace tazzle {

class SettingsPanel : public engine::Component {
public:
    engine::Ref<engine::ui::Image> GpgsButton;     // authored
    const engine::Sprite* SignOutImage = nullptr;  // authored

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void Update() override;
    void OnClickGPGSButton();
    void UpdateGpgsButtonState();

private:
    engine::Event<>::Id ids_[3] = {0, 0, 0};
};

}  // namespace tazzle
