/*
 * Keeps one instance and answers ad requests from the platform's ads mode, calling back before
 * each Show method returns.
 */
#include "game/services/AdManager.h"

#include "engine/Engine.h"

namespace tazzle {

AdManager* AdManager::Instance = nullptr;

void AdManager::Awake() {
    if (Instance != nullptr && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
    engine().DontDestroyOnLoad(gameObject());
}

void AdManager::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the surviving instance.
    if (Instance == this) Instance = nullptr;
}

// Any mode but None counts as ready, even one in which ShowReward then reports false.
bool AdManager::IsRewardLoaded() const { return engine().platform().Ads() != engine::AdsMode::None; }

void AdManager::ShowReward(const std::function<void(bool)>& onClosed) {
    engine::AdsMode mode = engine().platform().Ads();
    if (onClosed) onClosed(mode == engine::AdsMode::Instant);
}

void AdManager::ShowFull(const std::function<void()>& onClosed) {
    if (onClosed) onClosed();
}

}  // namespace tazzle
