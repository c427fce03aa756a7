#include "game/skins/SkinManager.h"

#include "engine/PlayerPrefs.h"

namespace tazzle {

SkinManager* SkinManager::Instance = nullptr;

int SkinManager::StoredSkinIndex() {
    int index = engine::PlayerPrefs::GetInt(PrefsSelectedSkinIndex, 0);
    return index >= 0 && index < skinCount ? index : 0;  // a stale or edited value never breaks the look
}

void SkinManager::Awake() {
    Instance = this;
    selectedSkinIndex = StoredSkinIndex();
}

void SkinManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SkinManager::ChangeSkin() {
    selectedSkinIndex = (selectedSkinIndex + 1) % skinCount;
    engine::PlayerPrefs::SetInt(PrefsSelectedSkinIndex, selectedSkinIndex);
    if (applySkin) applySkin(selectedSkinIndex);
}

}  // namespace tazzle
