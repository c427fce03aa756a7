// The preference store's documents in the browser's local storage: the current one, the one
// before it, and an unreadable one set aside, each under a key of its own. Local storage
// belongs to the page's origin, so the page must always be served from the same address.
#pragma once

#include <string>

#include "engine/PrefsStorage.h"

namespace engine {

class WebStorage final : public PrefsStorage {
public:
    static constexpr const char* kPrimaryKey = "tazzle:prefs.json";
    static constexpr const char* kBackupKey = "tazzle:prefs.json.bak";
    static constexpr const char* kCorruptKey = "tazzle:prefs.json.corrupt";

    PrefsReadResult ReadPrimary() override { return Read(kPrimaryKey); }
    PrefsReadResult ReadBackup() override { return Read(kBackupKey); }
    bool Commit(const std::string& data, std::string& error) override;
    SetAsideResult SetAsideCorruptPrimary() override;
    std::string Describe() const override;

private:
    static PrefsReadResult Read(const char* key);
    static bool Write(const char* key, const std::string& data, std::string& error);

    // The current document is unreadable and must not become the backup.
    bool primaryUnusable_ = false;
};

}  // namespace engine
