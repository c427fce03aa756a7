// Static access to the preference store for component code.
#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/Prefs.h"

namespace engine {

struct PlayerPrefs {
    static int GetInt(const std::string& key, int defaultValue = 0) {
        return Engine::Current().prefs().GetInt(key, defaultValue);
    }
    static void SetInt(const std::string& key, int value) { Engine::Current().prefs().SetInt(key, value); }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return Engine::Current().prefs().GetString(key, defaultValue);
    }
    static void SetString(const std::string& key, const std::string& value) {
        Engine::Current().prefs().SetString(key, value);
    }
    static bool HasKey(const std::string& key) { return Engine::Current().prefs().HasKey(key); }
    static void DeleteKey(const std::string& key) { Engine::Current().prefs().DeleteKey(key); }
    static void Save() { Engine::Current().prefs().Flush(); }
    static void Hold() { Engine::Current().prefs().Hold(); }
    static void Release() { Engine::Current().prefs().Release(); }
    static bool IsHeld() { return Engine::Current().prefs().IsHeld(); }
    // How saving goes, for what the player is told on screen; see PrefsStore.
    static bool SaveFailing() { return Engine::Current().prefs().SaveFailing(); }
    static bool SetAsideAtLoad() { return Engine::Current().prefs().SetAsideAtLoad(); }
    static bool SavingDisabled() { return Engine::Current().prefs().SavingDisabled(); }
    static PrefsNotice TakeNotice() { return Engine::Current().prefs().TakeNotice(); }
};

}  // namespace engine
