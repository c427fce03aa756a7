#include "game/services/PublishingService.h"

#include <utility>

#include "engine/Engine.h"

namespace tazzle {

namespace {

// The identifier comes from the platform: whatever it holds stays inside the query's value.
std::string QueryValue(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                           u == '.' || u == '_' || u == '~';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
    return out;
}

}  // namespace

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
    return "https://play.google.com/store/apps/details?id=" + QueryValue(engine().platform().ApplicationIdentifier());
}

bool PublishingService::ShowRateUs() { return engine().platform().OpenURL(StorePageAddress()); }

// Cleared before the call, so that a receiver which asks for another video keeps its new one.
void PublishingService::OnRewardedAdDidClosedWithResultEvent(bool isSuccess) {
    if (!mRewardedVideoResultDelegate) return;
    std::function<void(bool)> receiver = std::exchange(mRewardedVideoResultDelegate, nullptr);
    receiver(isSuccess);
}

void PublishingService::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace tazzle
