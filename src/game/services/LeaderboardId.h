// A leaderboard's identifier on each phone platform; the one of the platform in use is the one
// the game reports to.
#pragma once

#include <string>
#include <utility>

namespace tazzle {

struct LeaderboardId {
    std::string mIosId;
    std::string mAndroidId;

    LeaderboardId() = default;
    LeaderboardId(std::string iosId, std::string androidId)
        : mIosId(std::move(iosId)), mAndroidId(std::move(androidId)) {}

    static LeaderboardId NewCommonId(const std::string& id) { return LeaderboardId(id, id); }
    static LeaderboardId NewPerPlatformId(std::string iosId, std::string androidId) {
        return LeaderboardId(std::move(iosId), std::move(androidId));
    }

    const std::string& GetId() const { return mAndroidId; }

    bool operator==(const LeaderboardId&) const = default;
};

}  // namespace tazzle
