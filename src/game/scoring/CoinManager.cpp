/*
 * Reads and writes the coin balance in the preference store and sends earned coins on their
 * flight. EarnHex launches a coin whose arrival calls IncreaseAndRefresh, which goes through Coin
 * and so updates the counters and the hammer and trash controllers. Credit touches the store
 * alone, so it needs no instance and leaves the counters as they are.
 */
#include "game/scoring/CoinManager.h"

#include <algorithm>
#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "game/powerups/HammerController.h"
#include "game/powerups/TrashController.h"
#include "game/scoring/CoinAnimControl.h"

namespace tazzle {

using engine::PlayerPrefs;

int CoinManager::ClampCoin(long long value) {
    return static_cast<int>(std::clamp(value, 0LL, static_cast<long long>(MaxCoin)));
}

int CoinManager::Coin() const {
    // -1 stands for nothing stored. Balances are clamped to 0 or more before writing, so a player
    // who has spent everything keeps 0 and is not given the 50 starting coins again.
    if (PlayerPrefs::GetInt(CoinKey, -1) == -1) PlayerPrefs::SetInt(CoinKey, DefaultCoin);
    return ClampCoin(PlayerPrefs::GetInt(CoinKey, DefaultCoin));
}

void CoinManager::Coin(int value) {
    // Stored before the refreshes, because RefreshText reads the balance back from the store.
    PlayerPrefs::SetInt(CoinKey, ClampCoin(value));
    RefreshText();
    if (HammerController* hammer = hammerController.get()) hammer->Refresh();
    if (TrashController* trash = trashController.get()) trash->Refresh();
}

void CoinManager::Credit(int coins) {
    int balance = PlayerPrefs::GetInt(CoinKey, -1);
    if (balance == -1) balance = DefaultCoin;
    // Added as long long, so a large sum reaches the clamp without wrapping: 999,999,999 plus 1
    // stays 999,999,999.
    PlayerPrefs::SetInt(CoinKey, ClampCoin(static_cast<long long>(ClampCoin(balance)) + coins));
}

void CoinManager::RefreshText() {
    std::string balance = std::to_string(Coin());
    for (const auto& ref : coinTexts) {
        if (engine::ui::Text* text = ref.get()) text->text = balance;
    }
}

void CoinManager::Start() { RefreshText(); }

void CoinManager::IncreaseAndRefresh() { Coin(Coin() + 1); }

void CoinManager::EarnHex(engine::Vector2 hexPosition) {
    // One coin sound at a time: a coin paid while the last one still rings starts it over,
    // rather than piling up voices over a combo's run of coins.
    if (auto* source = GetComponent<engine::AudioSource>()) source->Play();
    engine::GameObject* icon = hexCoinImage.get();
    engine::Camera* camera = engine::Camera::main();
    if (icon == nullptr || camera == nullptr || !coinAnimTemplate.Valid()) {
        IncreaseAndRefresh();  // nowhere to fly: credit at once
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
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        // The coin is a child of the icon, anchored at its middle, so (0, 0) is the flight's end.
        // At scale 2, a tile at screen x 600 with the icon's centre at 100 starts at 300 - 100 =
        // 200. This must be set before StartAnim, which takes the current position as its start.
        rect->anchoredPosition = {screen.x / k - iconCentre.x, screen.y / k - iconCentre.y};
    }
    if (auto* flight = coin->GetComponent<CoinAnimControl>()) {
        flight->StartAnim({0.0f, 0.0f, 0.0f}, [this] { IncreaseAndRefresh(); });
    }
}

}  // namespace tazzle
