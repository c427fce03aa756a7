// The coin balance, kept only in the preference store, and the coins that fly from a tile to
// the coin counter before they are credited.
#pragma once

#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/UiText.h"

namespace tazzle {

class TrashController;
class HammerController;

class CoinManager : public engine::Component {
public:
    static constexpr const char* CoinKey = "coin";
    static constexpr const char* PrefsCoin = CoinKey;
    static constexpr int DefaultCoin = 50;
    // A balance is never negative and never more than this: what storage holds is read within
    // these bounds, and every addition stops at the top instead of wrapping.
    static constexpr int MaxCoin = 999'999'999;
    static int ClampCoin(long long value);

    std::vector<engine::Ref<engine::ui::Text>> coinTexts;  // authored: every counter on screen
    engine::Ref<engine::GameObject> hexCoinImage;           // authored: the counter's coin icon
    engine::Template coinAnimTemplate;                      // authored: a flying coin
    engine::Ref<TrashController> trashController;           // authored
    engine::Ref<HammerController> hammerController;         // authored

    // The stored balance; the first read of a new install writes the starting coins.
    int Coin() const;
    void Coin(int value);
    void RefreshText();
    void EarnHex(engine::Vector2 hexPosition);
    void IncreaseAndRefresh();
    // Credits coins without any screen around, for a coin whose flight is cut short.
    static void Credit(int coins);

    void Start() override;
};

}  // namespace tazzle
