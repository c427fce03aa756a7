// The saved game describes one moment: a quit in the middle of a move saves where the move
// ends, a lost game stays lost, a new game is never stored without its board, and numbers read
// from storage stay within what the game can produce.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/Prefs.h"
#include "engine/headless/MemoryStorage.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::HexGridManager;
using States = tazzle::GameManager::States;

using testing_support::StoredGameInProgress;

// What storage holds now, as the next start would read it.
engine::PrefsStore* OnDisk(Device& device, std::unique_ptr<engine::PrefsStore>& keep) {
    keep = std::make_unique<engine::PrefsStore>(device.storage);
    keep->Load();
    return keep.get();
}

std::string Board(std::initializer_list<std::tuple<int, int, int>> tiles) { return testing_support::BoardText(tiles); }

int Coins(GameRun& run) {
    return run.engine().Find("Canvas")->GetComponent<tazzle::CoinManager>()->Coin();
}

// A board where the drop of any piece into column 3 sets off merges worth coins.
void SetUpACascade(GameRun& run) {
    ASSERT_TRUE(run.Click("PlayButton"));
    for (int x : {0, 2, 4, 6}) {
        for (int y : {15, 13, 11}) run.Place(x, y, 1);
    }
    run.Place(3, 14, 2);
    run.score().Score(95);
    run.board().Spawn(nullptr);  // deal again, so the board at rest includes them
    run.Step(3);
}

void Drop(GameRun& run) {
    run.DragFingerTo({1.925f, 0.2f});
    run.ReleaseAt({1.925f, 0.2f});
}

struct Outcome {
    std::string board;
    std::string piece;
    int score = 0;
    int coins = 0;
};

Outcome Resumed(Device& device) {
    GameRun again(device, 11);
    EXPECT_EQ(again.game().GameState(), States::Pause) << "resumed";
    return {again.board().HexGridText(), again.board().HexGroupText(), again.score().Score(), Coins(again)};
}

TEST(QuitMidMove, TheGameRunsOnToRestAndSavesWhereTheMoveEnds) {
    // The same game, left once the move has settled.
    Outcome settled;
    {
        Device device;
        {
            GameRun run(device, 5);
            SetUpACascade(run);
            Drop(run);
            ASSERT_TRUE(run.StepUntilSettled());
            run.Step(120);  // every coin has arrived
        }
        settled = Resumed(device);
    }
    ASSERT_GT(settled.coins, 50) << "the cascade pays coins";
    for (int framesAfterRelease : {1, 11, 30, 60, 90}) {
        SCOPED_TRACE(framesAfterRelease);
        Device device;
        {
            GameRun run(device, 5);
            SetUpACascade(run);
            Drop(run);
            run.Step(framesAfterRelease);
            ASSERT_TRUE(run.board().IsMoveInProgress());
        }  // quit
        Outcome quit = Resumed(device);
        EXPECT_EQ(quit.board, settled.board);
        EXPECT_EQ(quit.piece, settled.piece);
        EXPECT_EQ(quit.score, settled.score);
        EXPECT_EQ(quit.coins, settled.coins) << "the coins of the stored moment, no more";
    }
}

// One more move of a resumed game, left `framesAfterDrop` frames after the drop.
void PlayOneMove(Device& device, int framesAfterDrop) {
    GameRun run(device, 5);
    ASSERT_TRUE(run.Click("ResumeButton"));
    run.Step(10);
    Drop(run);
    run.Step(framesAfterDrop);
}  // quit

// The coin farm: quit in the middle of a cascade again and again. Each time the stored moment
// must be the one the same move reaches when the player waits for it to settle.
TEST(QuitMidMove, QuittingMidCascadeAgainAndAgainNeverPaysTwice) {
    Device device;
    {
        GameRun run(device, 5);
        SetUpACascade(run);
    }
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Device waited;
        waited.storage = device.storage;
        PlayOneMove(waited, 600);
        PlayOneMove(device, 40);
        Outcome expected = Resumed(waited);
        Outcome got = Resumed(device);
        EXPECT_EQ(got.board, expected.board);
        EXPECT_EQ(got.piece, expected.piece);
        EXPECT_EQ(got.score, expected.score);
        EXPECT_EQ(got.coins, expected.coins);
    }
}

