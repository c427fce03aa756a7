// The coin shop popup, with its free pack: 25 coins for a video.
#pragma once

#include "engine/Component.h"
#include "engine/UiButton.h"

namespace tazzle {

class CoinManager;

class Shop : public engine::Component {
public:
    static constexpr int freePackCoins = 25;
    engine::Ref<CoinManager> coinManager;               // authored
    engine::Ref<engine::ui::Button> coinPack0Button;    // authored

    void OnClickCloseButton();
    void OnClickCoinPack0();
    void Update() override;
};

}  // namespace tazzle
