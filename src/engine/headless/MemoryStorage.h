// Preference storage in memory: for tests and batch runs that must not touch the disk. Keep
// one across engines to stand for the same device between two runs of the game. A test can
// make it behave like a full disk (failCommits), a saved game the player may not read
// (primaryDenied) or a storage with no room to keep an unreadable one (noRoomToSetAside), to see
// what the game tells the player.
#pragma once

#include <optional>
#include <string>

#include "engine/PrefsStorage.h"

namespace engine {

class MemoryStorage : public PrefsStorage {
public:
    PrefsReadResult ReadPrimary() override {
        if (primaryDenied && primary) return {PrefsReadStatus::Denied, {}, "cannot open: Permission denied"};
        return Read(primary);
    }
    PrefsReadResult ReadBackup() override { return Read(backup); }
    bool Commit(const std::string& data, std::string& error) override {
        if (failCommits) {
            ++failedCommits;
            error = "No space left on device";
            return false;
        }
        if (primary && !primaryCorrupt) backup = primary;
        primary = data;
        primaryCorrupt = false;
        ++commits;
        return true;
    }
    SetAsideResult SetAsideCorruptPrimary() override {
        primaryCorrupt = true;
        if (noRoomToSetAside) return {false, "it could not be kept: no room"};
        return {true, "set aside in memory"};
    }
    std::string Describe() const override { return "memory"; }

    std::optional<std::string> primary;
    std::optional<std::string> backup;
    bool primaryCorrupt = false;
    bool primaryDenied = false;
    bool failCommits = false;
    bool noRoomToSetAside = false;  // an unreadable document cannot be kept, as in a full storage
    int commits = 0;
    int failedCommits = 0;

private:
    static PrefsReadResult Read(const std::optional<std::string>& doc) {
        if (!doc) return {PrefsReadStatus::Missing, {}, {}};
        return {PrefsReadStatus::Ok, *doc, {}};
    }
};

}  // namespace engine
