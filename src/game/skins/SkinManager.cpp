#include "game/skins/SkinManager.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/PlayerPrefs.h"
#include "game/skins/SkinBehaviour.h"

namespace tazzle {

SkinManager* SkinManager::Instance = nullptr;
std::vector<SkinManager::Registered> SkinManager::SkinBehaviours;

int SkinManager::StoredSkinIndex() {
    int index = engine::PlayerPrefs::GetInt(PrefsSelectedSkinIndex, 0);
    return index >= 0 && index < skinCount ? index : 0;  // a stale or edited value never breaks the look
}

const SkinData& SkinManager::Entry(int index) const {
    static const SkinData none;  // a manager made without its skins: nothing to show, nothing to break
    if (skinDatas.empty()) return none;
    return skinDatas[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(skinDatas.size()) - 1))];
}

const SkinData& SkinManager::SelectedSkinData() const { return Entry(selectedSkinIndex); }

const SkinData& SkinManager::NotSelectedSkinData() const { return Entry(selectedSkinIndex == 0 ? 1 : 0); }

void SkinManager::ApplyBackground() const {
    if (skinDatas.empty()) return;
    if (auto* camera = GetComponent<engine::Camera>()) camera->backgroundColor = SelectedSkinData().baseColor;
}

void SkinManager::Awake() {
    Instance = this;
    selectedSkinIndex = StoredSkinIndex();
    ApplyBackground();
}

void SkinManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SkinManager::ChangeSkin() {
    selectedSkinIndex = selectedSkinIndex == 0 ? 1 : 0;
    engine::PlayerPrefs::SetInt(PrefsSelectedSkinIndex, selectedSkinIndex);
    ApplyBackground();
    if (installSkinSheet) installSkinSheet(selectedSkinIndex);
    // Elements only set fields here; none is made or destroyed while the list is walked. Those
    // of another scene of the same run (a test keeps two) are not this manager's to change.
    const size_t count = SkinBehaviours.size();
    for (size_t i = 0; i < count; ++i) {
        SkinBehaviour* behaviour = SkinBehaviours[i].alive.get();
        if (behaviour != nullptr && &behaviour->engine() == &engine()) behaviour->OnSkin();
    }
}

void SkinManager::Register(SkinBehaviour* behaviour) { SkinBehaviours.push_back({behaviour, behaviour}); }

void SkinManager::Unregister(SkinBehaviour* behaviour) {
    // From the back: what leaves is most often what joined last (a tile's visual, a link).
    for (size_t i = SkinBehaviours.size(); i-- > 0;) {
        if (SkinBehaviours[i].behaviour == behaviour) {
            SkinBehaviours.erase(SkinBehaviours.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

}  // namespace tazzle
