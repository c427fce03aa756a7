/*
 * Flies the prize card to the counter of the prize it shows, then has the counters redrawn. The
 * prize is already credited before the flight, so cutting it short loses only the animation. The
 * popup starts closing while the card is still on its way, and the flying flag tells the panel
 * that the counters will be refreshed here.
 */
#include "game/rewards/PrizeCardController.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "game/powerups/UndoController.h"
#include "game/rewards/SurpriseBoxPanel.h"
#include "game/scoring/CoinManager.h"

namespace tazzle {

using engine::Vector2;

namespace {

bool Shown(const engine::Ref<engine::GameObject>& card) {
    engine::GameObject* c = card.get();
    return c != nullptr && c->activeSelf();
}

}  // namespace

void PrizeCardController::Awake() { rec = GetComponent<engine::RectTransform>(); }

void PrizeCardController::MoveToNextPosition() {
    if (flying_) return;
    StartSequence(MoveToUndo());
}

void PrizeCardController::ClosePopUp() {
    if (SurpriseBoxPanel* panel = surpriseBoxPanel.get()) panel->ClosePopUp();
}

void PrizeCardController::OnDisable() {
    // Cut short with the popup (closed under it before it left): the prize is shown at once.
    CancelInvoke("ClosePopUp");
    if (!flying_) return;
    flying_ = false;
    RefreshCounters();
}

void PrizeCardController::RefreshCounters() {
    if (UndoController* undo = undoController.get()) undo->Refresh();
    // Set to what it is, so the coin texts and the buttons that cost coins are refreshed.
    if (CoinManager* coins = coinManager.get()) coins->Coin(coins->Coin());
}

// Dividing by the scale factor turns pixels into canvas units. On a screen 1080 pixels wide at
// scale 1.5 the middle is 360, so a target centred at 600 gives x = 240. Without a target or
// canvas the card flies to the centre.
Vector2 PrizeCardController::EndPoint(const engine::RectTransform* target) const {
    auto* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
    if (target == nullptr || canvas == nullptr) return {0.0f, 0.0f};
    const float perUnit = canvas->ScaleFactor(engine().ScreenWidth(), engine().ScreenHeight());
    const Vector2 middle{static_cast<float>(engine().ScreenWidth()) / perUnit * 0.5f,
                         static_cast<float>(engine().ScreenHeight()) / perUnit * 0.5f};
    const Vector2 at = target->drawnRect.center();
    return {at.x - middle.x, at.y - middle.y};
}

engine::Sequence PrizeCardController::MoveToUndo() {
    flying_ = true;
    Vector2 end{0.0f, 0.0f};
    if (Shown(cardCoin)) {
        end = EndPoint(coinTarget.get());
    } else if (Shown(cardUndo)) {
        end = EndPoint(undoTarget.get());
    }
    // Fires 0.2 s into a flight of about 0.43 s (1.3 / 3).
    Invoke("ClosePopUp", ClosePopUpDelay, [this] { ClosePopUp(); });
    float t = 0.0f;
    while (t < FlightEnd) {
        t += engine::Time::deltaTime() * Speed;
        // The card arrives at share 1, after about 0.33 s, and rests on the target until t reaches
        // 1.3.
        const float share = std::min(t, 1.0f);
        if (engine::RectTransform* r = rec.get()) {
            r->anchoredPosition = {firstPosition.x + (end.x - firstPosition.x) * share,
                                   firstPosition.y + (end.y - firstPosition.y) * share};
        }
        engine::Vector3& scale = transform()->localScale;
        // The step is per frame, not per second: 26 frames take 0.52 off. The floor at zero keeps
        // the card from being mirrored by a negative scale.
        scale = {std::max(0.0f, scale.x - ShrinkPerFrame), std::max(0.0f, scale.y - ShrinkPerFrame), scale.z};
        co_await engine::NextFrame();
    }
    flying_ = false;
    RefreshCounters();
    if (engine::GameObject* box = boxOpened.get(); box != nullptr && box->transform().parent() != nullptr) {
        // Puts the card back inside the popup for the next opening; the panel's OnEnable resets
        // its place and scale.
        transform()->SetParent(box->transform().parent(), false);
    }
}

}  // namespace tazzle
