// Starting, resuming, retrying and leaving a game, through the real scene.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/services/SaveNotice.h"
#include "game/pieces/Hex.h"
#include "game/scoring/ScoreManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::GameManager;
using States = tazzle::GameManager::States;

using testing_support::Stored;
using testing_support::StoredGameInProgress;

// In the boards used here, column 0 has a cell at y 15 and another at 13, but none at 14; its
// tiles hang from 15 downwards.
std::string BoardWithOneTile(int x, int y, int number) { return testing_support::BoardText({{x, y, number}}); }

// The stored states 1 and 2 must lead to the same place: even a game stored as running comes back
// paused, and waits for the player to press ResumeButton.
TEST(ColdStart, AStoredRunningOrPausedGameIsResumedIntoPauseWithWelcomeBack) {
    for (int state : {1, 2}) {
        Device device;
        StoredGameInProgress(device, BoardWithOneTile(0, 15, 3), "1,2,2", [&](engine::PrefsStore& p) {
            p.SetInt("GameState", state);
            p.SetInt("LastScore", 250);
        });
        GameRun run(device);
        EXPECT_EQ(run.game().GameState(), States::Pause) << "stored state " << state;
        EXPECT_TRUE(run.Shown("WelcomeBack"));
        EXPECT_TRUE(run.Shown("HudPanel"));
        EXPECT_FALSE(run.Shown("HomePanel"));
        EXPECT_EQ(run.score().Score(), 250);
        ASSERT_NE(run.board().GetHex(0, 15), nullptr);
        EXPECT_EQ(run.board().GetHex(0, 15)->HexNumber(), 3);
        EXPECT_EQ(run.board().HexGroupText(), "1,2,2");
        EXPECT_EQ(run.board().nextCoinScore, 350) << "the next coin comes 100 points after the resumed score";

        // Continue goes on with the same game.
        ASSERT_TRUE(run.Click("ResumeButton"));
        // The state changes with the click itself, before any further step, while the popup needs
        // some frames to go. That is why the panel is checked only after six steps.
        EXPECT_EQ(run.game().GameState(), States::Play) << "playing while the popup plays out";
        run.Step(6);
        EXPECT_FALSE(run.Shown("WelcomeBack"));
    }
}

TEST(ColdStart, NoGameOrAFinishedGameStaysHomeAndClearsTheReviveFlag) {
    // Here -1 stands for a device that never stored a GameState: the write below is skipped for
    // it, while 0 and 3 are really stored.
    for (int state : {-1, 0, 3}) {
        Device device;
        Stored(device, [&](engine::PrefsStore& p) {
            if (state >= 0) p.SetInt("GameState", state);
            p.SetInt("ReviveRequested", 1);
        });
        GameRun run(device);
        EXPECT_EQ(run.game().GameState(), States::Start) << "stored state " << state;
        EXPECT_TRUE(run.Shown("HomePanel"));
        // The default of -1 tells a missing key from a stored 0, so these two checks pass only if
        // the start has left both zeros in the prefs.
        EXPECT_EQ(run.prefs().GetInt("ReviveRequested", -1), 0);
        EXPECT_EQ(run.prefs().GetInt("GameState", -1), 0);
    }
}

