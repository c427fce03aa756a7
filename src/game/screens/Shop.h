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
    // The free pack is pressable exactly while a video is ready.
    void UpdateRvButton();
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    int videoWatch_ = 0;
};

}  // namespace tazzle
