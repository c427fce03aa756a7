// The surprise box on the real game screen: it fills with score in tenths and shakes when full; a
// tap opens its popup over a paused game; a video pays exactly one prize, written at once; the card
// flies to its counter and the box starts filling again; the back key closes only this popup.
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/PlayerPrefs.h"
#include "engine/UiText.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/powerups/UndoController.h"
#include "game/rewards/PrizeCardController.h"
#include "game/rewards/SurpriseBoxController.h"
#include "game/rewards/SurpriseBoxPanel.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"
#include "support/GameFixture.h"

namespace {

using tazzle::CoinManager;
using tazzle::SurpriseBoxController;
using tazzle::SurpriseBoxPanel;
using tazzle::UndoController;
using testing_support::Device;
using testing_support::GameRun;

// Both balances are written to the store before the game starts, so a prize is measured as the
// difference from them.
constexpr int kStartCoins = 100;
constexpr int kStartUndo = 1;

// Each test sets up its own run instead of using SetUp, because some need several runs with
// different seeds and one needs a stored game. The helpers look everything up through the current
// run, so they may only be called while one exists.
class SurpriseBox : public ::testing::Test {
protected:
    // The store is filled before the GameRun is built, so the game starts with these values. An
    // ASSERT that fails in here only leaves this helper; the calling test goes on.
    void Start(std::uint64_t seed = 5) {
        testing_support::Stored(device, [](engine::PrefsStore& p) {
            p.SetInt("TipStatus", 3);
            p.SetInt(CoinManager::PrefsCoin, kStartCoins);
            p.SetInt(UndoController::PrefsUndoQty, kStartUndo);
        });
        // The new run is built before the old one held by the pointer is destroyed, so a test that
        // starts more than once must reset the pointer first.
        run = std::make_unique<GameRun>(device, seed);
        ASSERT_TRUE(run->Click("PlayButton"));
        run->Step(20);
    }
    // The score the board has after a spawn, as a game reaching it would leave it.
    void ScoreAndSpawn(int score) {
        // This sets the score and does not add to it: 499 followed by 500 leaves 500. It is the
        // spawn after it that makes the board refresh the box.
        run->score().Score(score);
        run->board().Spawn(nullptr);
        run->Step(5);
    }
    // `wait` frames between the popup and the press on its video button.
    void OpenWithVideo(int wait = 15) {
        // 520 is past the 500 points of a full box and not a round number, so a later check can
        // tell that the filling starts again from this very score.
        ScoreAndSpawn(520);
        ASSERT_TRUE(run->Click("SurpriseBox"));
        run->Step(wait);
        ASSERT_TRUE(run->Shown("WinAPrizePanel"));
        ASSERT_TRUE(run->Click("RVideoButton"));
        ASSERT_TRUE(run->Shown("PrizePanel"));
    }
    // Looked up on every call, since the tests replace the run and a kept reference would outlive
    // its scene.
    SurpriseBoxController& box() {
        return *run->engine().Find("Canvas")->GetComponentInChildren<SurpriseBoxController>();
    }
    SurpriseBoxPanel& panel() { return *box().surpriseBoxPanel->GetComponent<SurpriseBoxPanel>(); }
    // Reads the stored balance, not the number on the counter; the two differ while a card is
    // flying. The access is static, so it speaks for the run that is alive.
    int Coins() { return engine::PlayerPrefs::GetInt(CoinManager::PrefsCoin); }
    int Stock() { return UndoController::UndoQty(); }
    std::string UndoText() {
        return run->engine().Find("Canvas")->GetComponentInChildren<UndoController>()->number->text;
    }

