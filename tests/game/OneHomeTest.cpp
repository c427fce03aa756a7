// A game in progress has one home: the saved game. What the game has used up (the box it opened,
// the one video-paid strike and throw), what its moves earned (the coins still flying when the
// board comes to rest) and where a move ends (however long it runs) live there, so that a
// restart, a kill or a quit gives back the same game; and an undo takes a drop back out of it
// whole, points and coins included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Transform.h"
#include "engine/headless/MemoryStorage.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/powerups/HammerController.h"
#include "game/powerups/TrashController.h"
#include "game/powerups/UndoController.h"
#include "game/rewards/SurpriseBoxController.h"
#include "game/scoring/CoinAnimControl.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::HexGridManager;
using tazzle::HexGridPos;
using tazzle::UndoController;
using States = tazzle::GameManager::States;

// The app started again. Nothing of a game lives in the process any more, only in the saved
// game, so there is nothing to start over; kept so that each restart says what it stands for.
void NewProcess() {}

int Coins(GameRun& run) { return run.engine().Find("Canvas")->GetComponent<tazzle::CoinManager>()->Coin(); }
int Stock() { return UndoController::UndoQty(); }

int CoinsInFlight(GameRun& run) {
    std::vector<tazzle::CoinAnimControl*> coins;
    run.engine().Find("Canvas")->GetComponentsInChildren(coins);
    int n = 0;
    for (auto* c : coins) n += c->isStart ? 1 : 0;
    return n;
}

// Whether the power-up's button says a video would pay for its next use.
bool VideoOffered(GameRun& run, const std::string& button) {
    engine::GameObject* b = run.engine().Find(button);
    engine::Transform* badge = b != nullptr ? b->transform().Find("VideoBadge") : nullptr;
    return badge != nullptr && badge->gameObject()->activeInHierarchy();
}

// What a game is, as the player sees it.
struct Moment {
    std::string board;
    std::string piece;
    int score = -1;
    int coins = -1;
    int best = -1;
    bool operator==(const Moment&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Moment& m) {
    return os << "score " << m.score << ", coins " << m.coins << ", best " << m.best << ", piece " << m.piece
              << ", board " << m.board;
}

Moment Now(GameRun& run) {
    return {run.board().HexGridText(), run.board().HexGroupText(), run.score().Score(), Coins(run),
            run.score().GetBestScore()};
}

// What the next start of the app on this device finds.
Moment Resumed(Device& device) {
    NewProcess();
    GameRun again(device, 11);
    EXPECT_EQ(again.game().GameState(), States::Pause) << "a game in progress to resume";
    return Now(again);
}

// A cold start onto the stored game, and the press on the welcome-back popup's button.
void Continue(GameRun& run) {
    ASSERT_TRUE(run.Shown("WelcomeBack"));
    ASSERT_TRUE(run.Click("ResumeButton"));
    run.Step(20);
    ASSERT_TRUE(run.game().IsPlay());
}

void Drop(GameRun& run) {
    run.DragFingerTo({1.925f, 0.2f});
    run.ReleaseAt({1.925f, 0.2f});
}

// A new piece for a board the test has changed, as the game deals after a move: the one that
// waited is gone, so that one piece is dropped, not two.
void DealAgain(GameRun& run) {
    if (engine::GameObject* waiting = run.board().nextHexGroup.get()) run.engine().Destroy(waiting);
    run.board().nextHexGroup.reset();
    run.board().Spawn(nullptr);
}

// Columns of tiles hanging from their top cells, top first; 0 leaves a cell empty.
void PlaceColumns(GameRun& run, const std::vector<std::vector<int>>& columns) {
    for (size_t c = 0; c < columns.size(); ++c) {
        int y = HexGridManager::GetStartRowByColumn(static_cast<int>(c));
        for (int n : columns[c]) {
            if (n != 0) run.Place(static_cast<int>(c), y, n);
            y -= 2;
        }
    }
}

// ---- the surprise box -------------------------------------------------------------------------

TEST(ResumedGame, AnOpenedSurpriseBoxStaysOpenedThroughEveryRestartOfThatGame) {
    Device device;
    testing_support::StoredGameInProgress(device, testing_support::BoardText({{3, 14, 2}}), "3,4,1",
                                          [](engine::PrefsStore& p) {
                                              p.SetInt(tazzle::ScoreManager::PrefsLastScore, 640);
                                              p.SetInt(tazzle::CoinManager::CoinKey, 100);
                                              p.SetInt(UndoController::PrefsUndoQty, 1);
                                          });
    int coins = -1;
    int stock = -1;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "start " << round + 1);
        NewProcess();
        GameRun run(device, 3 + static_cast<std::uint64_t>(round));
        Continue(run);
        ASSERT_EQ(run.score().Score(), 640);
        auto& box = *run.engine().Find("Canvas")->GetComponentInChildren<tazzle::SurpriseBoxController>();
        if (round == 0) {
            ASSERT_EQ(box.ShownPercent(), 100) << "640 points fill it";
        } else {
            EXPECT_EQ(box.ShownPercent(), 0) << "opened at 640, and not a point scored since";
        }
        // The player taps the box every time, and takes whatever it gives.
        ASSERT_TRUE(run.Click("SurpriseBox"));
        run.Step(15);
        if (run.Shown("WinAPrizePanel")) {
            ASSERT_TRUE(run.Click("RVideoButton"));  // the video succeeds at once on a desktop
            ASSERT_TRUE(run.Shown("PrizePanel"));
            ASSERT_TRUE(run.Click("GetButton"));
            run.Step(40);  // the card reaches its counter
            EXPECT_FALSE(run.Shown("SurpriseBoxPanel"));
            EXPECT_EQ(box.ShownPercent(), 0);
        }
        EXPECT_TRUE(run.game().IsPlay());
        if (round == 0) {
            coins = Coins(run);
            stock = Stock();
            ASSERT_GT(coins + stock, 100 + 1) << "one prize paid";
        } else {
            EXPECT_EQ(Coins(run), coins) << "the prize is paid once a filling";
            EXPECT_EQ(Stock(), stock);
        }
    }  // quit
}

