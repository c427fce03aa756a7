/*
 * Places a connector object midway between two tiles of equal number and tracks the connectors in
 * one list. MakeConnections empties the list and rebuilds it from the grid, while
 * MakeNextHexGroupConnection starts a sequence that waits for the tiles of the waiting piece to
 * get their numbers. Both end in CreateConnection, which records the ids of the two tiles on the
 * connector so that RemoveConnection can find it later. The list holds references that can turn
 * null when a connector is destroyed elsewhere, so its readers check each entry.
 */
#include "game/pieces/ConnectionManager.h"

#include "engine/SpriteRenderer.h"
#include "game/board/HexGridManager.h"
#include "game/pieces/ConnectionController.h"
#include "game/pieces/Hex.h"

namespace tazzle {

using engine::GameObject;
using engine::Ref;
using engine::Sequence;
using engine::Vector3;

void ConnectionManager::MakeConnections() {
    ClearConnections();
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr) return;
    struct Neighbour {
        int dx, dy;
        float angle;
    };
    // Three of the six directions are enough, because the opposite three are covered from the
    // other tile, and each pair is joined once. Tile (2, 3) looks at (2, 5), (3, 4) and (3, 2);
    // its pair with (2, 1) is made when (2, 1) looks up.
    constexpr Neighbour kAbove{0, 2, 0.0f}, kUpRight{1, 1, -60.0f}, kDownRight{1, -1, 60.0f};
    for (int x = 0; x < HexGridManager::column; ++x) {
        // Cells exist where x + y is odd: even columns hold y = 1, 3, 5 and odd columns y = 0, 2,
        // 4, hence the step of 2.
        for (int y = x % 2 == 0 ? 1 : 0; y < HexGridManager::row; y += 2) {
            Hex* a = board->GetHex(x, y);
            if (a == nullptr) continue;
            for (const Neighbour& n : {kAbove, kUpRight, kDownRight}) {
                // Positions past the edge are asked for too, such as y = -1 from a tile at y = 0,
                // and GetHex has to answer null for them.
                Hex* b = board->GetHex(x + n.dx, y + n.dy);
                if (b != nullptr && b->HexNumber() == a->HexNumber()) CreateConnection(a, b, n.angle, 0);
            }
        }
    }
}

void ConnectionManager::CreateConnection(Hex* hex1, Hex* hex2, float eulerAnglesZ, int sortingOrder) {
    int n = hex1->HexNumber();
    // Bombs have a template of their own (entry 10), so two touching bombs are joined too.
    if (n < 1 || static_cast<size_t>(n) > connectionTemplates.size()) return;
    // A tile sits in a container, which sits in an owner. The connector is hung under the owner,
    // beside the container, so it follows a waiting piece without being counted among its tiles.
    GameObject* container = hex1->gameObject()->parentObject();
    GameObject* owner = container != nullptr ? container->parentObject() : nullptr;
    Vector3 a = hex1->transform()->position();
    Vector3 b = hex2->transform()->position();
    Vector3 mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f};
    GameObject* connector = engine().Instantiate(connectionTemplates[static_cast<size_t>(n - 1)]);
    connector->transform().SetPosition(mid);
    connector->transform().SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, eulerAnglesZ));
    if (owner != nullptr) connector->transform().SetParent(&owner->transform());
    if (auto* sprite = connector->GetComponentInChildren<engine::SpriteRenderer>()) sprite->sortingOrder = sortingOrder;
    connections.emplace_back(connector);
    if (auto* record = connector->GetComponent<ConnectionController>()) {
        record->numberInstanceId1 = hex1->gameObject()->GetInstanceID();
        record->numberInstanceId2 = hex2->gameObject()->GetInstanceID();
    }
}

void ConnectionManager::RemoveConnection(int instanceId) {
    bool removed = true;
    // A tile can have several connectors. Erasing invalidates the iterator, so the scan starts
    // over after each removal and ends with a pass that finds nothing. Entries that are null or
    // already being destroyed are skipped and stay in the list until ClearConnections.
    while (removed) {
        removed = false;
        for (auto it = connections.begin(); it != connections.end(); ++it) {
            GameObject* connector = it->get();
            if (connector == nullptr || connector->IsDestroying()) continue;
            auto* record = connector->GetComponent<ConnectionController>();
            if (record == nullptr) continue;
            if (record->numberInstanceId1 == instanceId || record->numberInstanceId2 == instanceId) {
                engine().Destroy(connector);
                connections.erase(it);
                removed = true;
                break;
            }
        }
    }
}

