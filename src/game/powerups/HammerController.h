// The hammer power-up: pressed, it marks every tile on the board; the next tap on a tile knocks
// that tile out, and the tiles below rise to close the hole and may merge. The waiting piece
// stays. Its price doubles after every strike in a game; short of coins, one strike a game can
// be won by watching a video, and after that the coin shop opens.
#pragma once

#include <vector>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"
#include "engine/Sequence.h"
#include "engine/UiButton.h"
#include "engine/UiText.h"

namespace tazzle {

class CoinManager;
class ConnectionManager;
class Hex;
class HexGridManager;
class PanelManager;

class HammerController : public engine::Component {
public:
    static constexpr const char* PrefsHammerPrice = "HammerPrice";
    static constexpr int DefaultPrice = 20;
    // A tap nearer a tile's centre than this strikes it; tiles are 0.741 apart.
    static constexpr float StrikeRadius = 0.27f;
    static bool HammerForRV;  // one video-paid use left in this game

    // Authored.
    engine::Ref<engine::Animator> hammerHitAnin;               // trigger "Hit": the swing
    engine::Ref<engine::RectTransform> hammerPositionAnim;     // the swinging hammer on screen
    engine::Template circleRotating;                           // the mark on each tile while armed
    engine::Ref<engine::ui::Text> priceText;
    engine::Ref<engine::GameObject> coinPrice;                 // badge: paid in coins
    engine::Ref<engine::GameObject> rvPrice;                   // badge: paid by a video
    engine::Ref<CoinManager> coinManager;
    // Found when created.
    engine::Ref<engine::ui::Button> hammerButton;
    engine::Ref<HexGridManager> hexGridManager;
    engine::Ref<PanelManager> panelManager;
    engine::Ref<ConnectionManager> connectionManager;

    engine::Vector2 defaultPosition;
    bool clicked = false;   // armed, waiting for a tap on a tile
    int hammerBalance = 0;  // a strike won by a video and not yet taken
    int price = DefaultPrice;
    std::vector<engine::Ref<engine::GameObject>> xList;

    void Awake() override;
    void Start() override;
    void Update() override;

    void ClickHammer();
    void Refresh();
    void Click();
    void Unclick();
    void ClearX();
    // A new game (not a resumed one) starts at the default price.
    void NewGame();
    void RestoreHammerPrice();
    void StoreHammerPrice();

private:
    void Strike(int c, int r);
    void PlaceMarks();
    struct StrikeGuard;
    engine::Sequence MoveTargetPosition(int c, int r, engine::Ref<Hex> aimed);
    int strikes_ = 0;  // strikes whose tile has not gone yet
};

}  // namespace tazzle
