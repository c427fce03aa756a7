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
#include "game/model/GameModel.h"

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
    std::vector<engine::Ref<engine::GameObject>> xList;

    void Awake() override;
    void Start() override;
    void Update() override;

    void ClickHammer();
    void Refresh();
    void Click();
    void Unclick();
    void ClearX();
    // The price of the next strike, and a strike won by a video and not yet taken (0 or 1), as
    // the game keeps them.
    int Price() const;
    int HammerBalance() const;
    // The game's one video for a strike is still to be watched.
    bool HammerForRV() const;

    // A quit or the background in the middle of a swing: the strike is decided and stored now.
    void OnApplicationQuit() override;
    void OnApplicationPause(bool paused) override;

private:
    void Strike(int c, int r);
    // Decides the strike in the game, once: paid, the tile out, what that sets off resolved, and
    // stored. False when it cannot be made (the tile has gone, nothing to pay with).
    bool ApplyStrike();
    void PlaceMarks();
    struct StrikeGuard;
    engine::Sequence MoveTargetPosition(int c, int r, engine::Ref<Hex> aimed);
    int strikes_ = 0;  // strikes whose tile has not gone yet
    struct Swing {
        int c = 0;
        int r = 0;
        engine::Ref<Hex> aimed;
        bool applied = false;
        bool made = false;
        model::Steps steps;
    };
    Swing swing_;
};

}  // namespace tazzle
