// The on/off control of one sound setting on the settings popup.
#pragma once

#include "engine/Component.h"
#include "engine/UiButton.h"

namespace tazzle {

class SoundManager;

class SoundToggle : public engine::Component {
public:
    engine::Ref<engine::GameObject> soundOnImage;   // authored
    engine::Ref<engine::GameObject> soundOffImage;  // authored
    bool isMusic = false;                           // authored
    engine::Ref<engine::ui::Button> button;         // authored: the switch
    SoundManager* soundManager = nullptr;

    void Awake() override;
    void Start() override { Refresh(); }
    void OnValueChanged();

    // Shows what is heard: with sound off the music is not heard either, so its toggle shows off
    // and cannot be pressed, and shows its own setting again once sound is back.
    void Refresh();
};

}  // namespace tazzle
