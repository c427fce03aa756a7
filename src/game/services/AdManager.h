// The advertising facade: rewarded videos and interstitials. One instance survives reloads.
// With no advertising network here it stands in for one: a video plays on the video card for
// its seconds, and a day (in universal time) has a supply of them, counted in the stored
// profile. The platform's ads mode can make every video pay at once, fail, or never be ready
// instead, for tests and the bot.
#pragma once

#include <functional>

#include "engine/Component.h"

namespace tazzle {

class AdManager : public engine::Component {
public:
    static AdManager* Instance;

    static constexpr int MaxVideosPerDay = 10;
    // The videos watched to the end on one day, and that day ("M/dd/yyyy", as the daily bonus
    // writes its date).
    static constexpr const char* PrefsRewardedVideoCount = "RewardedVideoCount";
    static constexpr const char* PrefsRewardedVideoDate = "RewardedVideoDate";

    void Awake() override;
    void OnDestroy() override;
    // Tells the video buttons when a video becomes ready or stops being ready: one starts or
    // ends, the day's supply runs out, a new day brings more.
    void Update() override;

    bool IsRewardLoaded() const;
    // Calls onClosed exactly once, with true only for a video watched to the end. Nothing
    // happens, and no completion comes, when no video is ready (one is showing, say).
    void ShowReward(const std::function<void(bool)>& onClosed);
    // Calls onClosed when the interstitial is over, at once when none is shown.
    void ShowFull(const std::function<void()>& onClosed);

    // How many more videos today's supply holds.
    int VideosLeftToday() const;
    bool IsShowingReward() const;

    // For the video buttons: whether a press would get a video now.
    static bool RewardReady();
    // Calls `changed` whenever that answer changes. The subscriber hands the id back to
    // StopWatching when it is destroyed: the facade outlives the scene.
    static int WatchRewardReady(std::function<void()> changed);
    static void StopWatching(int id);

private:
    void CountVideo();
    void TellIfReadyChanged();

    bool readyKnown_ = false;
    bool ready_ = false;
};

}  // namespace tazzle