TEST(ColdStart, ASavedGameTheRulesCannotProduceIsNotRestored) {
    // The one sound board. The piece cases reuse it so that the piece alone can be the reason for
    // refusal, and the short row is this same text with its last two characters cut off.
    const std::string good = BoardWithOneTile(0, 15, 3);
    struct Case {
        const char* why;
        std::string board;
        std::string piece;
    } cases[] = {
        {"no board at all", "", "1,2,2"},
        {"garbage", "hello;world", "1,2,2"},
        {"a tile in a cell that does not exist", BoardWithOneTile(0, 14, 3), "1,2,2"},
        {"a column with a hole", BoardWithOneTile(0, 13, 3), "1,2,2"},
        {"a negative number", BoardWithOneTile(0, 15, -4), "1,2,2"},
        {"a row too short", good.substr(0, good.size() - 2), "1,2,2"},
        {"a piece of two", good, "1,2"},
        {"a piece of six", good, "1,2,3,1,2,3"},
        {"a piece tile of 0", good, "1,0,2"},
        {"letters in the piece", good, "1,x,2"},
    };
    for (const Case& c : cases) {
        Device device;
        StoredGameInProgress(device, c.board, c.piece);
        GameRun run(device);
        EXPECT_EQ(run.game().GameState(), States::Start) << c.why;
        EXPECT_TRUE(run.Shown("HomePanel")) << c.why;
        EXPECT_FALSE(run.Shown("WelcomeBack")) << c.why;
        // Board and piece stand or fall together: in the cases with a bad piece the stored tile at
        // (0,15) is fine by itself, yet it must not be left on the board behind the home screen.
        EXPECT_TRUE(run.board().IsHexGridEmpty()) << c.why;
        run.Step(10);  // and nothing breaks afterwards
    }
}

// One damaged digit leaves a tile floating: the game cannot go on from that board. The player is
// told, the texts are kept aside as they were, and a new game played after it writes its own
// board without touching them.
TEST(ColdStart, AnUnreadableSavedGameIsToldAndKeptAsideThroughTheNextGame) {
    const std::string floating = BoardWithOneTile(0, 13, 3);
    Device device;
    StoredGameInProgress(device, floating, "1,2,2");
    GameRun run(device);
    ASSERT_TRUE(run.Shown("HomePanel"));
    EXPECT_EQ(run.engine().Find("Notices")->GetComponent<tazzle::SaveNotice>()->Shown(),
              GameManager::kUnreadableGameText);
    EXPECT_EQ(run.prefs().GetString("SetAsideHexGridString"), floating);
    EXPECT_EQ(run.prefs().GetString("SetAsideHexGroupString"), "1,2,2");
    ASSERT_TRUE(run.Click("PlayButton"));
    run.DragFingerTo({1.925f, 0.2f});
    run.ReleaseAt({1.925f, 0.2f});
    ASSERT_TRUE(run.StepUntilSettled());
    EXPECT_NE(run.prefs().GetString("HexGridString"), floating) << "the new game's own board";
    EXPECT_EQ(run.prefs().GetString("SetAsideHexGridString"), floating) << "still kept";
}

TEST(Reload, RetryStartsANewGameAtOnceAndIsConsumed) {
    for (bool abandoned : {false, true}) {
        Device device;
        GameRun run(device);
        ASSERT_TRUE(run.Click("PlayButton"));
        run.score().Score(120);
        // Raised beforehand so that the check after the reload can show a retry drops a pending
        // revive.
        run.game().IsReviveRequested(true);
        int loads = run.engine().SceneLoadCount();
        run.game().Retry(abandoned);
        // The scene is loaded again during this step, as the load count shows; the new game is
        // examined only after one more step.
        run.Step();
        ASSERT_EQ(run.engine().SceneLoadCount(), loads + 1);
        run.Step();
        EXPECT_EQ(run.game().GameState(), States::Play);
        EXPECT_EQ(run.game().missionStartedType, abandoned ? "restarted" : "new");
        EXPECT_EQ(run.score().Score(), 0);
        // The request must not outlive the reload it was made for, so the stored flag is back at 0
        // once the new game runs.
        EXPECT_EQ(run.prefs().GetInt("Retry", -1), 0);
        EXPECT_FALSE(run.game().IsReviveRequested());
        EXPECT_TRUE(run.Shown("HudPanel"));
        EXPECT_TRUE(run.board().nextHexGroup) << "a fresh piece waits";
    }
}

TEST(Reload, GoingHomeFromAGameLandsOnTheHomeScreenWithNothingToResume) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("PlayButton"));
    run.game().CallBackToMainMenuLocation();
    run.Step(2);
    EXPECT_EQ(run.game().GameState(), States::Start);
    EXPECT_TRUE(run.Shown("HomePanel"));
    // A stored 0 is what keeps the next cold start on the home screen, where 1 or 2 would bring
    // the game back paused.
    EXPECT_EQ(run.prefs().GetInt("GameState", -1), 0);
}

