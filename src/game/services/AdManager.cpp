#include "game/services/AdManager.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "game/rewards/DailyDate.h"
#include "game/services/PublishingService.h"
#include "game/services/RewardedVideoCard.h"

namespace tazzle {

using engine::PlayerPrefs;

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

void AdManager::Update() { TellIfReadyChanged(); }

void AdManager::TellIfReadyChanged() {
    const bool ready = IsRewardLoaded();
    const bool changed = readyKnown_ && ready != ready_;
    readyKnown_ = true;
    ready_ = ready;
    if (!changed) return;
    if (PublishingService* publishing = PublishingService::Instance) {
        publishing->OnRewardedVideoAvailabilityChanged.Invoke(ready);
    }
}

// A stored day other than today counts as no day: an earlier one has passed, and one after
// today (a clock once set ahead) would otherwise hold the videos back until then.
int AdManager::VideosLeftToday() const {
    const std::optional<long long> day = DailyDate::ParseDate(PlayerPrefs::GetString(PrefsRewardedVideoDate));
    if (!day || *day != DailyDate::TodayUtc()) return MaxVideosPerDay;
    const int watched = std::clamp(PlayerPrefs::GetInt(PrefsRewardedVideoCount, 0), 0, MaxVideosPerDay);
    return MaxVideosPerDay - watched;
}

void AdManager::CountVideo() {
    const int watched = MaxVideosPerDay - VideosLeftToday() + 1;
    PlayerPrefs::SetString(PrefsRewardedVideoDate, DailyDate::FormatDate(DailyDate::TodayUtc()));
    PlayerPrefs::SetInt(PrefsRewardedVideoCount, std::min(watched, MaxVideosPerDay));
}

bool AdManager::IsShowingReward() const {
    const RewardedVideoCard* card = RewardedVideoCard::Instance;
    return card != nullptr && card->Playing();
}

bool AdManager::IsRewardLoaded() const {
    switch (engine().platform().Ads()) {
        case engine::AdsMode::None:
            return false;
        case engine::AdsMode::Instant:
        case engine::AdsMode::Fail:
            return true;
        case engine::AdsMode::Timed:
            break;
    }
    return !IsShowingReward() && VideosLeftToday() > 0;
}

void AdManager::ShowReward(const std::function<void(bool)>& onClosed) {
    if (!IsRewardLoaded()) return;
    const engine::AdsMode mode = engine().platform().Ads();
    if (mode != engine::AdsMode::Timed) {
        if (onClosed) onClosed(mode == engine::AdsMode::Instant);
        return;
    }
    // Counted and paid in one change of the stored profile, written at once: a video watched
    // is paid for good, and a quit before its end pays nothing and counts nothing.
    RewardedVideoCard* card = RewardedVideoCard::Instance;
    if (card == nullptr) return;
    engine::Ref<AdManager> self(this);
    // The buttons under the card are pressable again the moment it has gone.
    card->Play(
        VideosLeftToday() - 1,
        [self, onClosed] {
            if (AdManager* ads = self.get()) ads->CountVideo();
            if (onClosed) onClosed(true);
            PlayerPrefs::Save();
        },
        [self] {
            if (AdManager* ads = self.get()) ads->TellIfReadyChanged();
        });
}

void AdManager::ShowFull(const std::function<void()>& onClosed) {
    if (onClosed) onClosed();
}

bool AdManager::RewardReady() { return Instance != nullptr && Instance->IsRewardLoaded(); }

int AdManager::WatchRewardReady(std::function<void()> changed) {
    PublishingService* publishing = PublishingService::Instance;
    if (publishing == nullptr) return 0;
    return publishing->OnRewardedVideoAvailabilityChanged.Subscribe(
        [changed = std::move(changed)](bool) { changed(); });
}

void AdManager::StopWatching(int id) {
    if (PublishingService* publishing = PublishingService::Instance) {
        publishing->OnRewardedVideoAvailabilityChanged.Unsubscribe(id);
    }
}

}  // namespace tazzle
