// A coin on its way from a tile to the coin counter; it is credited when it arrives, or at
// once if the flight is cut short by a reload or the app closing.
#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"

namespace tazzle {

class CoinAnimControl : public engine::Component {
public:
    engine::Vector3 startPos;
    engine::Vector3 targetPos;
    bool isStart = false;
    float duration = 0.66f;
    float startTime = 0.0f;
    std::function<void()> callBack;

    void StartAnim(engine::Vector3 target, std::function<void()> onArrival);
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void CreditUnfinishedFlight();
};

}  // namespace tazzle
