// Makes and removes the connectors drawn across the shared edge of neighbouring tiles with the
// same number, on the board and on the waiting piece.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"

namespace tazzle {

class Hex;
class HexGridManager;

class ConnectionManager : public engine::Component {
public:
    std::vector<engine::Template> connectionTemplates;  // authored: entry n - 1 for number n
    engine::Ref<HexGridManager> hexGridManager;         // authored
    std::vector<engine::Ref<engine::GameObject>> connections;

    void MakeConnections();
    void CreateConnection(Hex* hex1, Hex* hex2, float eulerAnglesZ, int sortingOrder);
    void RemoveConnection(int instanceId);
    void ClearConnections();
    void MakeNextHexGroupConnection(engine::GameObject* nextHexGroup);
    void RemoveNextHexGroupConnection(engine::GameObject* nextHexGroup);

    // Live connectors, for tests and the checks of the bot.
    int LiveConnectionCount() const;

private:
    engine::Sequence CreateHexGroup4Connection(engine::Ref<Hex> hex0, engine::Ref<Hex> hex1, engine::Ref<Hex> hex2,
                                               engine::Ref<Hex> hex3);
    engine::Sequence CreateHexGroup3Connection(engine::Ref<Hex> hex0, engine::Ref<Hex> hex1, engine::Ref<Hex> hex2);
    engine::Sequence JoinFirstTile(std::vector<engine::Ref<Hex>> tiles, std::vector<float> angles);
};

}  // namespace tazzle