// Every way a new game starts: from that moment on, a stored game in progress is this game,
// with its board and its piece, never a board of the game before it.
TEST(Saving, ANewGameIsNeverStoredAsInProgressWithoutItsOwnBoardAndPiece) {
    struct Start {
        const char* how;
        std::function<void(GameRun&)> begin;
    } starts[] = {
        {"play on a fresh folder", [](GameRun& run) { ASSERT_TRUE(run.Click("PlayButton")); }},
        {"retry after a game over",
         [](GameRun& run) {
             ASSERT_TRUE(run.Click("PlayButton"));
             run.FillBoardExcept({{3, 8}});
             run.board().Spawn(nullptr);  // nothing fits; a score of 0 is offered no revive
             ASSERT_TRUE(run.WaitForGameOverCard());
             ASSERT_TRUE(run.Click("RetryButton"));
         }},
        {"replay from the pause popup",
         [](GameRun& run) {
             ASSERT_TRUE(run.Click("PlayButton"));
             run.Place(0, 15, 4);
             run.board().Spawn(nullptr);
             run.Step(5);
             ASSERT_TRUE(run.Click("PauseButton"));
             ASSERT_TRUE(run.Click("ReplayButton"));
             ASSERT_TRUE(run.Click("LeaveYesButton"));
         }},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.how);
        Device device;
        GameRun run(device, 3);
        start.begin(run);
        for (int frame = 0; frame < 30; ++frame) {
            std::unique_ptr<engine::PrefsStore> keep;
            engine::PrefsStore* disk = OnDisk(device, keep);
            int state = disk->GetInt("GameState", 0);
            if (state == 1 || state == 2) {
                std::array<std::array<int, HexGridManager::row>, HexGridManager::column> cells{};
                std::vector<int> piece;
                ASSERT_TRUE(HexGridManager::ParseHexGridText(disk->GetString("HexGridString"), cells)) << frame;
                ASSERT_TRUE(HexGridManager::ParseHexGroupText(disk->GetString("HexGroupString"), piece)) << frame;
                EXPECT_EQ(disk->GetString("HexGridString"), run.board().HexGridText()) << "frame " << frame;
            }
            run.Step();
        }
    }
}

TEST(Saving, AFreshFolderKilledRightAfterPlayComesBackPlayableOrHome) {
    for (int frames : {0, 1, 2, 5}) {
        SCOPED_TRACE(frames);
        Device device;
        Device killed;
        {
            GameRun run(device, 3);
            ASSERT_TRUE(run.Click("PlayButton"));
            run.Step(frames);
            killed.storage = device.storage;
        }
        GameRun again(killed, 4);
        if (again.game().GameState() == States::Pause) {
            EXPECT_TRUE(again.Shown("WelcomeBack"));
            EXPECT_TRUE(again.board().nextHexGroup) << "with its piece";
        } else {
            EXPECT_TRUE(again.Shown("HomePanel"));
        }
    }
}

