// The device's services in a browser: the network as navigator.onLine tells it, addresses
// opened in a new tab, the Web Share API where the browser has one, events kept for the page.
// Rewarded videos play as the ads mode says, timed and capped unless told, as on the desktop.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Platform.h"

namespace engine {

class WebPlatform final : public Platform {
public:
    // The folder the game writes into lives in the page's memory (pictures to share).
    static constexpr const char* kDataPath = "/tazzle";

    bool IsInternetReachable() override;
    bool IsDesktopDevelopment() override { return true; }
    bool OpenURL(const std::string& url) override;
    void SetThemeColour(unsigned rgb) override;
    std::string ApplicationIdentifier() override;
    // The page the build names for rating, if any: the game's own page would only open the game
    // a second time.
    std::string RatingPage() override { return ratingPage_; }
    // The address of this very page, without the settings after it: where others play too.
    std::string ShareAddress() override;
    std::string PersistentDataPath() override { return kDataPath; }
    ShareResult Share(const ShareRequest& request) override;
    void LogEvent(const std::string& name, const std::vector<std::pair<std::string, int>>& params) override;
    AdsMode Ads() override { return ads_; }

    void SetAds(AdsMode mode) { ads_ = mode; }
    void SetNetworkOverride(std::optional<bool> reachable) { network_ = reachable; }
    void SetRatingPage(std::string address) { ratingPage_ = std::move(address); }

private:
    AdsMode ads_ = AdsMode::Timed;
    std::optional<bool> network_;
    std::string ratingPage_;
};

}  // namespace engine
