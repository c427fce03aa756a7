// The piece: three to five tiles held together, waiting on the resting spot below the board.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace tazzle {

class Hex;
class HexGridManager;
class ConnectionManager;

class HexGroup : public engine::Component {
public:
    enum class Actions { None = 0, Rotate = 1, Up = 2, ToDefault = 3, ToTarget = 4 };

    engine::Ref<engine::GameObject> hexs;  // authored: the tile container
    engine::Ref<ConnectionManager> connectionManager;
    engine::Ref<HexGridManager> hexGridManager;
    engine::Vector3 defaultPos;
    std::vector<engine::Ref<Hex>> orderedChildren;

    Actions Action() const { return action; }
    void Action(Actions value) {
        action = value;
        t = 0.0f;
    }
    const engine::Vector3& DefaultPos() const { return defaultPos; }

    void Start() override;
    // The tiles sorted by height, highest first; tiles of equal height keep child order.
    void OrderChildrenByY();

private:
    float t = 0.0f;
    Actions action = Actions::None;
};

}  // namespace tazzle