// ---- the one video-paid use of the trash and of the hammer ------------------------------------

class ShortOfCoins : public ::testing::Test {
protected:
    ShortOfCoins() {
        testing_support::Stored(device, [](engine::PrefsStore& p) {
            p.SetInt("TipStatus", 3);
            p.SetInt(tazzle::CoinManager::CoinKey, 0);
        });
    }
    void Start(std::uint64_t seed) {
        NewProcess();
        run = std::make_unique<GameRun>(device, seed);
    }
    void Quit() { run.reset(); }
    template <class Controller>
    Controller& PowerUp() {
        return *run->engine().Find("Canvas")->GetComponentInChildren<Controller>();
    }
    void TapCell(int x, int y) { run->TapAt(HexGridManager::GetPosition(HexGridPos(x, y))); }

    Device device;
    std::unique_ptr<GameRun> run;
};

TEST_F(ShortOfCoins, TheTrashsVideoThrowUsedInAGameStaysUsedThroughEveryRestart) {
    Start(6);
    ASSERT_TRUE(run->Click("PlayButton"));
    run->Step(10);
    ASSERT_TRUE(VideoOffered(*run, "TrashButton"));
    ASSERT_TRUE(run->Click("TrashButton"));  // the video succeeds at once on a desktop
    ASSERT_TRUE(PowerUp<tazzle::TrashController>().Throwing());
    run->Step(90);
    ASSERT_FALSE(PowerUp<tazzle::TrashController>().Throwing());
    ASSERT_FALSE(VideoOffered(*run, "TrashButton")) << "one video throw a game";
    Quit();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "start " << round + 1 << " after the video throw");
        Start(7 + static_cast<std::uint64_t>(round));
        Continue(*run);
        EXPECT_FALSE(VideoOffered(*run, "TrashButton"));
        engine::Ref<engine::GameObject> piece = run->board().nextHexGroup;
        const std::string numbers = run->board().HexGroupText();
        ASSERT_TRUE(run->Click("TrashButton"));
        EXPECT_FALSE(PowerUp<tazzle::TrashController>().Throwing()) << "no second video throw in the same game";
        run->Step(90);
        EXPECT_TRUE(piece) << "the waiting piece was thrown away";
        EXPECT_EQ(run->board().HexGroupText(), numbers);
        EXPECT_TRUE(run->Shown("ShopPanel")) << "short of coins, with the video used, the shop opens";
        EXPECT_EQ(Coins(*run), 0);
        Quit();
    }
}