// The window loses focus (or is minimised) while the game starts: the saved game survives,
// and so does its backup.
TEST(Saving, GoingToTheBackgroundOnTheFirstFrameKeepsTheSavedGame) {
    for (engine::InputEvent::Kind kind : {engine::InputEvent::Kind::Background, engine::InputEvent::Kind::Quit}) {
        SCOPED_TRACE(kind == engine::InputEvent::Kind::Quit ? "quit" : "background");
        Device device;
        StoredGameInProgress(device, Board({{0, 15, 3}}), "1,2,2",
                             [](engine::PrefsStore& p) { p.SetInt("LastScore", 250); });
        { GameRun run(device, 1, true, 1080, 1920, false, {{kind}}); }
        GameRun again(device);
        EXPECT_EQ(again.game().GameState(), States::Pause);
        EXPECT_EQ(again.board().HexGridText(), Board({{0, 15, 3}}));
        EXPECT_EQ(again.score().Score(), 250);
        std::unique_ptr<engine::PrefsStore> keep;
        engine::MemoryStorage backupOnly;
        backupOnly.primary = device.storage.backup;
        engine::PrefsStore backup(backupOnly);
        backup.Load();
        EXPECT_EQ(backup.GetString("HexGridString"), Board({{0, 15, 3}})) << "the backup too";
    }
}

// Quitting or being killed while the revive offer is up must not turn into a free undo.
TEST(LostGames, AGameLostDuringTheReviveOfferStaysLostWithItsScoreCounted) {
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "killed" : "quit");
        Device device;
        Device killed;
        {
            GameRun run(device, 6);
            ASSERT_TRUE(run.Click("PlayButton"));
            run.FillBoardExcept({{3, 8}});
            run.score().Score(4200);
            run.board().Spawn(nullptr);  // nothing fits
            run.Step(30);
            ASSERT_TRUE(run.Shown("ReviveButton"));
            ASSERT_EQ(run.game().GameState(), States::Play) << "the offer runs in play";
            killed.storage = device.storage;
        }
        GameRun again(kill ? killed : device, 7);
        EXPECT_EQ(again.game().GameState(), States::Start);
        EXPECT_TRUE(again.Shown("HomePanel"));
        EXPECT_FALSE(again.Shown("WelcomeBack"));
        EXPECT_EQ(again.score().GetBestScore(), 4200) << "the score counts";
    }
}

TEST(LostGames, ARevivedGameIsInProgressAgainAndSavedOnceItsSweepHasSettled) {
    Device device;
    int score = 0;
    {
        GameRun run(device, 6);
        ASSERT_TRUE(run.Click("PlayButton"));
        run.FillBoardExcept({{3, 8}});
        run.score().Score(4200);
        run.board().Spawn(nullptr);
        ASSERT_TRUE(run.WaitForGameOverCard());
        ASSERT_TRUE(run.Click("ReviveButton"));
        ASSERT_TRUE(run.StepUntilSettled());
        run.Step(5);
        score = run.score().Score();
        ASSERT_GE(score, 4200);
    }
    GameRun again(device, 7);
    EXPECT_EQ(again.game().GameState(), States::Pause);
    EXPECT_EQ(again.score().Score(), score);
    for (int y = 0; y <= 5; ++y) {
        for (int x = 0; x < HexGridManager::column; ++x) EXPECT_EQ(again.board().GetHex(x, y), nullptr);
    }
    EXPECT_TRUE(again.game().IsReviveRequested()) << "one revive per game";
}

TEST(PieceNumbers, ABombAtRestNeverPutsABombIntoAPiece) {
    Device device;
    {
        GameRun run(device, 2);
        ASSERT_TRUE(run.Click("PlayButton"));
        // A full column whose last tile, in row 0, is a bomb: no blast ever takes it.
        auto column = [&] {
            run.board().DeleteAllHex();
            for (int y = 14; y >= 2; y -= 2) run.Place(1, y, y % 4 == 0 ? 5 : 6);
            run.Place(1, 0, 10);
        };
        column();
        run.board().AddAvailableHexNumber(10);  // a merged 9, between two rebuilds
        EXPECT_EQ(std::count(run.board().availableHexNumbers.begin(), run.board().availableHexNumbers.end(), 10), 0);
        for (int deal = 0; deal < 30; ++deal) {
            column();
            run.board().Spawn(nullptr);
            run.Step(2);
            for (tazzle::Hex* tile : run.board().NextHexGroupTiles()) {
                ASSERT_GE(tile->HexNumber(), 1);
                ASSERT_LE(tile->HexNumber(), 9);
            }
        }
        run.Step(5);
    }
    GameRun again(device, 3);
    EXPECT_EQ(again.game().GameState(), States::Pause) << "its own save is taken back";
    ASSERT_NE(again.board().GetHex(1, 0), nullptr);
    EXPECT_EQ(again.board().GetHex(1, 0)->HexNumber(), 10);
}