    // The device is declared before the run so that it is destroyed after it: ending a run still
    // writes to the device's storage.
    Device device;
    std::unique_ptr<GameRun> run;
};

TEST_F(SurpriseBox, ItFillsInTenthsOfFiveHundredPointsAndShakesOnlyWhenFull) {
    Start();
    struct Case {
        int since;  // points since the filling began
        int percent;
        // Percentages are cut down to whole tenths, not rounded: 249 of 500 is 49.8 percent and
        // shows 40, and 499 shows 90. More than 500 stays at 100 and a negative count at 0. That
        // last case follows the full ones, so the shaking is also seen to stop.
        bool full;
    } cases[] = {{0, 0, false},    {49, 0, false},    {249, 40, false}, {499, 90, false},
                 {500, 100, true}, {1200, 100, true}, {-30, 0, false}};
    // The second start shows that the filling counts from boxScore and not from zero: begun at
    // 300, a score of 549 is 249 points of filling and shows 40.
    for (int begun : {0, 300}) {
        run->board().Model().boxScore = begun;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "begun at " << begun << ", " << c.since << " since");
            box().Refresh(begun + c.since);
            run->Step(2);
            EXPECT_EQ(box().ShownPercent(), c.percent);
            // The mask and the filled picture move by equal and opposite amounts over 140 units.
            // At 40 percent the offset is 56, so the mask sits at -84 and the picture at 84; when
            // full both are at 0. Changing only one of them would shift the picture along with its
            // mask.
            const float offset = static_cast<float>(c.percent) / 100.0f * 140.0f;
            EXPECT_FLOAT_EQ(box().mask->anchoredPosition.y, offset - 140.0f);
            EXPECT_FLOAT_EQ(box().surpriseBoxActive->anchoredPosition.y, 140.0f - offset);
            EXPECT_EQ(box().animator->CurrentStateName(), c.full ? "Shake" : "Stop");
        }
    }
}

TEST_F(SurpriseBox, TheBoardRefreshesItAfterEverySpawnAndATapOpensItOnlyWhenFull) {
    Start();
    ScoreAndSpawn(499);
    EXPECT_EQ(box().ShownPercent(), 90);
    // The press itself succeeds, so it is the box that declines to open, not a button that could
    // not be reached.
    ASSERT_TRUE(run->Click("SurpriseBox"));
    EXPECT_FALSE(run->Shown("SurpriseBoxPanel")) << "a box not full does nothing";
    EXPECT_TRUE(run->game().IsPlay());

    ScoreAndSpawn(500);
    EXPECT_EQ(box().ShownPercent(), 100);
    ASSERT_TRUE(run->Click("SurpriseBox"));
    EXPECT_TRUE(run->Shown("SurpriseBoxPanel"));
    EXPECT_TRUE(run->Shown("WinAPrizePanel"));
    EXPECT_FALSE(run->Shown("PrizePanel"));
    EXPECT_TRUE(run->game().IsPause());
    EXPECT_FALSE(run->Shown("PausePanel")) << "the game pauses without its pause popup";
}

TEST_F(SurpriseBox, EveryPrizeCreditsExactlyOneKindAtOnceAndBothKindsComeUp) {
    std::set<std::string> kinds;
    // The seed decides the prize. Ten fixed seeds keep the test repeatable and are enough for both
    // kinds to turn up, which the last check relies on.
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        // The run goes first because ending it writes to the device; only then is the device
        // replaced by an empty one, so nothing carries over from the seed before.
        run.reset();
        device = Device{};
        Start(seed);
        OpenWithVideo(3);  // soon after the popup's own write, when no write is due yet
        const int coins = Coins() - kStartCoins;
        const int undos = Stock() - kStartUndo;
        const bool coinCard = panel().cardCoin->activeSelf();
        const bool undoCard = panel().cardUndo->activeSelf();
        EXPECT_NE(coinCard, undoCard) << "one card shown";
        // Both amounts are read, that of the hidden card too, so each card must hold a valid
        // number whichever prize was drawn.
        const std::string coinAmount = panel().cardCoin->child(0)->GetComponent<engine::ui::Text>()->text;
        const std::string undoAmount = panel().cardUndo->child(0)->GetComponent<engine::ui::Text>()->text;
        const int coinPrize = std::stoi(coinAmount);
        const int undoPrize = std::stoi(undoAmount);
        // A coin prize is one of 20, 40, 60, 80 and 100; an undo prize is 1 to 5.
        EXPECT_TRUE(coinPrize % 20 == 0 && coinPrize >= 20 && coinPrize <= 100) << coinAmount;
        EXPECT_TRUE(undoPrize >= 1 && undoPrize <= 5) << undoAmount;
        if (coinCard) {
            EXPECT_EQ(coins, coinPrize);
            EXPECT_EQ(undos, 0);
            kinds.insert("coin");
        } else {
            EXPECT_EQ(coins, 0);
            EXPECT_EQ(undos, undoPrize);
            kinds.insert("undo");
        }
        // Written at once: a kill now keeps it.
        Device killed;
        // Copied while the run is still alive. Resetting it first would let the quit save the
        // prize, and the check would no longer show that it was written when it was won.
        killed.storage = device.storage;
        run.reset();
        GameRun again(killed, 9);
        // The next game must start with the balances seen before the kill, so the prize is neither
        // lost nor paid twice.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(CoinManager::PrefsCoin), kStartCoins + coins);
        EXPECT_EQ(UndoController::UndoQty(), kStartUndo + undos);
    }
    EXPECT_EQ(kinds.size(), 2u);
}