TEST(Background, TheWelcomeBackComesAfterFiveMinutesAwayWhilePlayingOnly) {
    struct Case {
        double away;
        bool paused;
        // The limit is inclusive: 299 seconds bring no popup, 300 do. The last case is away just
        // as long, but the game was already paused, so it stays paused without the popup.
        bool welcome;
    } cases[] = {{299.0, false, false}, {300.0, false, true}, {3600.0, false, true}, {300.0, true, false}};
    for (const Case& c : cases) {
        Device device;
        GameRun run(device);
        ASSERT_TRUE(run.Click("PlayButton"));
        if (c.paused) run.game().Pause(false);
        run.Background();
        // Going away saves the game, whatever happens on the way back.
        EXPECT_EQ(run.prefs().GetString("HexGroupString"), run.board().HexGroupText());
        EXPECT_FALSE(run.prefs().GetString("HexGridString").empty());
        // For the 300 second case this passes 300 - 1/60, and the frame of 1/60 brings the total
        // to exactly 300.
        run.Foreground(c.away - 1.0 / 60.0);  // the background frame itself counts as time away
        EXPECT_EQ(run.Shown("WelcomeBack"), c.welcome) << c.away << " s away";
        EXPECT_EQ(run.game().GameState(), c.welcome || c.paused ? States::Pause : States::Play) << c.away;
    }
}

TEST(Quit, AGameInProgressIsStoredAndOfferedBackAtTheNextStart) {
    Device device;
    std::string piece;
    {
        GameRun run(device);
        ASSERT_TRUE(run.Click("PlayButton"));
        run.Place(2, 15, 5);
        run.score().Score(40);
        run.Step(20);
        // Taken as the last thing before the run ends, so it is the piece that was waiting when
        // the quit notice came.
        piece = run.board().HexGroupText();
    }  // the run ends with a quit notice
    // Built only after the first run's scope has closed, because both use the same device and this
    // one must find what the quit stored.
    GameRun again(device);
    EXPECT_EQ(again.game().GameState(), States::Pause);
    EXPECT_TRUE(again.Shown("WelcomeBack"));
    EXPECT_EQ(again.score().Score(), 40);
    ASSERT_NE(again.board().GetHex(2, 15), nullptr);
    EXPECT_EQ(again.board().GetHex(2, 15)->HexNumber(), 5);
    EXPECT_EQ(again.board().HexGroupText(), piece);
}

TEST(DeveloperShortcut, TheKeyAEndsTheGameOnlyInDevelopmentRuns) {
    for (bool dev : {false, true}) {
        Device device;
        GameRun run(device);
        GameManager::DeveloperShortcuts = dev;
        ASSERT_TRUE(run.Click("PlayButton"));
        run.score().Score(40);  // worth a revive offer, so the screen waits on it
        run.backend().Key(engine::KeyCode::A);
        run.Step();
        EXPECT_EQ(run.Shown("GameOverPanel"), dev);
        EXPECT_EQ(run.game().GameState(), States::Play) << "the first phase does not change the state";
        // The switch is static and outlives the run, so it is put back for the tests that follow.
        GameManager::DeveloperShortcuts = false;
    }
}

}  // namespace

namespace {

// One seed and the same play give the same pieces, number for number.
TEST(Determinism, TheSameSeedDealsTheSamePieces) {
    // Each call builds its own device and run, so nothing but the seed can differ between two
    // deals.
    auto deal = [](std::uint64_t seed) {
        Device device;
        GameRun run(device, seed);
        // An ASSERT cannot be used here: it returns without a value, and this lambda returns a
        // string.
        EXPECT_TRUE(run.Click("PlayButton"));
        std::string dealt;
        for (int i = 0; i < 25; ++i) {
            // The waiting piece is removed first, so that the text read after the two steps is
            // that of the newly dealt one.
            if (engine::GameObject* piece = run.board().nextHexGroup.get()) run.engine().Destroy(piece);
            run.board().Spawn(nullptr);
            run.Step(2);
            dealt += run.board().HexGroupText() + ";";
        }
        return dealt;
    };
    EXPECT_EQ(deal(21), deal(21));
    // Without this, a dealer that ignored its seed would pass as well.
    EXPECT_NE(deal(21), deal(22));
}

}  // namespace

