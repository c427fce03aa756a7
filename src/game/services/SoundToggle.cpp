/*
 * Flips one of SoundManager's two settings, chosen by isMusic, and shows the matching image. Awake
 * looks the manager up on the Canvas object; without one a press does nothing and the control
 * shows as on.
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
    Refresh();
}

void SoundToggle::Refresh() {
    bool on = soundManager == nullptr || !(isMusic ? soundManager->MusicMute() : soundManager->SoundMute());
    if (engine::GameObject* image = soundOnImage.get()) image->SetActive(on);
    if (engine::GameObject* image = soundOffImage.get()) image->SetActive(!on);
}

}  // namespace tazzle