TEST_F(SurpriseBox, TheCardFliesToItsCounterWhichShowsThePrizeOnArrivalAndTheBoxStartsAgain) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        run.reset();
        device = Device{};
        Start(seed);
        OpenWithVideo();
        const bool coinCard = panel().cardCoin->activeSelf();
        auto* coins = run->engine().Find("Canvas")->GetComponent<CoinManager>();
        // Taken after the prize is in the store but before the counters show it, so these are the
        // old numbers. The checks during the flight compare with them.
        const std::string coinsShown = coins->coinTexts.front()->text;
        const std::string stockShown = UndoText();
        // Held by reference from the start, since the card has to be followed after it has left
        // the popup.
        engine::RectTransform& card = *panel().prizeCardRect;
        const engine::RectTransform& target =
            coinCard ? *panel().prizeCardController->coinTarget : *panel().prizeCardController->undoTarget;

        ASSERT_TRUE(run->Click("GetButton"));
        run->Step(13);  // the popup closes at 0.2 s
        EXPECT_TRUE(run->game().IsPlay());
        EXPECT_EQ(coins->coinTexts.front()->text, coinsShown) << "the counters wait for the card";
        EXPECT_EQ(UndoText(), stockShown);
        // 13 and 9 frames make 22, which is 0.37 s at 60 frames a second.
        run->Step(9);  // 0.37 s: the card is over its counter, the popup gone behind it
        EXPECT_FALSE(run->Shown("SurpriseBoxPanel"));
        EXPECT_TRUE(card.gameObject()->activeInHierarchy()) << "the card flies on without the popup";
        // Compared as drawn rectangles, because the card and the counter have different parents
        // and their anchored positions would not be comparable.
        EXPECT_NEAR(card.drawnRect.center().x, target.drawnRect.center().x, 2.0f);
        EXPECT_NEAR(card.drawnRect.center().y, target.drawnRect.center().y, 2.0f);
        EXPECT_LT(card.transform()->localScale.x, 0.7f) << "it shrinks as it goes";
        EXPECT_EQ(coins->coinTexts.front()->text, coinsShown);
        run->Step(10);
        EXPECT_FALSE(panel().prizeCardController->Flying());
        EXPECT_FALSE(card.gameObject()->activeInHierarchy()) << "back in the hidden popup";
        // Only now do the texts match the store. The counter of the kind that was not won is
        // checked as well and must still be right.
        EXPECT_EQ(coins->coinTexts.front()->text, std::to_string(Coins()));
        EXPECT_EQ(UndoText(), std::to_string(Stock()));
        // The filling restarts at the score of the opening: 520 less 520 is 0 points, so 0
        // percent, though the score itself is past 500.
        EXPECT_EQ(box().SurpriseBoxScore(), 520);
        EXPECT_EQ(box().ShownPercent(), 0);
    }
}

