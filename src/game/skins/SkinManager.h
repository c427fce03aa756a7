// Which of the two skins is in use, stored; switching applies the new look at once.
#pragma once

#include <functional>

#include "engine/Component.h"

namespace tazzle {

class SkinManager : public engine::Component {
public:
    static constexpr const char* PrefsSelectedSkinIndex = "SelectedSkinIndex";
    static constexpr int skinCount = 2;
    static SkinManager* Instance;

    int selectedSkinIndex = 0;
    // Authored: redraws the art and recolours the scene for a skin index.
    std::function<void(int)> applySkin;

    static int StoredSkinIndex();
    void ChangeSkin();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tazzle
