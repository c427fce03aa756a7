// What the player is told on screen about their saved data, through the real scene: a save that
// fails and works again, a file set aside at start, a saved game that could not be read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "engine/Camera.h"
#include "engine/DrawList.h"
#include "engine/RectTransform.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/services/SaveNotice.h"
#include "game/services/SocialManager.h"
#include "support/GameFixture.h"

namespace {

using tazzle::SaveNotice;
using testing_support::Device;
using testing_support::GameRun;

constexpr int kShowFrames = static_cast<int>(SaveNotice::kShowSeconds * 60.0);

std::string Notice(GameRun& run) { return run.engine().Find("Notices")->GetComponent<SaveNotice>()->Shown(); }

int Coins(GameRun& run) { return run.engine().Find("Canvas")->GetComponent<tazzle::CoinManager>()->Coin(); }

// Frames until the message on screen goes away, at most `limit`.
int FramesUntilHidden(GameRun& run, int limit = 2 * kShowFrames) {
    int frames = 0;
    while (!Notice(run).empty() && frames < limit) {
        run.Step();
        ++frames;
    }
    return frames;
}

// A piece dropped on the board, in the first column where it fits: the board, the piece and the
// score change, so the game has something to save.
void DropAPiece(GameRun& run) {
    ASSERT_TRUE(run.StepUntilSettled());
    const std::string board = run.board().HexGridText();
    for (const float x : {1.925f, 0.3f, 3.5f, 1.0f, 2.6f}) {
        run.DragFingerTo({x, 0.3f});
        run.ReleaseAt({x, 0.3f});
        ASSERT_TRUE(run.StepUntilSettled());
        if (run.board().HexGridText() != board) return;
    }
    FAIL() << "the piece fitted nowhere";
}

// The older backup a damaged or unreadable primary gives way to.
const char* kBackupWith120Coins = R"({"ints": {"coin": 120, "best_score": 340}, "strings": {}})";

// Saving fails (a full disk), works again, fails again: told once at the start of each run of
// failures, for a few seconds, and the game plays on under it.
TEST(SaveNotice, AFailingSaveIsToldOnceUntilASaveWorksAndFailsAgain) {
    Device device;
    GameRun run(device);
    EXPECT_EQ(Notice(run), "") << "nothing to tell on a healthy start";

    device.storage.failCommits = true;
    ASSERT_TRUE(run.Click("PlayButton"));
    ASSERT_TRUE(run.StepUntil([&] { return !Notice(run).empty(); }, 30));
    EXPECT_EQ(Notice(run), SaveNotice::kSaveFailedText);
    EXPECT_GT(device.storage.failedCommits, 0);
    EXPECT_NEAR(FramesUntilHidden(run), kShowFrames, 3);

    // Still failing: every change is tried again, quietly.
    const int failedBefore = device.storage.failedCommits;
    DropAPiece(run);
    DropAPiece(run);
    run.Step(kShowFrames);
    EXPECT_GT(device.storage.failedCommits, failedBefore);
    EXPECT_EQ(Notice(run), "") << "told once per run of failures";

    // Space again: the retry lands without a word; the next failure is a new run.
    device.storage.failCommits = false;
    const int commitsBefore = device.storage.commits;
    ASSERT_TRUE(run.StepUntil([&] { return device.storage.commits > commitsBefore; }, 60));
    EXPECT_FALSE(run.prefs().SaveFailing());
    EXPECT_EQ(Notice(run), "");
    device.storage.failCommits = true;
    DropAPiece(run);
    ASSERT_TRUE(run.StepUntil([&] { return !Notice(run).empty(); }, 60));
    EXPECT_EQ(Notice(run), SaveNotice::kSaveFailedText);
}

// A damaged file at start: told on the first frame, and only once, however many scenes follow.
TEST(SaveNotice, ADamagedSaveIsToldOnceAtStartAndNotAgainAfterAReload) {
    Device device;
    device.storage.primary = R"({"ints": {"coin": 7)";
    device.storage.backup = kBackupWith120Coins;
    {
        GameRun run(device);
        EXPECT_EQ(Notice(run), SaveNotice::kSetAsideText);
        EXPECT_EQ(Coins(run), 120) << "the backup was loaded";
        EXPECT_NEAR(FramesUntilHidden(run), kShowFrames, 3);

        ASSERT_TRUE(run.Click("PlayButton"));
        const int loads = run.engine().SceneLoadCount();
        run.game().Retry(false);
        ASSERT_TRUE(run.StepUntil([&] { return run.engine().SceneLoadCount() > loads; }, 60));
        run.Step(kShowFrames);
        EXPECT_EQ(Notice(run), "") << "a reloaded scene does not tell it again";
    }
    GameRun again(device);  // the recovered data was written back clean
    again.Step(10);
    EXPECT_EQ(Notice(again), "");
    EXPECT_EQ(Coins(again), 120);
}

// A damaged file that the storage has no room to keep aside (a browser's storage nearly full of
// it): the player is told it could not be kept, never that it was, since the next save replaces it.
TEST(SaveNotice, ADamagedSaveThatCannotBeKeptIsNeverCalledSetAside) {
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "room to keep it" : "no room to keep it");
        Device device;
        device.storage.primary = R"({"ints": {"coin": 7)";
        device.storage.backup = kBackupWith120Coins;
        device.storage.noRoomToSetAside = !room;
        GameRun run(device);
        EXPECT_EQ(Notice(run), room ? SaveNotice::kSetAsideText : SaveNotice::kNotKeptText);
        EXPECT_EQ(Coins(run), 120) << "the backup was loaded";
        run.Step(kShowFrames + 2);
        EXPECT_EQ(Notice(run), "") << "told once";
        ASSERT_TRUE(run.Click("PlayButton"));
        run.Background();
        EXPECT_NE(device.storage.primary.value_or(""), R"({"ints": {"coin": 7)") << "saved over, as told";
    }
}

