// Makes and removes the connectors drawn between neighbouring tiles of equal number.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class ConnectionManager : public engine::Component {
public:
    void MakeConnections() {}
    void RemoveConnection(int /*instanceId*/) {}
    void MakeNextHexGroupConnection(engine::GameObject* /*nextHexGroup*/) {}
    void RemoveNextHexGroupConnection(engine::GameObject* /*nextHexGroup*/) {}
};

}  // namespace tazzle
