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
    bool OpenURL(const std::string& url) override {
        openedUrls.push_back(url);
        return urlsOpen;
    }
    std::string ApplicationIdentifier() override { return "com.tazzle.game"; }
    std::string RatingPage() override { return ratingPage; }
    std::string ShareAddress() override { return shareAddress; }
    std::string PersistentDataPath() override { return dataPath; }
    ShareResult Share(const ShareRequest& request) override {
        shares.push_back(request);
        return shareResult;
    }
    void LogEvent(const std::string& name, const std::vector<std::pair<std::string, int>>& params) override {
        events.emplace_back(name, params);
    }
    AdsMode Ads() override { return ads; }

    bool internet = true;
    bool urlsOpen = true;
    // Tests get videos that pay at once unless they ask for the timed ones or others.
    AdsMode ads = AdsMode::Instant;
    std::string dataPath = "/tmp";
    std::string ratingPage;  // none, as a build that names no page for the game
    std::string shareAddress;
    ShareResult shareResult{ShareResult::Status::SheetShown, {}, {}, {}};
    std::vector<std::string> openedUrls;
    std::vector<ShareRequest> shares;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>> events;
};

}  // namespace engine
