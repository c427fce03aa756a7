// The on/off control of one sound setting on the settings popup.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class SoundManager;

class SoundToggle : public engine::Component {
public:
    engine::Ref<engine::GameObject> soundOnImage;   // authored
    engine::Ref<engine::GameObject> soundOffImage;  // authored
    bool isMusic = false;                           // authored
    SoundManager* soundManager = nullptr;

    void Awake() override;
    void Start() override { Refresh(); }
    void OnValueChanged();

private:
    void Refresh();
};

}  // namespace tazzle
