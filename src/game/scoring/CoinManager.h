// The coin balance.
#pragma once

#include "engine/Component.h"

namespace tazzle {

class CoinManager : public engine::Component {
public:
    static constexpr const char* PrefsCoin = "coin";
    static constexpr int DefaultCoin = 50;
    // The stored balance; the first read of a new install writes the starting coins.
    int Coin() const;
};

}  // namespace tazzle
