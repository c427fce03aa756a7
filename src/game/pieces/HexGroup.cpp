#include "game/pieces/HexGroup.h"

#include "engine/Engine.h"
#include "game/board/HexGridManager.h"
#include "game/pieces/ConnectionManager.h"
#include "game/pieces/Hex.h"

namespace tazzle {

using engine::GameObject;

void HexGroup::Start() {
    if (GameObject* board = engine().Find("HexGridManager")) {
        hexGridManager = board->GetComponent<HexGridManager>();
        if (GameObject* spot = hexGridManager ? hexGridManager->rotator.get() : nullptr) {
            defaultPos = spot->transform().position();
        }
    }
    if (GameObject* connections = engine().Find("ConnectionManager")) {
        connectionManager = connections->GetComponent<ConnectionManager>();
    }
    OrderChildrenByY();
}

void HexGroup::OrderChildrenByY() {
    orderedChildren.clear();
    GameObject* container = hexs.get();
    if (container == nullptr) return;
    for (int i = 0; i < container->childCount(); ++i) {
        Hex* hex = container->child(i)->GetComponent<Hex>();
        if (hex == nullptr) continue;
        float y = hex->transform()->position().y;
        auto at = orderedChildren.begin();
        while (at != orderedChildren.end() && (*at)->transform()->position().y >= y) ++at;
        orderedChildren.insert(at, hex);
    }
}

}  // namespace tazzle
