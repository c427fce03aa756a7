// Platform services whose answers a test sets, and which remember what was asked of them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Platform.h"

namespace engine {

class ScriptedPlatform : public Platform {
public:
    bool IsInternetReachable() override { return internet; }
    bool IsDesktopDevelopment() override { return true; }
    void OpenURL(const std::string& url) override { openedUrls.push_back(url); }
    std::string ApplicationIdentifier() override { return "com.tazzle.game"; }
    std::string PersistentDataPath() override { return dataPath; }
    void Share(const std::string& imagePath, const std::string& text) override { shares.emplace_back(imagePath, text); }
    void LogEvent(const std::string& name, const std::vector<std::pair<std::string, int>>& params) override {
        events.emplace_back(name, params);
    }
    AdsMode Ads() override { return ads; }

    bool internet = true;
    AdsMode ads = AdsMode::Instant;
    std::string dataPath = "/tmp";
    std::vector<std::string> openedUrls;
    std::vector<std::pair<std::string, std::string>> shares;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>> events;
};

}  // namespace engine
