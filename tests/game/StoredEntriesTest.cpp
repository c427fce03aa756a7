// Entries of the saved game that the game cannot have written (out of range, the wrong kind, a
// date in another form): each is one bad entry, taken from the backup where it is good there,
// while the rest of the newer file stays, and a save never turns one into a real score.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/Prefs.h"
#include "engine/headless/MemoryStorage.h"
#include "game/game/GameManager.h"
#include "game/game/GameSave.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using States = tazzle::GameManager::States;
using Value = std::variant<int, std::string>;

nlohmann::json Entry(const Value& v) {
    return std::holds_alternative<int>(v) ? nlohmann::json(std::get<int>(v)) : nlohmann::json(std::get<std::string>(v));
}

// A document with `key` holding `value` (in the section its kind goes to) besides two bystanders.
std::string Document(const std::string& key, const Value& value, int bystander) {
    nlohmann::json doc = {{"ints", {{"Bystander", bystander}}}, {"strings", {{"BystanderText", "kept"}}}};
    doc[std::holds_alternative<int>(value) ? "ints" : "strings"][key] = Entry(value);
    return doc.dump();
}

TEST(StoredEntries, WhatTheGameCannotHaveWrittenIsOneBadEntryTakenFromTheBackup) {
    const struct {
        const char* key;
        Value bad;
        Value good;
    } cases[] = {
        {"coin", INT_MAX, 300},
        {"coin", -2, 300},
        {"coin", std::string("300"), 300},  // the wrong kind
        {"best_score", (1 << 30) + 1, 5000},
        {"LastScore", INT_MAX, 120},
        {"LastScore", -1, 120},
        {"BestScore24", -5, 900},
        {"HammerPrice", 30, 40},
        {"HammerPrice", 0, 40},
        {"TrashPrice", INT_MIN, 80},
        {"undo", -1, 3},
        {"SurpriseBoxScore", INT_MAX, 1500},
        {"TipStatus", 4, 3},
        {"HammerVideo", 3, 1},
        {"TrashVideo", 2, 1},
        {"UndoUsed", 5, 1},
        {"ReviveRequested", 2, 1},
        {"GameState", 7, 1},
        {"Retry", 3, 1},
        {"BonusIndex", 2, 1},
        {"SelectedSkinIndex", 2, 1},
        {"SoundMute", 2, 1},
        {"MusicMute", -1, 1},
        {"RewardedVideoCount", 11, 4},
        {"lastDailyBonusDate", std::string("yesterday"), std::string("1/03/2027")},
        {"RewardedVideoDate", std::string("01/03/2027"), std::string("1/03/2027")},
        {"BestScore24Date", std::string("2027-01-03T10:00:00"), std::string("2027-01-03 10:00:00")},
        {"HexGridString", 5, std::string("0,0")},  // the wrong kind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + std::string(" = ") + Entry(c.bad).dump());
        engine::MemoryStorage storage;
        storage.backup = Document(c.key, c.good, 1);
        storage.primary = Document(c.key, c.bad, 2);
        engine::PrefsStore prefs(storage, tazzle::GameSave::EntryCheck());
        prefs.Load();
        if (std::holds_alternative<int>(c.good)) {
            EXPECT_EQ(prefs.GetInt(c.key, -99), std::get<int>(c.good));
        } else {
            EXPECT_EQ(prefs.GetString(c.key, "none"), std::get<std::string>(c.good));
        }
        EXPECT_EQ(prefs.GetInt("Bystander"), 2) << "the newer file's other entries stay";
        EXPECT_EQ(prefs.GetString("BystanderText"), "kept");
        EXPECT_TRUE(prefs.SetAsideAtLoad());

        // Bad in the backup too: left out, so the game reads its default.
        engine::MemoryStorage both;
        both.backup = Document(c.key, c.bad, 1);
        both.primary = Document(c.key, c.bad, 2);
        engine::PrefsStore alone(both, tazzle::GameSave::EntryCheck());
        alone.Load();
        EXPECT_FALSE(alone.HasKey(c.key));
        EXPECT_EQ(alone.GetInt("Bystander"), 2);

        // What the game writes itself is never refused.
        engine::MemoryStorage clean;
        clean.primary = Document(c.key, c.good, 2);
        engine::PrefsStore good(clean, tazzle::GameSave::EntryCheck());
        good.Load();
        EXPECT_FALSE(good.SetAsideAtLoad());
    }
}

int StoredInt(Device& device, const char* key) {
    const auto doc = nlohmann::json::parse(device.storage.primary.value_or("{}"), nullptr, false);
    return doc["ints"].value(key, -99);
}

// A last score no game reaches used to come back as the score of the resumed game, held to the
// score's limit, and the first save made that the best score. It is the backup's now, and the
// best score and coins of the newer file stay, through a save and the next start.
TEST(StoredEntries, AnImpossibleLastScoreNeverBecomesTheBestScore) {
    for (const bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup ? "with a backup" : "without one");
        Device device;
        if (withBackup) {
            testing_support::StoredGameInProgress(device, testing_support::BoardText({{3, 14, 1}}), "1,2,3",
                                                  [](engine::PrefsStore& p) {
                                                      p.SetInt("LastScore", 120);
                                                      p.SetInt("best_score", 4141);
                                                      p.SetInt("coin", 100);
                                                  });
        }
        testing_support::StoredGameInProgress(device, testing_support::BoardText({{3, 14, 1}}), "1,2,3",
                                              [](engine::PrefsStore& p) {
                                                  p.SetInt("LastScore", INT_MAX);
                                                  p.SetInt("best_score", 5000);
                                                  p.SetInt("coin", 300);
                                              });
        const int score = withBackup ? 120 : 0;
        {
            GameRun run(device);
            ASSERT_EQ(run.game().GameState(), States::Pause) << "the game in progress resumes";
            EXPECT_EQ(run.score().Score(), score);
            EXPECT_EQ(run.score().GetBestScore(), 5000);
            run.Step(30);
            run.Background();
            run.Step(2);
        }
        EXPECT_EQ(StoredInt(device, "best_score"), 5000);
        EXPECT_EQ(StoredInt(device, "LastScore"), score);
        EXPECT_EQ(StoredInt(device, "coin"), 300);
        GameRun again(device);
        EXPECT_EQ(again.score().GetBestScore(), 5000);
        EXPECT_EQ(again.score().Score(), score);
    }
}

}  // namespace
