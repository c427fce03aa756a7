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

    // The balance the counters show: the game's, less the coins still on their way to them (a
    // coin is the game's from the moment a move pays it, and is stored with that move). Setting
    // it sets the game's balance to the value plus the coins in flight, and stores the game; the
    // first read of a new install stores the starting coins.
    int Coin() const;
    void Coin(int value);
    // The counters show the balance less the coins still on their way to them.
    void RefreshText();
    // The counters, and the buttons whose badges depend on the balance.
    void Refresh();
    // Pays one coin, stored at once, that flies from a world position to the counter.
    void EarnHex(engine::Vector2 hexPosition);
    // A coin the game has already paid (and withheld from the counters), flying from a world
    // position to the counter.
    void ShowEarned(engine::Vector2 hexPosition);
    // Coins a move has paid that the counters show only as they arrive.
    void Withhold(int coins);
    // A flying coin has reached the counter.
    void IncreaseAndRefresh();
    int CoinsInFlight() const { return inFlight_; }  // paid, and not yet on the counter

    void Start() override;

private:
    int inFlight_ = 0;
};

}  // namespace tazzle
