// The desktop's platform services: the network test asks the operating system, web pages open
// in the desktop's browser, sharing leaves the picture and its text side by side in the
// picture's folder and opens that folder, analytics events are appended to a file in the data
// folder, and rewarded videos play as the ads mode says (timed and capped unless told).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Platform.h"

namespace engine {

class DesktopPlatform : public Platform {
public:
    explicit DesktopPlatform(std::string dataFolder);

    bool IsInternetReachable() override;
    bool IsDesktopDevelopment() override { return true; }
    bool OpenURL(const std::string& url) override;
    std::string ApplicationIdentifier() override { return "com.tazzle.game"; }
    // Both the game's public page, as the build names it.
    std::string RatingPage() override { return gameAddress_; }
    std::string ShareAddress() override { return gameAddress_; }
    std::string PersistentDataPath() override { return dataFolder_; }
    // The body goes to a text file named after the picture ("Tazzle.txt" beside "Tazzle.png").
    ShareResult Share(const ShareRequest& request) override;
    void LogEvent(const std::string& name, const std::vector<std::pair<std::string, int>>& params) override;
    AdsMode Ads() override { return ads_; }

    void SetNetworkOverride(std::optional<bool> reachable) { networkOverride_ = reachable; }
    void SetAds(AdsMode mode) { ads_ = mode; }
    // The game's public page; empty (the default) where it has none.
    void SetGameAddress(std::string address) { gameAddress_ = std::move(address); }
    // The program that opens web addresses and folders, given one of them as its last argument.
    // Tests point it at one that only writes down what it was given.
    void SetOpener(std::vector<std::string> command) { opener_ = std::move(command); }

private:
    bool Open(const std::string& target);

    std::string dataFolder_;
    std::optional<bool> networkOverride_;
    AdsMode ads_ = AdsMode::Timed;
    std::vector<std::string> opener_{"xdg-open"};
    std::string gameAddress_;
};

// Runs a program with arguments, no shell, without waiting for it to finish. False when it
// cannot start (not installed, say): the caller can then tell the player nothing opened.
bool SpawnDetached(const std::vector<std::string>& argv);

// A folder as the player would write it: absolute, with the home folder as "~".
std::string FolderForPeople(const std::string& folder);

}  // namespace engine
