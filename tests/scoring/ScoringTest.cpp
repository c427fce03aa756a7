// Score and best scores, combos, and coins.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/GameSounds.h"
#include "engine/RectTransform.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/scoring/CoinAnimControl.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ComboControl.h"
#include "game/scoring/ComboMananger.h"
#include "game/scoring/ScoreManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::ScoreManager;

// Looked up on each call, so no reference is kept across a reload of the scene.
tazzle::CoinManager& Coins(GameRun& run) { return *run.engine().Find("Canvas")->GetComponent<tazzle::CoinManager>(); }
tazzle::ComboMananger& Combos(GameRun& run) {
    return *run.engine().Find("Canvas")->GetComponent<tazzle::ComboMananger>();
}

TEST(BestScores, TheBestAndTheLastAreStoredAndAnEqualScoreIsNoNewBest) {
    Device device;
    GameRun run(device);
    ScoreManager& s = run.score();
    // Score with an argument sets the value. StoreBestAndLastScore returns true only when the best
    // was beaten, so 120 after 120 gives false.
    s.Score(120);
    EXPECT_TRUE(s.StoreBestAndLastScore());
    EXPECT_EQ(s.GetBestScore(), 120);
    s.Score(120);
    EXPECT_FALSE(s.StoreBestAndLastScore());
    s.Score(30);
    EXPECT_FALSE(s.StoreBestAndLastScore());
    EXPECT_EQ(s.GetBestScore(), 120);
    EXPECT_EQ(s.LastScore(), 30) << "the last score is stored either way";
}

TEST(BestScores, TheBestOfTheLastDayExpiresADayAfterItWasSet) {
    Device device;
    GameRun run(device);
    ScoreManager& s = run.score();
    auto& clock = run.backend().clock();
    // This stores the best ever but makes no entry for the last day, so GetBestScore24 falls back
    // to 50.
    s.Score(50);
    s.StoreBestAndLastScore();
    EXPECT_EQ(s.GetBestScore24(), 50) << "no entry yet: the best ever";

    s.Score(120);
    s.StoreBestScore24();
    EXPECT_EQ(s.GetBestScore24(), 120);
    std::string stamp = run.prefs().GetString("BestScore24Date");
    long long parsed = 0;
    ASSERT_TRUE(ScoreManager::ParseLocalTime(stamp, parsed)) << stamp;

    // After 23 hours the entry still holds: 80 does not beat 120, and the stamp must stay too, or
    // the day would begin anew with every game.
    clock.Advance(23 * 3600.0);
    s.Score(80);
    s.StoreBestScore24();
    EXPECT_EQ(s.GetBestScore24(), 120);
    EXPECT_EQ(run.prefs().GetString("BestScore24Date"), stamp);

    // Now 25 hours have passed. Reading changes nothing; the next store replaces the entry, even
    // with the lower 80, and stamps it afresh.
    clock.Advance(2 * 3600.0);
    EXPECT_EQ(s.GetBestScore24(), 120) << "expired, but read as it is until replaced";
    s.StoreBestScore24();
    EXPECT_EQ(s.GetBestScore24(), 80);
    EXPECT_NE(run.prefs().GetString("BestScore24Date"), stamp);

    run.board().Model().best24Date = "not a date";  // as a hand-edited file would have it
    // 10 is below the stored 80, so it can only get in because the stamp counts as expired.
    s.Score(10);
    s.StoreBestScore24();
    EXPECT_EQ(s.GetBestScore24(), 10) << "an unreadable stamp counts as long ago";
}

TEST(BestScores, TheDateFormatRoundTripsAcrossTheYear) {
    // The times are the epoch, a leap day, the last second of 2026 and the first of 2100. They
    // catch mistakes at leap years and at the turn of a year.
    for (long long t : {0LL, 951782400LL /* 2000-02-29 */, 1798761599LL, 4102444800LL}) {
        // Begins at -1, so that a parse that leaves it untouched is not taken for the valid time
        // 0.
        long long back = -1;
        ASSERT_TRUE(ScoreManager::ParseLocalTime(ScoreManager::FormatLocalTime(t), back));
        EXPECT_EQ(back, t) << ScoreManager::FormatLocalTime(t);
    }
    EXPECT_EQ(ScoreManager::FormatLocalTime(951782400LL), "2000-02-29 00:00:00");
}

TEST(Coins, ANewPlayerStartsWithFiftyStoredAtTheFirstRead) {
    Device device;
    GameRun run(device);
    // Removed so that the next read is a first read, whatever the start of the game has stored.
    run.prefs().DeleteKey("coin");
    EXPECT_EQ(Coins(run).Coin(), 50);
    // The fallback of -1 tells a stored 50 from a default that was only returned.
    EXPECT_EQ(run.prefs().GetInt("coin", -1), 50);
    Coins(run).Coin(73);
    Coins(run).RefreshText();
    for (const auto& text : Coins(run).coinTexts) EXPECT_EQ(text->text, "73");
}

TEST(Coins, CrossingAHundredPaysOneCoinThatArrivesAfterTwoThirdsOfASecond) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("PlayButton"));
    int before = Coins(run).Coin();
    // 95 has crossed nothing and sets the next mark at 100; 103 passes it, pays one coin and moves
    // the mark to 200.
    run.score().Score(95);
    run.board().CheckNextCoinScore({1.0f, 3.0f});
    EXPECT_EQ(run.board().nextCoinScore, 100);
    run.score().Score(103);
    run.board().CheckNextCoinScore({1.0f, 3.0f});
    EXPECT_EQ(run.board().nextCoinScore, 200);
    EXPECT_EQ(run.engine().soundLog().back().clip, "coin");
    // 38 frames are 0.63 s and four more make 0.7 s, on either side of the two thirds of a second.
    // The balance rises on arrival, not when the coin sets off.
    run.Step(38);
    EXPECT_EQ(Coins(run).Coin(), before) << "still flying";
    run.Step(4);
    EXPECT_EQ(Coins(run).Coin(), before + 1);
    EXPECT_EQ(Coins(run).coinTexts.back()->text, std::to_string(before + 1));
}