// A kill at any frame from the video to the card's arrival finds the prize on disk with the
// board as it was, and a quit there, then a start, plays on with the prize.
TEST_F(SurpriseBox, AtEveryFrameOfThePrizeAndItsFlightTheDiskHoldsThePrizeWithTheSameBoard) {
    Start();
    run->Place(3, 14, 2);
    OpenWithVideo(3);
    const int coins = Coins();
    const int stock = Stock();
    const std::string board = run->board().HexGridText();
    // Looks at the device's storage instead of PlayerPrefs, because a value set only in memory
    // would be lost in a kill.
    auto stored = [this] { return nlohmann::json::parse(device.storage.primary.value_or("{}"), nullptr, false); };
    ASSERT_TRUE(run->Click("GetButton"));
    // The disk is checked before each step, so frame 0 is the state straight after the press on
    // the button. The fallback of -1 matches no balance, so a missing key fails too.
    for (int frame = 0; frame < 30; ++frame) {
        const nlohmann::json doc = stored();
        EXPECT_EQ(doc["ints"].value(CoinManager::PrefsCoin, -1), coins) << "frame " << frame;
        EXPECT_EQ(doc["ints"].value(UndoController::PrefsUndoQty, -1), stock) << "frame " << frame;
        run->Step();
    }
    run->engine().Quit();
    run.reset();
    GameRun again(device, 8);
    // The board is compared after resuming, which shows that the prize and the game in progress
    // were saved together.
    ASSERT_TRUE(again.Click("ResumeButton"));
    EXPECT_EQ(again.board().HexGridText(), board);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(CoinManager::PrefsCoin), coins);
    EXPECT_EQ(UndoController::UndoQty(), stock);
}

