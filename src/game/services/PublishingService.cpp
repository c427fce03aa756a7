/*
 * Keeps one publishing service alive across scene loads, opens the rating page and passes a
 * rewarded video's result to whoever waits for it.
 */
#include "game/services/PublishingService.h"

#include <utility>

#include "engine/Engine.h"

namespace tazzle {

PublishingService* PublishingService::Instance = nullptr;

void PublishingService::Awake() {
    if (Instance != nullptr && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
    engine().DontDestroyOnLoad(gameObject());
}

std::string PublishingService::StorePageAddress() const { return engine().platform().RatingPage(); }

// False for an empty address, which is never opened, and also when the platform reports that it
// could not open the page.
bool PublishingService::ShowRateUs() {
    const std::string page = StorePageAddress();
    return !page.empty() && engine().platform().OpenURL(page);
}

// Cleared before the call, so that a receiver which asks for another video keeps its new one.
void PublishingService::OnRewardedAdDidClosedWithResultEvent(bool isSuccess) {
    // A result that nobody waits for is dropped.
    if (!mRewardedVideoResultDelegate) return;
    std::function<void(bool)> receiver = std::exchange(mRewardedVideoResultDelegate, nullptr);
    receiver(isSuccess);
}

void PublishingService::OnDestroy() {
    // A duplicate destroyed by Awake must not clear the pointer to the surviving instance.
    if (Instance == this) Instance = nullptr;
}

}  // namespace tazzle
