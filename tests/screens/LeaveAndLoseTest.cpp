// Leaving a game and losing one, as a player's quick fingers meet them: the pause popup's home and
// replay ask first, the settled game-over screen has a way home, and the revive offer is not
// thrown away by a tap meant for the next piece.
#include <gtest/gtest.h>

#include <string>

#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/UiText.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/GameOverManager.h"
#include "game/screens/LeaveGamePanel.h"
#include "game/screens/PanelManager.h"
#include "support/GameFixture.h"

namespace {

using tazzle::GameOverManager;
using tazzle::LeaveGamePanel;
using testing_support::Device;
using testing_support::GameRun;
using States = tazzle::GameManager::States;

void Escape(GameRun& run) { run.PressKey(engine::KeyCode::Escape); }

// A game with a tile on the board and 1234 points, paused with its popup all there.
void PausedWith1234(GameRun& run) {
    ASSERT_TRUE(run.Click("PlayButton"));
    run.Place(0, 15, 4);
    run.score().Score(1234);
    run.Step(5);
    ASSERT_TRUE(run.Click("PauseButton"));
    run.Step(20);
}

std::string Question(GameRun& run) {
    engine::GameObject* q = run.engine().Find("Question");
    return q != nullptr ? q->GetComponent<engine::ui::Text>()->text : "";
}

float Alpha(GameRun& run, const char* panel) {
    return run.engine().Find(panel)->GetComponent<engine::ui::CanvasGroup>()->alpha;
}

TEST(LeavingAGame, HomeAndReplayAskFirstAndNoOrTheBackKeyKeepTheGame) {
    struct Case {
        const char* button;
        const char* answer;  // a button, or "escape"
    } cases[] = {{"HomeButton", "LeaveNoButton"},
                 {"ReplayButton", "LeaveNoButton"},
                 {"HomeButton", "escape"},
                 {"ReplayButton", "escape"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " then " + c.answer);
        Device device;
        GameRun run(device);
        PausedWith1234(run);
        ASSERT_TRUE(run.Click(c.button));
        run.Step(20);
        ASSERT_TRUE(run.Shown("LeaveGamePanel"));
        EXPECT_EQ(Question(run), LeaveGamePanel::kQuestion);
        EXPECT_EQ(run.game().GameState(), States::Pause);
        EXPECT_EQ(run.engine().SceneLoadCount(), 1) << "nothing left yet";
        if (std::string(c.answer) == "escape") {
            Escape(run);
        } else {
            ASSERT_TRUE(run.Click(c.answer));
        }
        run.Step(10);
        EXPECT_FALSE(run.Shown("LeaveGamePanel"));
        EXPECT_TRUE(run.Shown("PausePanel")) << "back where the question came from";
        EXPECT_EQ(Alpha(run, "PausePanel"), 1.0f);
        EXPECT_EQ(run.game().GameState(), States::Pause) << "the same key does not also resume";
        EXPECT_EQ(run.engine().SceneLoadCount(), 1);
        Escape(run);
        run.Step(10);
        EXPECT_EQ(run.game().GameState(), States::Play);
        EXPECT_EQ(run.score().Score(), 1234) << "the game goes on as it was";
        EXPECT_NE(run.board().GetHex(0, 15), nullptr);
    }
}

TEST(LeavingAGame, YesLeavesOnceAsTheButtonDidBefore) {
    for (const char* button : {"HomeButton", "ReplayButton"}) {
        SCOPED_TRACE(button);
        Device device;
        GameRun run(device);
        PausedWith1234(run);
        ASSERT_TRUE(run.Click(button));
        run.Step(20);
        ASSERT_TRUE(run.Click("LeaveYesButton"));
        run.Step(5);
        EXPECT_EQ(run.engine().SceneLoadCount(), 2);
        EXPECT_EQ(run.prefs().GetInt("best_score", 0), 1234) << "the left game's score counts";
        if (std::string(button) == "HomeButton") {
            EXPECT_TRUE(run.Shown("HomePanel"));
        } else {
            EXPECT_EQ(run.game().GameState(), States::Play) << "a new game";
            EXPECT_EQ(run.score().Score(), 0);
        }
    }
}

// The question open when the player quits, again and again: the game is kept, never left.
TEST(LeavingAGame, AQuitWhileAskedKeepsTheGame) {
    Device device;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        GameRun run(device);
        if (round == 0) {
            PausedWith1234(run);
        } else {
            ASSERT_TRUE(run.Shown("WelcomeBack")) << "the game was kept";
            ASSERT_TRUE(run.Click("ResumeButton"));
            run.Step(10);
            EXPECT_EQ(run.score().Score(), 1234);
            ASSERT_TRUE(run.Click("PauseButton"));
            run.Step(20);
        }
        ASSERT_TRUE(run.Click(round % 2 == 0 ? "HomeButton" : "ReplayButton"));
        run.Background();
    }
}

