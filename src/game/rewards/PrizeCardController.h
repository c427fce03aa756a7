// The prize card's flight from the open box to where the prize went: the coin counter or the undo
// button. It shrinks as it goes, and the counters show the prize when it arrives.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"
#include "engine/Sequence.h"

namespace tazzle {

class CoinManager;
class SurpriseBoxPanel;
class UndoController;

class PrizeCardController : public engine::Component {
public:
    static constexpr float Speed = 3.0f;      // the flight's share per second
    static constexpr float FlightEnd = 1.3f;  // the share at which the counters are refreshed
    static constexpr float ShrinkPerFrame = 0.02f;
    static constexpr float ClosePopUpDelay = 0.2f;

    // Authored.
    engine::Ref<engine::GameObject> cardCoin;
    engine::Ref<engine::GameObject> cardUndo;
    engine::Ref<UndoController> undoController;
    engine::Ref<CoinManager> coinManager;
    engine::Ref<engine::GameObject> boxOpened;  // the card goes back under its parent after the flight
    engine::Ref<SurpriseBoxPanel> surpriseBoxPanel;
    // Where the coin counter and the undo button stand; the flight ends over them.
    engine::Ref<engine::RectTransform> coinTarget;
    engine::Ref<engine::RectTransform> undoTarget;

    engine::Vector2 firstPosition{0.0f, 65.0f};

    void Awake() override;
    void OnDisable() override;

    void MoveToNextPosition();
    void ClosePopUp();
    bool Flying() const { return flying_; }
    // The coin texts, the power-up buttons and the undo stock, as they stand now.
    void RefreshCounters();

private:
    engine::Sequence MoveToUndo();
    // `target`'s centre in the anchored space of a card centred in the canvas.
    engine::Vector2 EndPoint(const engine::RectTransform* target) const;

    engine::Ref<engine::RectTransform> rec;
    bool flying_ = false;
};

}  // namespace tazzle
