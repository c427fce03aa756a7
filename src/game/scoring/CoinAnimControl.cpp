/*
 * Moves a coin along an eased straight line from where it stands to a target, then runs the
 * callback given to StartAnim. Update ends the flight on arrival, and quitting or destruction ends
 * one still under way. Both routes clear isStart and empty callBack before calling it, so a flight
 * reports at most once.
 */
#include "game/scoring/CoinAnimControl.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"

namespace tazzle {


void CoinAnimControl::StartAnim(engine::Vector3 target, std::function<void()> onArrival) {
    auto* rect = GetComponent<engine::RectTransform>();
    startPos = rect != nullptr ? engine::Vector3(rect->anchoredPosition) : engine::Vector3{};
    targetPos = target;
    callBack = std::move(onArrival);
    startTime = engine::Time::time();
    isStart = true;
}

void CoinAnimControl::Update() {
    if (!isStart) return;
    auto* rect = GetComponent<engine::RectTransform>();
    if (rect == nullptr) return;
    float s = engine::Mathf::SmoothStep((engine::Time::time() - startTime) / duration);
    engine::Vector3 p = engine::Vector3::Lerp(startPos, targetPos, s);
    rect->anchoredPosition = p.xy();
    // Arrival is judged by distance on both axes, not by elapsed time.
    if (std::abs(p.x - targetPos.x) < 0.1f && std::abs(p.y - targetPos.y) < 0.1f) {
        isStart = false;
        auto arrived = std::move(callBack);
        callBack = nullptr;
        if (arrived) arrived();
        // The coin rests on its target for a quarter of a second; OnDestroy then finds isStart
        // false and reports nothing.
        Invoke("DestroyCoin", 0.25f, [this] { engine().Destroy(gameObject()); });
    }
}

// The coin is the player's already (the move that paid it stored it); a flight cut short only
// lets the counter show it.
void CoinAnimControl::CreditUnfinishedFlight() {
    if (!isStart) return;
    isStart = false;
    auto arrived = std::move(callBack);
    callBack = nullptr;
    if (arrived) arrived();
}

void CoinAnimControl::OnApplicationQuit() { CreditUnfinishedFlight(); }

void CoinAnimControl::OnDestroy() { CreditUnfinishedFlight(); }

}  // namespace tazzle