TEST_F(ShortOfCoins, TheHammersVideoStrikeUsedInAGameStaysUsedThroughEveryRestart) {
    Start(5);
    ASSERT_TRUE(run->Click("PlayButton"));
    for (auto [x, y, n] : {std::tuple{2, 15, 1}, {2, 13, 2}, {2, 11, 3}, {4, 15, 4}}) run->Place(x, y, n);
    DealAgain(*run);
    run->Step(10);
    ASSERT_TRUE(VideoOffered(*run, "HammerButton"));
    ASSERT_TRUE(run->Click("HammerButton"));  // the video wins one free strike
    ASSERT_TRUE(run->Click("HammerButton"));  // armed for it
    TapCell(2, 15);
    run->Step(120);
    ASSERT_EQ(run->board().HexGridText(), testing_support::BoardText({{2, 15, 2}, {2, 13, 3}, {4, 15, 4}}))
        << "the 1 struck, the column risen into its cell";
    ASSERT_FALSE(VideoOffered(*run, "HammerButton")) << "one video strike a game";
    Quit();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "start " << round + 1 << " after the video strike");
        Start(7 + static_cast<std::uint64_t>(round));
        Continue(*run);
        EXPECT_FALSE(VideoOffered(*run, "HammerButton"));
        const std::string board = run->board().HexGridText();
        // As the first time: a press, a press to arm, a tap on a tile.
        ASSERT_TRUE(run->Click("HammerButton"));
        EXPECT_TRUE(run->Shown("ShopPanel")) << "short of coins, with the video used, the shop opens";
        run->Click("HammerButton");
        TapCell(2, 15);
        run->Step(120);
        EXPECT_EQ(run->board().HexGridText(), board) << "a second free strike in the same game";
        EXPECT_EQ(Coins(*run), 0);
        Quit();
    }
}

// ---- the coins of a move that has come to rest ------------------------------------------------

// The last merge of the drop crosses 100 points, so its coin is still on its way to the counter
// when the next piece is dealt and the board is at rest.
TEST(KilledAtRest, EveryKillWhileTheMovesLastCoinFliesFindsItWithTheBoardItCameFrom) {
    Device device;
    Moment before;
    Moment settled;
    std::vector<engine::MemoryStorage> disks;  // what a kill at each frame leaves
    engine::MemoryStorage afterwards;          // and a kill once every coin has arrived
    bool restWithACoinInFlight = false;
    {
        NewProcess();
        GameRun run(device, 5);
        ASSERT_TRUE(run.Click("PlayButton"));
        for (int y : {15, 13, 11}) run.Place(0, y, 2);
        run.score().Score(95);
        DealAgain(run);
        run.Step(30);
        before = Now(run);
        Drop(run);
        for (int frame = 0; frame < 400; ++frame) {
            disks.push_back(device.storage);
            const bool atRest = !run.board().IsMoveInProgress();
            const int flying = CoinsInFlight(run);
            restWithACoinInFlight = restWithACoinInFlight || (atRest && flying > 0);
            if (atRest && flying == 0 && restWithACoinInFlight) break;
            run.Step();
        }
        run.Step(30);
        settled = Now(run);
        afterwards = device.storage;
        // What the run writes at its quit is no kill's business: every disk was taken before.
    }
    ASSERT_TRUE(restWithACoinInFlight) << "the board came to rest with the coin still flying";
    ASSERT_GT(settled.coins, before.coins) << "the move pays a coin";
    ASSERT_NE(settled.board, before.board);
    for (size_t frame = 0; frame < disks.size(); ++frame) {
        SCOPED_TRACE(testing::Message() << "killed " << frame << " frames after the release");
        Device killed;
        killed.storage = disks[frame];
        Moment found = Resumed(killed);
        if (found.board == before.board) {
            EXPECT_EQ(found, before) << "the moment before the move, whole";
        } else {
            EXPECT_EQ(found, settled) << "the moment the move ends on, whole";
        }
    }
    Device last;
    last.storage = afterwards;
    EXPECT_EQ(Resumed(last), settled) << "once every coin has arrived the disk holds the move's end";
}

// ---- undo -------------------------------------------------------------------------------------