// A saved game the player may not read: told at start, played on the backup, and nothing at all
// is written, so no failed save is ever reported either.
TEST(SaveNotice, AnUnreadableSaveIsToldAndTheGameIsNeverSaved) {
    Device device;
    const std::string unreadable = R"({"ints": {"coin": 900}, "strings": {}})";
    device.storage.primary = unreadable;
    device.storage.primaryDenied = true;
    device.storage.backup = kBackupWith120Coins;
    GameRun run(device);
    EXPECT_EQ(Notice(run), SaveNotice::kSavingDisabledText);
    EXPECT_TRUE(run.prefs().SavingDisabled());
    EXPECT_EQ(Coins(run), 120);

    ASSERT_TRUE(run.Click("PlayButton"));
    DropAPiece(run);
    run.Background();
    run.Foreground(1.0);
    DropAPiece(run);
    run.Step(2 * kShowFrames);
    EXPECT_EQ(Notice(run), "");
    EXPECT_TRUE(run.prefs().IsDirty());
    EXPECT_EQ(device.storage.commits + device.storage.failedCommits, 0) << "not even tried";
    EXPECT_EQ(*device.storage.primary, unreadable);
}

// Two problems at once are told one after the other; the message draws over everything on the
// canvas and takes no presses from the buttons under it.
TEST(SaveNotice, MessagesQueueDrawOnTopClearOfTheControls) {
    Device device;
    device.storage.primary = "not json";
    device.storage.backup = kBackupWith120Coins;
    device.storage.failCommits = true;
    GameRun run(device);
    EXPECT_EQ(Notice(run), SaveNotice::kSetAsideText);
    EXPECT_GT(device.storage.failedCommits, 0) << "the recovered data could not be written back";

    ASSERT_TRUE(run.Click("PlayButton"));
    ASSERT_TRUE(run.Click("PauseButton"));
    run.Step(40);  // the pause card pops in
    ASSERT_EQ(Notice(run), SaveNotice::kSetAsideText) << "shown for real seconds, paused or not";

    const engine::DrawList& frame = run.engine().lastDrawList();
    ASSERT_GE(frame.commands.size(), 2u);
    const auto* text = std::get_if<engine::DrawText>(&frame.commands.back());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, SaveNotice::kSetAsideText);
    EXPECT_NE(std::get_if<engine::DrawSprite>(&frame.commands[frame.commands.size() - 2]), nullptr) << "its pill";

    // The message lies clear of the pause card's buttons, which still take presses.
    const engine::Rect notice = run.engine().Find("SaveNotice")->GetComponent<engine::RectTransform>()->drawnRect;
    for (const char* control : {"HomeButton", "ResumeButton", "ReplayButton", "CloseButton"}) {
        const engine::Rect r = run.engine().Find(control)->GetComponent<engine::RectTransform>()->drawnRect;
        EXPECT_FALSE(notice.Overlaps(r)) << control;
    }
    ASSERT_TRUE(run.Click("HomeButton"));
    ASSERT_TRUE(run.Click("LeaveYesButton"));
    EXPECT_TRUE(run.StepUntil([&] { return run.Shown("PlayButton"); }, 120)) << "the press reached the button";

    FramesUntilHidden(run);
    run.Step();
    EXPECT_EQ(Notice(run), SaveNotice::kSaveFailedText) << "the second problem, once the first was read";
}

