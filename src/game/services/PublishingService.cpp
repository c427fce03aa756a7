#include "game/services/PublishingService.h"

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

std::string PublishingService::StorePageAddress() const {
    return "https://play.google.com/store/apps/details?id=" + engine().platform().ApplicationIdentifier();
}

void PublishingService::ShowRateUs() { engine().platform().OpenURL(StorePageAddress()); }

void PublishingService::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace tazzle
