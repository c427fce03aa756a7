// The undo power-up: takes the last drop back from a stock of charges.
#pragma once

#include "engine/Component.h"
#include "game/board/HexGridManager.h"

namespace tazzle {

class UndoController : public engine::Component {
public:
    void Refresh() {}
    // Records the board and the piece at the moment of a launch, before anything lands.
    void UpdateHexGrid(const HexGridManager::Grid& /*hexGrid*/, engine::GameObject* /*nextHexGroup*/) {}
};

}  // namespace tazzle
