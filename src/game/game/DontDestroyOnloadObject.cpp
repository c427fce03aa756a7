/*
 * Keeps a single object alive across scene reloads: the first copy to wake claims the static
 * pointer, and a later copy destroys itself.
 */
#include "game/game/DontDestroyOnloadObject.h"

#include "engine/Audio.h"
#include "engine/Engine.h"

namespace tazzle {

DontDestroyOnloadObject* DontDestroyOnloadObject::Instance = nullptr;

void DontDestroyOnloadObject::Awake() {
    if (Instance != nullptr && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
    engine().DontDestroyOnLoad(gameObject());
    if (auto* source = GetComponent<engine::AudioSource>()) source->ignoreListenerVolume = true;
}

void DontDestroyOnloadObject::OnDestroy() {
    // A rejected duplicate is destroyed too, and must not clear the survivor's pointer.
    if (Instance == this) Instance = nullptr;
}

}  // namespace tazzle