// A press answered while the saved data's problem is up: the problem stays until it has been
// read, then the answer follows; it is never lost, nor does it cut the problem short.
TEST(SaveNotice, AnAnswerToAPressWaitsBehindAProblemWithTheSavedData) {
    Device device;
    device.storage.primary = "not json";
    device.storage.backup = kBackupWith120Coins;
    GameRun run(device);
    ASSERT_EQ(Notice(run), SaveNotice::kSetAsideText);
    run.Step(30);
    ASSERT_TRUE(run.Click("LeaderboardButton"));
    int frames = 0;
    while (Notice(run) == SaveNotice::kSetAsideText && frames < 2 * kShowFrames) {
        run.Step();
        ++frames;
    }
    EXPECT_NEAR(frames, kShowFrames - 32, 3) << "the problem's own time";
    EXPECT_EQ(Notice(run), tazzle::SocialManager::kNoLeaderboardText) << "right after it";
    EXPECT_NEAR(FramesUntilHidden(run), kShowFrames, 3) << "and for its own time";
}

// A message on every screen, at the three phone sizes: the pill covers none of the controls and
// numbers in front of the player (over the game-over card it hid "Best Score" and RETRY), nor a
// numbered tile on the board.
TEST(SaveNotice, AMessageCoversNoControlAndNoNumberOnAnyScreen) {
    struct View {
        const char* what;
        std::function<void(GameRun&)> open;
        std::vector<const char*> keepClear;
    } views[] = {
        {"home", [](GameRun&) {},
         {"Coins", "SettingsButton", "BestScore", "PlayButton", "CoinVideoButton", "RateButton", "LeaderboardButton",
          "ShareButton", "HomeSkinButton"}},
        {"play, with tiles low on the board",
         [](GameRun& run) {
             ASSERT_TRUE(run.Click("PlayButton"));
             for (int x = 0; x < 7; ++x) run.Place(x, x % 2 == 0 ? 13 : 14, 2 + x % 3);
         },
         {"ScoreText", "Coins", "PauseButton", "SkinButton", "HammerButton", "UndoButton", "TrashButton"}},
        {"pause",
         [](GameRun& run) {
             ASSERT_TRUE(run.Click("PlayButton"));
             ASSERT_TRUE(run.Click("PauseButton"));
         },
         {"ResumeButton", "HomeButton", "ReplayButton", "PauseSettingsButton", "CloseButton", "Title"}},
        {"game over, the revive offer",
         [](GameRun& run) {
             ASSERT_TRUE(run.Click("PlayButton"));
             run.score().Score(4321);
             run.game().GameOver();
             ASSERT_TRUE(run.WaitForGameOverCard());
         },
         {"Score", "BestScore", "ReviveButton", "ReviveText", "Digit4", "TapText"}},
        {"game over, settled",
         [](GameRun& run) {
             ASSERT_TRUE(run.Click("PlayButton"));
             run.score().Score(4321);
             run.game().GameOver();
             ASSERT_TRUE(run.WaitForGameOverCard());
             ASSERT_TRUE(run.Click("TapToContinueButton"));
         },
         {"Score", "BestScore", "RetryButton", "GameOverHomeButton", "LeaderboardButton", "ShareButton",
          "RateButton"}},
    };
    const std::pair<int, int> sizes[] = {{540, 960}, {1080, 1920}, {1125, 2436}};
    for (auto [w, h] : sizes) {
        for (const View& view : views) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + ", " + view.what);
            Device device;
            GameRun run(device, 1, true, w, h);
            view.open(run);
            run.Step(30);
            run.engine().Find("Notices")->GetComponent<SaveNotice>()->Post(SaveNotice::kSetAsideText);
            run.Step(3);
            ASSERT_EQ(Notice(run), SaveNotice::kSetAsideText);
            run.engine().LayOutUiNow();
            const engine::Rect pill = run.engine().Find("SaveNotice")->GetComponent<engine::RectTransform>()->drawnRect;
            for (const char* name : view.keepClear) {
                engine::GameObject* o = run.engine().Find(name);
                ASSERT_NE(o, nullptr) << name;
                EXPECT_FALSE(pill.Overlaps(o->GetComponent<engine::RectTransform>()->drawnRect)) << name;
            }
            if (std::string(view.what).rfind("play", 0) == 0) {
                engine::Camera* camera = run.engine().mainCamera();
                const float unitsPerPixel =
                    run.engine().Find("Notices")->GetComponent<engine::RectTransform>()->drawnRect.height /
                    static_cast<float>(h);
                for (int x = 0; x < 7; ++x) {
                    const tazzle::Hex* tile = run.board().GetHex(x, x % 2 == 0 ? 13 : 14);
                    ASSERT_NE(tile, nullptr);
                    const engine::Vector3 s = camera->WorldToScreenPoint(tile->transform()->position());
                    EXPECT_FALSE(pill.Contains({s.x * unitsPerPixel, s.y * unitsPerPixel})) << "the tile at column " << x;
                }
            }
        }
    }
}

}  // namespace