// A drop whose cascade pays points, combos and coins, taken back and made again, three times:
// every remake ends where the first drop did, and every undo where the game stood before it.
TEST(UndoneDrop, TakesBackItsPointsCoinsAndBestScoreEveryTimeAndOnlyTheChargeStaysSpent) {
    Device device;
    testing_support::Stored(device, [](engine::PrefsStore& p) {
        p.SetInt("TipStatus", 3);
        p.SetInt(UndoController::PrefsUndoQty, 5);
    });
    Moment after;
    {
        NewProcess();
        GameRun run(device, 5);
        ASSERT_TRUE(run.Click("PlayButton"));
        for (int x : {0, 2, 4, 6}) {
            for (int y : {15, 13, 11}) run.Place(x, y, 1);
        }
        run.Place(3, 14, 2);
        run.score().Score(95);
        DealAgain(run);
        run.Step(30);
        const Moment before = Now(run);
        const int stock = Stock();
        auto dropAndWait = [&run] {
            Drop(run);
            ASSERT_TRUE(run.StepUntilSettled());
            run.Step(90);  // every coin has arrived
        };
        dropAndWait();
        after = Now(run);
        ASSERT_GT(after.score, before.score);
        ASSERT_GT(after.coins, before.coins) << "the cascade pays coins";
        ASSERT_EQ(after.best, after.score);
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(testing::Message() << "undo " << round);
            ASSERT_TRUE(run.Click("UndoButton"));
            run.Step(60);
            const Moment undone = Now(run);
            EXPECT_EQ(undone.board, before.board);
            EXPECT_EQ(undone.piece, before.piece);
            EXPECT_EQ(undone.score, before.score) << "the drop's points go with it";
            EXPECT_EQ(undone.coins, before.coins) << "and the coins it paid";
            EXPECT_EQ(undone.best, before.best) << "and the best score it made";
            EXPECT_EQ(Stock(), stock - round) << "one charge an undo";
            dropAndWait();
            const Moment again = Now(run);
            EXPECT_EQ(again.board, after.board) << "the same drop";
            EXPECT_EQ(again.score, after.score);
            EXPECT_EQ(again.coins, after.coins);
            EXPECT_EQ(again.best, after.best);
        }
    }  // quit
    Moment resumed = Resumed(device);
    EXPECT_EQ(resumed.board, after.board);
    EXPECT_EQ(resumed.score, after.score);
    EXPECT_EQ(resumed.coins, after.coins);
    EXPECT_EQ(resumed.best, after.best);
}

// ---- a move longer than the quit waits for ----------------------------------------------------

// Chains of merges in every column, those of 7s, 8s and 9s ending in bombs, with the combos'
// coins: a drop into the middle sets off a cascade that runs for about twice the frames a quit
// gives a move.
void SetUpALongCascade(GameRun& run) {
    ASSERT_TRUE(run.Click("PlayButton"));
    PlaceColumns(run, {{7, 7, 7, 8, 8, 9, 9, 1},
                       {1, 1, 1, 2, 2, 3, 3, 4},
                       {7, 7, 7, 8, 8, 9, 9},
                       {1, 1, 1},
                       {7, 7, 7, 8, 8, 9, 9},
                       {1, 1, 1, 2, 2, 3, 3, 4},
                       {7, 7, 7, 8, 8, 9, 9, 2}});
    DealAgain(run);
    run.Step(3);
}

// The drop, then `quitAfter` frames and the quit (or, below 0, the wait for the board to come to
// rest and for every coin, then the quit). Returns the frames from the release to rest.
int PlayTheLongCascade(Device& device, int quitAfter) {
    NewProcess();
    GameRun run(device, 5);
    SetUpALongCascade(run);
    Drop(run);
    int frames = 0;
    if (quitAfter >= 0) {
        run.Step(quitAfter);
        EXPECT_TRUE(run.board().IsMoveInProgress());
    } else {
        while (run.board().IsMoveInProgress() && frames < 5000) {
            run.Step();
            ++frames;
        }
        run.Step(120);
    }
    run.engine().Quit();
    EXPECT_FALSE(run.prefs().IsDirty()) << "everything the game holds has reached the disk";
    return frames;
}

TEST(LongCascade, AQuitAtAnyFrameOfItStoresTheMomentItEndsOn) {
    Device waited;
    const int length = PlayTheLongCascade(waited, -1);
    ASSERT_GT(length, engine::Engine::kMaxFramesBeforeQuit + 60) << "longer than a quit waits";
    const Moment settled = Resumed(waited);
    ASSERT_GT(settled.coins, 100) << "the combos pay coins";
    // Every eleventh frame of the move, and its last.
    std::vector<int> quits;
    for (int frame = 1; frame < length; frame += 11) quits.push_back(frame);
    quits.push_back(length - 1);
    for (int quitAfter : quits) {
        SCOPED_TRACE(testing::Message() << "quit " << quitAfter << " of " << length << " frames into the move");
        Device device;
        PlayTheLongCascade(device, quitAfter);
        EXPECT_EQ(Resumed(device), settled);
    }
}

}  // namespace
