// The hammer power-up: knocks one tile out of the board.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class HammerController : public engine::Component {
public:
    static bool HammerForRV;  // one video-paid use left in this game
    void Refresh() {}
};

}  // namespace tazzle
