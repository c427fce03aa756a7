// The preference document as the store reads it at start-up: the bytes before the first NUL are
// the primary file, the bytes after it the backup. Whatever they hold, Load must not throw or
// fault; what it kept must write out as a document that loads back clean and the same; and the
// saved game in it must load and save as the game does, and what that writes must be what the
// next start reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "game/model/SavedGame.h"

namespace {

class MemoryStorage : public engine::PrefsStorage {
public:
    MemoryStorage(std::string primary, bool hasBackup, std::string backup)
        : primary_(std::move(primary)), hasBackup_(hasBackup), backup_(std::move(backup)) {}

    engine::PrefsReadResult ReadPrimary() override {
        if (!hasPrimary_) return {};
        return {engine::PrefsReadStatus::Ok, primary_, {}};
    }
    engine::PrefsReadResult ReadBackup() override {
        if (!hasBackup_) return {};
        return {engine::PrefsReadStatus::Ok, backup_, {}};
    }
    bool Commit(const std::string& data, std::string&) override {
        if (hasPrimary_) {
            backup_ = primary_;
            hasBackup_ = true;
        }
        primary_ = data;
        hasPrimary_ = true;
        return true;
    }
    engine::SetAsideResult SetAsideCorruptPrimary() override {
        hasPrimary_ = false;
        return {true, "set aside"};
    }
    std::string Describe() const override { return "memory"; }

private:
    std::string primary_;
    bool hasPrimary_ = true;
    bool hasBackup_;
    std::string backup_;
};

// The store as the model's save sees it, as the game hands it over.
class StoreKeys : public tazzle::model::KeyValues {
public:
    explicit StoreKeys(engine::PrefsStore& store) : store_(store) {}
    bool Has(const std::string& key) const override { return store_.HasKey(key); }
    int GetInt(const std::string& key, int defaultValue) const override { return store_.GetInt(key, defaultValue); }
    std::string GetString(const std::string& key, const std::string& defaultValue) const override {
        return store_.GetString(key, defaultValue);
    }
    void SetInt(const std::string& key, int value) override { store_.SetInt(key, value); }
    void SetString(const std::string& key, const std::string& value) override { store_.SetString(key, value); }

private:
    engine::PrefsStore& store_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::SetLogQuiet(true);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const bool hasBackup = nul != std::string::npos;
    MemoryStorage storage(input.substr(0, nul), hasBackup, hasBackup ? input.substr(nul + 1) : std::string());
    engine::PrefsStore store(storage);
    store.Load();
    const std::string written = store.Serialized();

    MemoryStorage again(written, false, {});
    engine::PrefsStore reread(again);
    reread.Load();
    FUZZ_CHECK(!reread.SetAsideAtLoad());
    FUZZ_CHECK(reread.Serialized() == written);

    StoreKeys keys(store);
    tazzle::model::Game game;
    tazzle::model::NewGame(game, 1);
    tazzle::model::LoadProfile(keys, game);
    if (tazzle::model::LoadGameInProgress(keys, game)) {
        tazzle::model::SaveGame(game, keys);
    } else {
        tazzle::model::SaveProfile(game, keys);
    }
    // What the save wrote reaches storage and is what the next start finds there.
    FUZZ_CHECK(store.Flush());
    engine::PrefsStore next(storage);
    next.Load();
    FUZZ_CHECK(!next.SetAsideAtLoad());
    FUZZ_CHECK(next.Serialized() == store.Serialized());
    return 0;
}
