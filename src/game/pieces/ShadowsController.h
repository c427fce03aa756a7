// The landing preview: one shadow per tile of its piece, shown in the cells where the tiles
// would land, by the same rule the landing itself uses.
#pragma once

#include <vector>

#include "engine/Component.h"

namespace tazzle {

class HexGroup;
class HexShadow;
class HexGridManager;

class ShadowsController : public engine::Component {
public:
    engine::Ref<HexGroup> hexGroup;         // authored
    engine::Ref<engine::GameObject> hexs;   // authored: the piece's tile container
    std::vector<engine::Ref<HexShadow>> hexShadows;
    engine::Ref<HexGridManager> hexGridManager;

    void Awake() override;
    void Start() override;

    void CreateHexShadows();
    void PlaceShadows();
    void DisableShadows();
    HexShadow* FindNotPlacedHexShadow(int hexNumber) const;
    void ResetPlaced();
};

}  // namespace tazzle