TEST(Restore, EveryNumberAboveNineIsABombAndAPieceTileAboveNineDrawsAgain) {
    struct Case {
        const char* why;
        std::string board;
        std::string piece;
        int bombAt15;
    } cases[] = {
        {"a bomb stored as 10", Board({{0, 15, 10}}), "1,2,2", 10},
        {"a bomb stored as 11", Board({{0, 15, 11}}), "1,2,2", 10},
        {"a bomb stored as 99", Board({{0, 15, 99}}), "1,2,2", 10},
        {"a piece tile stored as 10", Board({{0, 15, 3}}), "1,10,2", 3},
        {"a piece tile stored as 2000000000", Board({{0, 15, 3}}), "2000000000,1,2,3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Device device;
        StoredGameInProgress(device, c.board, c.piece);
        GameRun run(device);
        ASSERT_EQ(run.game().GameState(), States::Pause);
        ASSERT_NE(run.board().GetHex(0, 15), nullptr);
        EXPECT_EQ(run.board().GetHex(0, 15)->HexNumber(), c.bombAt15);
        run.Step(2);
        for (tazzle::Hex* tile : run.board().NextHexGroupTiles()) {
            EXPECT_GE(tile->HexNumber(), 1);
            EXPECT_LE(tile->HexNumber(), 9);
        }
    }
}

// Numbers near the int limits, negative coins: what storage says beyond what a game can produce
// is read as never stored (here there is no backup to take it from), what a game can produce is
// kept, and adding to it stops at the top.
TEST(StoredNumbers, AreHeldToWhatTheGameCanProduceAndNeverWrap) {
    struct Case {
        int coins, lastScore, best;
        int shownCoins, shownScore, shownBest;
    } cases[] = {
        {INT_MAX, INT_MAX, INT_MAX, 50, 0, 0},
        {-5, -40, -2, 50, 0, 0},
        {INT_MIN, INT_MIN, INT_MIN, 50, 0, 0},
        {999'999'999, 1 << 30, 1 << 30, 999'999'999, 1 << 30, 1 << 30},
        {1234, 500, 900, 1234, 500, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        Device device;
        StoredGameInProgress(device, Board({{0, 15, 3}}), "1,2,2", [&](engine::PrefsStore& p) {
            p.SetInt("coin", c.coins);
            p.SetInt("LastScore", c.lastScore);
            p.SetInt("best_score", c.best);
        });
        GameRun run(device);
        ASSERT_EQ(run.game().GameState(), States::Pause);
        EXPECT_EQ(Coins(run), c.shownCoins);
        EXPECT_EQ(run.score().Score(), c.shownScore);
        EXPECT_EQ(run.score().GetBestScore(), c.shownBest);
        EXPECT_GE(run.board().nextCoinScore, run.score().Score()) << "the next coin lies ahead";
        auto* coins = run.engine().Find("Canvas")->GetComponent<tazzle::CoinManager>();
        coins->Coin(coins->Coin() + 1);
        coins->Coin(coins->Coin() + 1);
        EXPECT_EQ(Coins(run), std::min(c.shownCoins + 2, 999'999'999));
        EXPECT_GE(run.prefs().GetInt("coin", -1), 0);
        run.score().Score(run.score().Score() + 1000);
        EXPECT_LE(run.score().Score(), 1 << 30);
        run.board().CheckNextCoinScore({1.0f, 3.0f});
        run.Step(60);
    }
}

}  // namespace
