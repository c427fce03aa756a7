// Preference storage in memory: for tests and batch runs that must not touch the disk. Keep
// one across engines to stand for the same device between two runs of the game. A test can
// make it behave like a full disk (failCommits) or a saved game the player may not read
// (primaryDenied), to see what the game tells the player.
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
    std::string SetAsideCorruptPrimary() override {
        primaryCorrupt = true;
        return "set aside in memory";
    }
    std::string Describe() const override { return "memory"; }

    std::optional<std::string> primary;
    std::optional<std::string> backup;
    bool primaryCorrupt = false;
    bool primaryDenied = false;
    bool failCommits = false;
    int commits = 0;
    int failedCommits = 0;

private:
    static PrefsReadResult Read(const std::optional<std::string>& doc) {
        if (!doc) return {PrefsReadStatus::Missing, {}, {}};
        return {PrefsReadStatus::Ok, *doc, {}};
    }
};

}  // namespace engine