// A game lost, as the next deal finds no room: the board in sight, then the card.
void Lose(GameRun& run, int score) {
    ASSERT_TRUE(run.Click("PlayButton"));
    run.FillBoardExcept({{3, 8}});
    run.score().Score(score);
    run.board().Spawn(nullptr);
    run.Step();
    ASSERT_TRUE(run.Shown("GameOverPanel"));
}

TEST(SettledGameOver, TheBackKeyAndTheHomeButtonGoHome) {
    for (bool key : {true, false}) {
        SCOPED_TRACE(key ? "the back key" : "the home button");
        Device device;
        GameRun run(device);
        Lose(run, 0);  // no offer: straight to the settled screen
        ASSERT_TRUE(run.WaitForGameOverCard());
        ASSERT_TRUE(run.Shown("RetryButton"));
        ASSERT_TRUE(run.Shown("GameOverHomeButton"));
        if (key) {
            Escape(run);
        } else {
            ASSERT_TRUE(run.Click("GameOverHomeButton"));
        }
        run.Step(5);
        EXPECT_EQ(run.engine().SceneLoadCount(), 2);
        EXPECT_TRUE(run.Shown("HomePanel"));
        EXPECT_FALSE(run.Shown("WelcomeBack")) << "the lost game is not offered again";
    }
}

// The back key leaves the countdown alone, and a warning over the settled screen takes the key
// for itself; the next one goes home.
TEST(SettledGameOver, TheBackKeyClosesAWarningOverItFirst) {
    Device device;
    GameRun run(device);
    Lose(run, 80);
    ASSERT_TRUE(run.WaitForGameOverCard());
    ASSERT_TRUE(run.Shown("ReviveButton"));
    Escape(run);
    run.Step(5);
    EXPECT_TRUE(run.Shown("ReviveButton")) << "the offer stands";
    ASSERT_TRUE(run.Click("TapToContinueButton"));
    run.platform().internet = false;
    ASSERT_TRUE(run.Click("LeaderboardButton"));
    ASSERT_TRUE(run.Shown("WarningPanel"));
    Escape(run);
    run.Step(10);
    EXPECT_FALSE(run.Shown("WarningPanel"));
    EXPECT_EQ(run.engine().SceneLoadCount(), 1) << "only the warning closed";
    Escape(run);
    run.Step(5);
    EXPECT_TRUE(run.Shown("HomePanel"));
}

GameOverManager& Screen(GameRun& run) { return *run.engine().Find("GameOverPanel")->GetComponent<GameOverManager>(); }

// Taps at each moment after the losing drop, as when reaching for the next piece: only a tap
// that begins once the card has been up for a while declines the revive.
TEST(ReviveOffer, TheFullBoardShowsFirstAndAnEarlyTapDoesNotDecline) {
    const int moment = static_cast<int>(GameOverManager::boardMomentSeconds * 60.0);
    struct Case {
        int tapAtFrame;  // after the loss
        bool declines;
    } cases[] = {{5, false}, {24, false}, {moment, false}, {moment + 30, false}, {moment + 15 + 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapAtFrame);
        Device device;
        GameRun run(device);
        Lose(run, 80);
        run.Step(c.tapAtFrame - 1);
        if (c.tapAtFrame < moment) {
            EXPECT_EQ(Alpha(run, "GameOverPanel"), 0.0f) << "the board is in full sight";
        }
        ASSERT_TRUE(run.Click("TapToContinueButton"));
        EXPECT_EQ(run.Shown("RetryButton"), c.declines);
        if (!c.declines) {
            ASSERT_TRUE(run.WaitForGameOverCard());
            EXPECT_TRUE(run.Shown("ReviveButton")) << "the offer is still there to take";
            EXPECT_EQ(run.game().GameState(), States::Play) << "not over yet";
        }
    }
}

TEST(ReviveOffer, AFingerAlreadyDownWhenTheCardComesIsNoAnswer) {
    Device device;
    GameRun run(device);
    Lose(run, 80);
    run.PressAt({1.9f, 0.0f});  // on the way to the next piece
    ASSERT_TRUE(run.WaitForGameOverCard());
    run.Step(30);
    run.ReleaseAt({1.9f, 0.0f});
    run.Step(2);
    EXPECT_TRUE(run.Shown("ReviveButton"));
    EXPECT_FALSE(run.Shown("RetryButton"));
    ASSERT_TRUE(run.Click("TapToContinueButton"));
    EXPECT_TRUE(run.Shown("RetryButton")) << "a fresh tap on the card declines";
    EXPECT_EQ(run.game().GameState(), States::GameOver);
}

// Quit in the moment before the card: the loss is stored, as it was before the moment existed.
TEST(ReviveOffer, AQuitBeforeTheCardKeepsTheLoss) {
    Device device;
    {
        GameRun run(device);
        Lose(run, 80);
        run.Step(10);
        EXPECT_EQ(Screen(run).TakesTaps(), false);
        run.Background();
    }
    GameRun again(device);
    EXPECT_FALSE(again.Shown("WelcomeBack")) << "a lost game is not resumed";
    EXPECT_EQ(again.prefs().GetInt("best_score", 0), 80) << "its score counted";
}

}  // namespace
