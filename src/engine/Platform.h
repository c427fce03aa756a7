// Services of the device the game only calls: network, web pages, sharing, analytics, adverts,
// the data folder. One desktop implementation, one scripted for tests.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class AdsMode { Instant, Fail, None };

class Platform {
public:
    virtual ~Platform() = default;
    virtual bool IsInternetReachable() = 0;
    // True for a desktop development run, where rewarded videos succeed at once.
    virtual bool IsDesktopDevelopment() = 0;
    virtual void OpenURL(const std::string& url) = 0;
    virtual std::string ApplicationIdentifier() = 0;
    virtual std::string PersistentDataPath() = 0;
    virtual void Share(const std::string& imagePath, const std::string& text) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<std::pair<std::string, int>>& params) = 0;
    virtual AdsMode Ads() = 0;
};

}  // namespace engine
