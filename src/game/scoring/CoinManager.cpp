/*
 * Keeps the balance in the board's game and counts in inFlight_ the coins that are paid but not
 * yet shown. EarnHex pays and stores a coin first, then withholds it and starts its flight;
 * arrival only lowers inFlight_. A flight that is lost or cut short therefore cannot change the
 * stored balance.
 */
#include "game/scoring/CoinManager.h"

#include <algorithm>
#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "game/board/HexGridManager.h"
#include "game/powerups/HammerController.h"
#include "game/powerups/TrashController.h"
#include "game/scoring/CoinAnimControl.h"
#include "game/screens/CounterText.h"

namespace tazzle {

using engine::PlayerPrefs;

// Callers add in long long, so a sum is bounded before it is narrowed: one coin more than MaxCoin
// gives MaxCoin, and -5 gives 0.
int CoinManager::ClampCoin(long long value) {
    return static_cast<int>(std::clamp(value, 0LL, static_cast<long long>(MaxCoin)));
}

int CoinManager::Coin() const {
    if (HexGridManager* board = HexGridManager::Current()) {
        if (!PlayerPrefs::HasKey(CoinKey)) board->Commit();
        // With 53 coins in the game and 3 in flight this reads 50.
        return std::max(0, board->Model().coins - inFlight_);
    }
    const int stored = PlayerPrefs::GetInt(CoinKey, -1);
    return stored == -1 ? DefaultCoin : ClampCoin(stored);
}

void CoinManager::Coin(int value) {
    if (HexGridManager* board = HexGridManager::Current()) {
        // Coins in flight are added back so that Coin() reads the value just set: setting 30 with
        // 2 in flight stores 32, and the counters reach 32 when both land.
        board->Model().coins = ClampCoin(static_cast<long long>(ClampCoin(value)) + inFlight_);
        board->Commit();
    }
    Refresh();
}

void CoinManager::Refresh() {
    RefreshText();
    if (HammerController* hammer = hammerController.get()) hammer->Refresh();
    if (TrashController* trash = trashController.get()) trash->Refresh();
}

void CoinManager::RefreshText() {
    std::string balance = CounterText(Coin(), CoinCounterDigits);
    for (const auto& ref : coinTexts) {
        if (engine::ui::Text* text = ref.get()) text->text = balance;
    }
}

void CoinManager::Start() { RefreshText(); }

void CoinManager::IncreaseAndRefresh() {
    // The test keeps an arrival that was never withheld from pushing the count below zero, which
    // would show more coins than the game has.
    if (inFlight_ > 0) --inFlight_;
    RefreshText();
}

void CoinManager::EarnHex(engine::Vector2 hexPosition) {
    if (HexGridManager* board = HexGridManager::Current()) {
        board->Model().coins = ClampCoin(static_cast<long long>(board->Model().coins) + 1);
        board->Commit();
    }
    Withhold(1);
    ShowEarned(hexPosition);
}

void CoinManager::Withhold(int coins) {
    inFlight_ += std::max(0, coins);
    RefreshText();
}

// Expects the coin to be paid and withheld already, since each way out of here releases one: at
// once when it cannot fly, or through the flight's callback.
void CoinManager::ShowEarned(engine::Vector2 hexPosition) {
    // One coin sound at a time: a coin paid while the last one still rings starts it over,
    // rather than piling up voices over a combo's run of coins.
    if (auto* source = GetComponent<engine::AudioSource>()) source->Play();
    engine::GameObject* icon = hexCoinImage.get();
    engine::Camera* camera = engine::Camera::main();
    if (icon == nullptr || camera == nullptr || !coinAnimTemplate.Valid()) {
        IncreaseAndRefresh();  // nowhere to fly: shown at once
        return;
    }
    engine::GameObject* coin = engine().Instantiate(coinAnimTemplate, &icon->transform());
    auto* rect = coin->GetComponent<engine::RectTransform>();
    auto* iconRect = icon->GetComponent<engine::RectTransform>();
    auto* canvas = icon->GetComponentInParent<engine::Canvas>();
    if (rect != nullptr && iconRect != nullptr && canvas != nullptr) {
        // Canvas units of the tile's screen point, relative to the icon's middle.
        engine::Vector3 screen = camera->WorldToScreenPoint(engine::Vector3(hexPosition));
        float k = canvas->ScaleFactor(engine().ScreenWidth(), engine().ScreenHeight());
        engine::Vector2 iconCentre = iconRect->drawnRect.center();
        // With the anchors in the middle, position zero is the icon's centre, the target given to
        // StartAnim. At a scale of 2, a tile at screen x 600 and an icon centred at 250 start the
        // coin at 300 - 250 = 50. This must come before StartAnim, which reads the position as its
        // start.
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->anchoredPosition = {screen.x / k - iconCentre.x, screen.y / k - iconCentre.y};
    }
    if (auto* flight = coin->GetComponent<CoinAnimControl>()) {
        engine::Ref<CoinManager> self(this);
        flight->StartAnim({0.0f, 0.0f, 0.0f}, [self] {
            if (CoinManager* coins = self.get()) coins->IncreaseAndRefresh();
        });
    }
}

}  // namespace tazzle