TEST(Coins, ACoinStillFlyingWhenTheSceneReloadsOrTheAppQuitsIsCredited) {
    for (bool quit : {false, true}) {
        Device device;
        int before = 0;
        {
            GameRun run(device);
            ASSERT_TRUE(run.Click("PlayButton"));
            before = Coins(run).Coin();
            // Two coins are sent and only five frames pass, far fewer than a flight takes, so both
            // are still in the air when the scene goes.
            Coins(run).EarnHex({1.0f, 3.0f});
            Coins(run).EarnHex({2.0f, 3.0f});
            run.Step(5);
            if (!quit) {
                // The reload must credit the coins itself. The run then still quits at the end of
                // the block, and the total there shows that they are not credited a second time.
                run.game().Retry(false);
                run.Step(3);
                EXPECT_EQ(run.prefs().GetInt("coin", -1), before + 2) << "reload";
            }
        }  // quits
        // A separate store loaded after the run has ended, so it sees what reached the device and
        // not what the game held in memory.
        engine::PrefsStore stored(device.storage);
        stored.Load();
        EXPECT_EQ(stored.GetInt("coin", -1), before + 2) << (quit ? "quit" : "reload, then quit");
    }
}

TEST(Coins, ARunOfCoinsRestartsTheOneCoinSoundInsteadOfPilingUpVoices) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("PlayButton"));
    const auto& voices = run.backend().audio().voices;
    auto coinVoices = [&] {
        int n = 0;
        // A voice carries no clip name here, so it is recognised by its samples.
        for (const auto& [id, voice] : voices) n += voice.samples == content::Sounds().coin.samples ? 1 : 0;
        return n;
    };
    // The log keeps every start, also of a sound that was cut short, while the voices show only
    // what is playing now. The test needs both.
    auto coinsHeard = [&] {
        return std::count_if(run.engine().soundLog().begin(), run.engine().soundLog().end(),
                             [](const auto& played) { return played.clip == "coin"; });
    };
    const auto logged = coinsHeard();
    run.board().StartSequence(run.board().CallEarnHex({1.0f, 3.0f}, 5));  // a combo's coins, 0.05 s apart
    int most = 0;
    // Five coins 0.05 s apart span 0.2 s, or 12 frames, so 20 frames cover them all. A most of 0
    // would fail as well, so the sound must really have played.
    for (int frame = 0; frame < 20; ++frame) {
        most = std::max(most, coinVoices());
        run.Step();
    }
    EXPECT_EQ(most, 1) << "each new coin starts the sound over";
    EXPECT_EQ(coinsHeard(), logged + 5) << "and every coin is heard";
}

TEST(Combos, FromTheThirdMergeOnEachMergeIsACombo) {
    Device device;
    GameRun run(device);
    tazzle::ComboMananger& combos = Combos(run);
    std::vector<bool> results;
    for (int i = 0; i < 5; ++i) results.push_back(combos.MakeCombo({1.0f, 3.0f, 0.0f}));
    EXPECT_EQ(results, (std::vector<bool>{false, false, true, true, true}));
    // The first two merges do not count, so five merges make a combo number of 3. After Reset the
    // count begins again with a merge that is no combo.
    EXPECT_EQ(combos.ComboNumber(), 3);
    combos.Reset();
    EXPECT_FALSE(combos.MakeCombo({1.0f, 3.0f, 0.0f}));
    EXPECT_EQ(tazzle::ComboControl::ComboText(1), "COMBO!");
    EXPECT_EQ(tazzle::ComboControl::ComboText(2), "COMBO X2");
    EXPECT_EQ(tazzle::ComboControl::ComboText(3), "COMBO X3");
}

TEST(Combos, TheTextRisesStartsFadingOnItsFourthFrameAndIsGoneAfterASecond) {
    Device device;
    GameRun run(device);
    tazzle::ComboMananger& combos = Combos(run);
    // Only the third merge makes a text, which is why exactly one is found below.
    for (int i = 0; i < 3; ++i) combos.MakeCombo({1.925f, 2.0f, 0.0f});
    std::vector<tazzle::ComboControl*> found;
    run.engine().Find("Canvas")->GetComponentsInChildren(found);
    ASSERT_EQ(found.size(), 1u);
    // A Ref becomes false when its object is destroyed; a plain pointer would dangle and could not
    // be tested at the end.
    engine::Ref<tazzle::ComboControl> combo = found[0];
    EXPECT_EQ(combo->comboText->text, "COMBO!");
    float alpha = combo->comboText->color.a;
    // Three frames leave the alpha alone and the fourth lowers it. By then the text has risen 8
    // units, 2 in each frame.
    run.Step(3);
    EXPECT_FLOAT_EQ(combo->comboText->color.a, alpha);
    run.Step();
    EXPECT_LT(combo->comboText->color.a, alpha);
    EXPECT_NEAR(combo->GetComponent<engine::RectTransform>()->anchoredPosition.y - combo->startPosition.y, 8.0f, 1e-4);
    // 4 and 55 frames make 59, just short of a second; two more make 61, just past it.
    run.Step(55);
    EXPECT_TRUE(combo);
    run.Step(2);
    EXPECT_FALSE(combo) << "destroyed a second after it appeared";
}

}  // namespace
