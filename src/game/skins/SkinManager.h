// Which of the two skins is in use, stored; a switch applies the new look at once to every
// skinned element and to the camera's clear colour, and elements made later take it as they
// wake.
#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "game/skins/SkinData.h"

namespace tazzle {

class SkinBehaviour;

class SkinManager : public engine::Component {
public:
    static constexpr const char* PrefsSelectedSkinIndex = "SelectedSkinIndex";
    static constexpr int skinCount = 2;
    static SkinManager* Instance;
    // Every skinned element alive, in the order they joined; shared by the whole run. Each
    // leaves when it is destroyed; the handle is what is trusted, the pointer only finds it.
    struct Registered {
        SkinBehaviour* behaviour;
        engine::Ref<SkinBehaviour> alive;
    };
    static std::vector<Registered> SkinBehaviours;

    // Authored: the two skins, day first.
    std::vector<SkinData> skinDatas;
    int selectedSkinIndex = 0;
    // Authored: installs the sprite sheet of a skin index, painted under the same names, so
    // the sprites the elements ask for show the new skin.
    std::function<void(int)> installSkinSheet;

    static int StoredSkinIndex();
    const SkinData& SelectedSkinData() const;
    const SkinData& NotSelectedSkinData() const;
    void ChangeSkin();

    static void Register(SkinBehaviour* behaviour);
    static void Unregister(SkinBehaviour* behaviour);

    // Must wake before any skinned element: the scene makes it first.
    void Awake() override;
    void OnDestroy() override;

private:
    const SkinData& Entry(int index) const;
    void ApplyBackground() const;
};

}  // namespace tazzle