TEST_F(SurpriseBox, TheBackKeyClosesOnlyThePopupAndThePauseCardShowsWholeAfterwards) {
    Start();
    ScoreAndSpawn(600);
    // The order matters: the offer page leaves the box full, so the second round can open it
    // again. The prize page empties it and has to come last.
    for (bool prizePage : {false, true}) {
        SCOPED_TRACE(prizePage ? "prize page" : "offer page");
        ASSERT_TRUE(run->Click("SurpriseBox"));
        run->Step(15);
        // Coins and undos are added up because the test does not fix which kind the prize is;
        // either one raises the sum.
        const int coinsBefore = Coins() + Stock();
        if (prizePage) {
            ASSERT_TRUE(run->Click("RVideoButton"));
        }
        run->PressKey(engine::KeyCode::Escape);
        run->Step(20);
        EXPECT_FALSE(run->Shown("SurpriseBoxPanel"));
        EXPECT_FALSE(run->Shown("PausePanel")) << "the same key does not pause the game too";
        EXPECT_TRUE(run->game().IsPlay());
        if (prizePage) {
            EXPECT_GT(Coins() + Stock(), coinsBefore) << "the prize is kept";
            EXPECT_EQ(box().ShownPercent(), 0) << "and the filling starts again";
            EXPECT_EQ(run->engine().Find("Canvas")->GetComponent<CoinManager>()->coinTexts.front()->text,
                      std::to_string(Coins()));
            EXPECT_EQ(UndoText(), std::to_string(Stock()));
        } else {
            EXPECT_EQ(box().ShownPercent(), 100) << "closed unopened, it stays full";
        }
    }
    ASSERT_TRUE(run->Click("PauseButton"));
    run->Step(30);
    ASSERT_TRUE(run->Shown("PausePanel"));
    // Found below PausePanel and not by name in the whole scene, so it is this panel's own card.
    // One left halfway through an animation would show an alpha or a scale other than 1.
    engine::GameObject* card = run->engine().Find("PausePanel")->transform().Find("Card")->gameObject();
    EXPECT_FLOAT_EQ(card->GetComponent<engine::ui::CanvasGroup>()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(card->transform().localScale.x, 1.0f);
    EXPECT_TRUE(run->Shown("ResumeButton"));
}

// Closed with its cross, then the back key while it is still closing: the key must not pause
// the game behind it, or the popup's own resume would leave it paused with nothing on screen.
TEST_F(SurpriseBox, TheBackKeyWhileItClosesLeavesTheGameInPlay) {
    Start();
    ScoreAndSpawn(600);
    ASSERT_TRUE(run->Click("SurpriseBox"));
    run->Step(15);
    ASSERT_TRUE(run->Click("CloseButton"));
    // Pressed without a step after the cross, so that the popup is still on its way out.
    run->PressKey(engine::KeyCode::Escape);
    run->Step(40);
    EXPECT_FALSE(run->Shown("SurpriseBoxPanel"));
    EXPECT_TRUE(run->game().IsPlay());
    EXPECT_FALSE(run->Shown("PausePanel"));
    // The second press shows that the key was held back only while the popup was there.
    run->PressKey(engine::KeyCode::Escape);
    run->Step(30);
    EXPECT_TRUE(run->Shown("PausePanel")) << "the back key pauses the game again once the popup is gone";
}

TEST_F(SurpriseBox, AVideoThatFailsOrIsMissingLeavesTheOfferAndTheBoxFull) {
    for (engine::AdsMode ads : {engine::AdsMode::Fail, engine::AdsMode::None}) {
        run.reset();
        device = Device{};
        Start();
        // Set before the box is opened, so the popup finds the ads in this state from the
        // beginning.
        run->platform().ads = ads;
        ScoreAndSpawn(500);
        ASSERT_TRUE(run->Click("SurpriseBox"));
        run->Step(15);
        ASSERT_TRUE(run->Click("RVideoButton"));
        EXPECT_TRUE(run->Shown("WinAPrizePanel"));
        EXPECT_EQ(panel().rVideoButton->interactable, ads == engine::AdsMode::Fail)
            << "the button comes back after a failed video, and waits greyed while none is to be had";
        // Without a finished video nothing is paid, and closing keeps the box full for another
        // try.
        EXPECT_EQ(Coins(), kStartCoins);
        EXPECT_EQ(Stock(), kStartUndo);
        ASSERT_TRUE(run->Click("CloseButton"));
        run->Step(10);
        EXPECT_FALSE(run->Shown("SurpriseBoxPanel"));
        EXPECT_TRUE(run->game().IsPlay());
        EXPECT_EQ(box().ShownPercent(), 100);
    }
}

// Both phases of a game over: the revive offer, then the game over itself.
TEST_F(SurpriseBox, AGameThatEndsBehindThePopupStaysOver) {
    Start();
    OpenWithVideo();
    run->game().GameOver();
    run->game().GameOver();
    ASSERT_EQ(run->game().GameState(), tazzle::GameManager::States::GameOver);
    // In a running game this button brings play back. Here the popup must not resume a game that
    // has ended meanwhile.
    ASSERT_TRUE(run->Click("GetButton"));
    run->Step(40);
    EXPECT_EQ(run->game().GameState(), tazzle::GameManager::States::GameOver);
    EXPECT_TRUE(run->Shown("GameOverPanel"));
}

TEST_F(SurpriseBox, ItWaitsForTheBoardAtRestBeforeOpening) {
    Start();
    ScoreAndSpawn(500);
    // Marks the board as busy with a move. The box is full and the tap lands, but the popup stays
    // shut until the move ends and the box is tapped again.
    run->board().BeginPowerUpMove();
    ASSERT_TRUE(run->Click("SurpriseBox"));
    EXPECT_FALSE(run->Shown("SurpriseBoxPanel"));
    run->board().EndPowerUpMove();
    ASSERT_TRUE(run->Click("SurpriseBox"));
    EXPECT_TRUE(run->Shown("SurpriseBoxPanel"));
}

// The filling lives with the scene: a resumed game of 500 points or more starts full, and every
// start of the scene forgets an opening.
TEST_F(SurpriseBox, EveryStartOfTheSceneBeginsTheFillingAtZero) {
    // Start() is not used here, because it presses PlayButton, while this test has to come back to
    // a stored game through ResumeButton.
    testing_support::StoredGameInProgress(device, testing_support::BoardText({{3, 14, 2}}), "3,4,1",
                                          [](engine::PrefsStore& p) {
                                              p.SetInt("TipStatus", 3);
                                              p.SetInt(tazzle::ScoreManager::PrefsLastScore, 640);
                                          });
    run = std::make_unique<GameRun>(device, 3);
    ASSERT_TRUE(run->Shown("WelcomeBack"));
    ASSERT_TRUE(run->Click("ResumeButton"));
    run->Step(20);
    ASSERT_EQ(run->score().Score(), 640);
    // The start of the filling is back at 0, so all 640 points count, which is more than the 500
    // needed.
    EXPECT_EQ(box().SurpriseBoxScore(), 0);
    EXPECT_EQ(box().ShownPercent(), 100);
}

}  // namespace
