// The trash power-up: throws the waiting piece away for one that fits its landing spot.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class TrashController : public engine::Component {
public:
    static bool TrashForRV;  // one video-paid use left in this game
    // Brings the button up to date after a spawn.
    void Refresh() {}
};

}  // namespace tazzle