namespace {

// Going away in the middle of a move, and then killed there: what storage holds is where the
// move ends, whole (its board, its next piece, its score and its coins), just as if the move had
// played out; never the landed tiles as the waiting piece nor a part of what the move paid.
TEST(Saving, KilledInTheBackgroundMidMoveComesBackToWhereTheMoveEnds) {
    struct Stored {
        std::string board;
        std::string piece;
        int score = 0;
        int coins = 0;
    };
    // Dealt from 1, 2 and 3, the drop beside the two 1s is a long move; -1 plays it out.
    auto play = [](int framesAfterRelease, bool& midMove) {
        Device device;
        Device killed;
        {
            GameRun run(testing_support::BeforeTheTutorialsEnd(device), 8);
            EXPECT_TRUE(run.Click("PlayButton"));
            // Two 1s under the drop: whatever the piece holds, something can happen.
            run.Place(3, 14, 1);
            run.Place(3, 12, 1);
            run.score().Score(98);  // the move crosses 100: a coin is paid during it
            if (engine::GameObject* piece = run.board().nextHexGroup.get()) run.engine().Destroy(piece);
            run.board().Spawn(nullptr);  // deal again, so the board at rest includes them
            run.Step(3);
            run.DragFingerTo({1.925f, 0.2f});
            run.ReleaseAt({1.925f, 0.2f});
            EXPECT_TRUE(run.board().Spawnable());
            if (framesAfterRelease < 0) {
                EXPECT_TRUE(run.StepUntilSettled());
                run.Step(60);
            } else {
                run.Step(framesAfterRelease);
                midMove = run.board().IsMoveInProgress();
                run.Background();
                run.Step(30);  // the app is in the background all the while
            }
            killed.storage = device.storage;
        }
        GameRun again(killed, 9);
        EXPECT_EQ(again.game().GameState(), States::Pause);
        return Stored{again.board().HexGridText(), again.board().HexGroupText(), again.score().Score(),
                      again.prefs().GetInt("coin", -1)};
    };
    bool unused = false;
    const Stored settled = play(-1, unused);
    int tested = 0;
    for (int framesAfterRelease : {1, 12, 20, 40}) {
        SCOPED_TRACE(framesAfterRelease);
        bool midMove = false;
        const Stored found = play(framesAfterRelease, midMove);
        if (!midMove) continue;  // the move ended already: nothing to test
        ++tested;
        EXPECT_EQ(found.board, settled.board);
        EXPECT_EQ(found.piece, settled.piece);
        EXPECT_EQ(found.score, settled.score);
        EXPECT_EQ(found.coins, settled.coins) << "the coins of that moment";
    }
    EXPECT_GT(tested, 0) << "no background fell in the middle of the move";
}

TEST(Saving, EveryNewPieceOnABoardAtRestIsWrittenDown) {
    Device device;
    GameRun run(device, 4);
    ASSERT_TRUE(run.Click("PlayButton"));
    // The first piece is written too, while the board is still empty, without any drop or trip to
    // the background.
    run.Step(2);
    EXPECT_EQ(run.prefs().GetString("HexGroupString"), run.board().HexGroupText());
    EXPECT_EQ(run.prefs().GetString("HexGridString"), run.board().HexGridText());
    run.DragFingerTo({1.925f, 0.2f});
    run.ReleaseAt({1.925f, 0.2f});
    ASSERT_TRUE(run.StepUntilSettled());
    run.Step(2);
    EXPECT_EQ(run.prefs().GetString("HexGridString"), run.board().HexGridText());
    EXPECT_EQ(run.prefs().GetString("HexGroupString"), run.board().HexGroupText());
    // Equal texts alone would also be found if nothing had landed; a digit from 1 to 9 shows that
    // the saved board holds a tile.
    EXPECT_NE(run.board().HexGridText().find_first_of("123456789"), std::string::npos) << "the drop is on the board";
}

}  // namespace
