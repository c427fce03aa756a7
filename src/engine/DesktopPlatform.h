// The desktop's platform services: the network test asks the operating system, web pages open
// in the desktop's browser, sharing saves the picture and text in the data folder, analytics
// events are appended to a file there, and rewarded videos succeed at once (a development run).
#pragma once

#include <optional>
#include <string>

#include "engine/Platform.h"

namespace engine {

class DesktopPlatform : public Platform {
public:
    explicit DesktopPlatform(std::string dataFolder);

    bool IsInternetReachable() override;
    bool IsDesktopDevelopment() override { return true; }
    void OpenURL(const std::string& url) override;
    std::string ApplicationIdentifier() override { return "com.tazzle.game"; }
    std::string PersistentDataPath() override { return dataFolder_; }
    void Share(const std::string& imagePath, const std::string& text) override;
    void LogEvent(const std::string& name, const std::vector<std::pair<std::string, int>>& params) override;
    AdsMode Ads() override { return ads_; }

    void SetNetworkOverride(std::optional<bool> reachable) { networkOverride_ = reachable; }
    void SetAds(AdsMode mode) { ads_ = mode; }

private:
    std::string dataFolder_;
    std::optional<bool> networkOverride_;
    AdsMode ads_ = AdsMode::Instant;
};

// Runs a program with arguments, no shell, without waiting for it. False when it cannot start.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace engine