void ConnectionManager::ClearConnections() {
    for (const auto& ref : connections) {
        if (GameObject* connector = ref.get()) engine().Destroy(connector);
    }
    connections.clear();
}

int ConnectionManager::LiveConnectionCount() const {
    int live = 0;
    for (const auto& ref : connections) {
        // A connector marked for destruction may still be reachable through its reference, so it
        // is left out explicitly.
        if (GameObject* c = ref.get(); c != nullptr && !c->IsDestroying()) ++live;
    }
    return live;
}

void ConnectionManager::MakeNextHexGroupConnection(GameObject* nextHexGroup) {
    if (nextHexGroup == nullptr || nextHexGroup->childCount() == 0) return;
    GameObject* container = nextHexGroup->child(0);
    std::vector<Ref<Hex>> tiles;
    for (int i = 0; i < container->childCount(); ++i) {
        if (Hex* hex = container->child(i)->GetComponent<Hex>()) tiles.emplace_back(hex);
    }
    // The shape is told by the object's name, because each shape needs its own angles; a piece
    // with another name gets no connectors.
    if (nextHexGroup->name == "HexGroup4(Clone)" && tiles.size() >= 4) {
        StartSequence(CreateHexGroup4Connection(tiles[0], tiles[1], tiles[2], tiles[3]));
    } else if (nextHexGroup->name == "HexGroup3(Clone)" && tiles.size() >= 3) {
        StartSequence(CreateHexGroup3Connection(tiles[0], tiles[1], tiles[2]));
    }
}

Sequence ConnectionManager::CreateHexGroup4Connection(Ref<Hex> hex0, Ref<Hex> hex1, Ref<Hex> hex2, Ref<Hex> hex3) {
    // The angles belong to tiles 1, 2 and 3 in that order. JoinFirstTile takes both lists by
    // value, so they live in its coroutine frame through the waits, long after these temporaries
    // are gone.
    return JoinFirstTile({hex0, hex1, hex2, hex3}, {0.0f, 60.0f, -60.0f});
}

Sequence ConnectionManager::CreateHexGroup3Connection(Ref<Hex> hex0, Ref<Hex> hex1, Ref<Hex> hex2) {
    return JoinFirstTile({hex0, hex1, hex2}, {-60.0f, -60.0f});
}

// Waits until every tile has drawn its number, then joins the first tile to each sibling
// carrying the same number, at the angle its place in the template gives.
Sequence ConnectionManager::JoinFirstTile(std::vector<Ref<Hex>> tiles, std::vector<float> angles) {
    auto undrawn = [&tiles] {
        for (const auto& t : tiles) {
            // -1 marks a tile whose number is not drawn yet. A tile that is gone does not count as
            // undrawn, so the wait can end and the check after it stops the sequence.
            if (t && t->HexNumber() == -1) return true;
        }
        return false;
    };
    while (undrawn()) co_await engine::Seconds(0.01);
    co_await engine::Seconds(0.1);
    for (const auto& t : tiles) {
        if (!t || t->gameObject()->IsDestroying()) co_return;  // the piece went away meanwhile
    }
    // The angles are those of the piece as authored; a piece turned meanwhile turns them too.
    GameObject* container = tiles[0]->gameObject()->parentObject();
    GameObject* piece = container != nullptr ? container->parentObject() : nullptr;
    float turned = piece != nullptr ? piece->transform().rotation().z : 0.0f;
    for (size_t i = 1; i < tiles.size(); ++i) {
        if (tiles[i]->HexNumber() == tiles[0]->HexNumber()) {
            // The first tile has no angle of its own, hence i - 1: in a piece of four, tiles[2]
            // takes 60. The sorting order is 1 here and 0 on the board.
            CreateConnection(tiles[0].get(), tiles[i].get(), angles[i - 1] + turned, 1);
        }
    }
}

void ConnectionManager::RemoveNextHexGroupConnection(GameObject* nextHexGroup) {
    // With two children or fewer there is nothing at index 2 and the piece is left alone. The list
    // entry is not erased here, one reason why references are checked before use.
    if (nextHexGroup != nullptr && nextHexGroup->childCount() > 2) engine().Destroy(nextHexGroup->child(2));
}

}  // namespace tazzle
