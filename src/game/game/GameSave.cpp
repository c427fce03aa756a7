#include "game/game/GameSave.h"

#include "engine/PlayerPrefs.h"
#include "game/model/SavedGame.h"

namespace tazzle {

namespace {

// The preference store, as the model's save sees it.
class PreferenceKeys : public model::KeyValues {
public:
    bool Has(const std::string& key) const override { return engine::PlayerPrefs::HasKey(key); }
    int GetInt(const std::string& key, int defaultValue) const override {
        return engine::PlayerPrefs::GetInt(key, defaultValue);
    }
    std::string GetString(const std::string& key, const std::string& defaultValue) const override {
        return engine::PlayerPrefs::GetString(key, defaultValue);
    }
    void SetInt(const std::string& key, int value) override { engine::PlayerPrefs::SetInt(key, value); }
    void SetString(const std::string& key, const std::string& value) override {
        engine::PlayerPrefs::SetString(key, value);
    }
};

}  // namespace

engine::PrefsEntryCheck GameSave::EntryCheck() {
    return [](std::string_view key, std::variant<int, std::string_view> value) {
        if (const int* number = std::get_if<int>(&value)) return model::StoredEntryFits(key, *number);
        return model::StoredEntryFits(key, std::get<std::string_view>(value));
    };
}

void GameSave::LoadProfile(model::Game& game) {
    PreferenceKeys keys;
    model::LoadProfile(keys, game);
}

void GameSave::SetAside() {
    PreferenceKeys keys;
    model::SetAsideGameInProgress(keys);
}

bool GameSave::LoadGameInProgress(model::Game& game) {
    PreferenceKeys keys;
    return model::LoadGameInProgress(keys, game);
}

// Every key is set within this one call, and the store writes its whole document at once at the
// end of the frame: a kill finds either the last commit or this one.
void GameSave::Commit(const model::Game& game, bool inPlay) {
    PreferenceKeys keys;
    if (inPlay) {
        model::SaveGame(game, keys);
    } else {
        model::SaveProfile(game, keys);
    }
}

}  // namespace tazzle
