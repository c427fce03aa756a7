/*
 * Flips one mute setting, sound or music, on the sound manager found on the "Canvas" object, then
 * redraws this switch and its sibling toggles from the manager's state.
 */
#include "game/services/SoundToggle.h"

#include "engine/Engine.h"
#include "game/services/SoundManager.h"

namespace tazzle {

void SoundToggle::Awake() {
    if (engine::GameObject* canvas = engine().Find("Canvas")) soundManager = canvas->GetComponent<SoundManager>();
}

void SoundToggle::OnValueChanged() {
    if (soundManager == nullptr) return;
    if (isMusic) {
        soundManager->MusicMute(!soundManager->MusicMute());
    } else {
        soundManager->SoundMute(!soundManager->SoundMute());
    }
    // The other toggle may show something else now (the music, when sound goes off or on).
    engine::Transform* panel = transform()->parent();
    // Looks at direct children of the parent, so toggles must be siblings to follow one another.
    for (int i = 0; panel != nullptr && i < panel->childCount(); ++i) {
        if (auto* toggle = panel->GetChild(i)->gameObject()->GetComponent<SoundToggle>()) toggle->Refresh();
    }
    // Needed when there is no parent; otherwise it just repeats the drawing.
    Refresh();
}

void SoundToggle::Refresh() {
    const bool soundOn = soundManager == nullptr || !soundManager->SoundMute();
    // Music muted alone shows off but can still be pressed; sound muted shows it off and locks its
    // button.
    const bool on = isMusic ? soundOn && !soundManager->MusicMute() : soundOn;
    if (engine::GameObject* image = soundOnImage.get()) image->SetActive(on);
    if (engine::GameObject* image = soundOffImage.get()) image->SetActive(!on);
    if (engine::ui::Button* b = button.get(); b != nullptr && isMusic) b->interactable = soundOn;
}

}  // namespace tazzle
