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
    // The next problem with the saved data the player has not been told of; see PrefsStore.
    static PrefsNotice TakeNotice() { return Engine::Current().prefs().TakeNotice(); }
};

}  // namespace engine
