// The undo power-up: takes the last drop back from a stock of charges.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class UndoController : public engine::Component {
public:
    void Refresh() {}
};

}  // namespace tazzle
