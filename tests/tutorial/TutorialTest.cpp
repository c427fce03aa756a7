// The tutorial on the real board: the drag stage with its given piece and hand, the tap stage
// whose piece only turns, the merge stage with its slow motion, the stored progress, and what a
// player can do around it (quit, be killed, pause, come back after a while).
#include <gtest/gtest.h>

#include <memory>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/UiButton.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/pieces/HexGroupControl.h"
#include "game/tutorial/TipController.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::HexGroup;
using tazzle::HexGroupControl;
using tazzle::TipController;

int Stored() { return engine::PlayerPrefs::GetInt(TipController::KeyTipStatus, 0); }

class Tutorial : public ::testing::Test {
protected:
    void Start(int stored = -1, std::uint64_t seed = 4) {
        device.newPlayer = true;
        if (stored >= 0) {
            testing_support::Stored(device, [stored](engine::PrefsStore& p) { p.SetInt("TipStatus", stored); });
        }
        run = std::make_unique<GameRun>(device, seed);
        ASSERT_TRUE(run->Click("PlayButton"));
        run->Step(5);
    }
    TipController* Tips() {
        engine::GameObject* layer = run->engine().Find("TipLayer");
        return layer != nullptr ? layer->GetComponent<TipController>() : nullptr;
    }
    HexGroup& Piece() { return *run->board().nextHexGroup->GetComponent<HexGroup>(); }
    // The pieces at the resting spot: one, or the player sees two.
    int PiecesWaiting() {
        int n = 0;
        for (engine::GameObject* o : run->engine().FindGameObjectsWithTag("HexGroup")) {
            if (!o->IsDestroying() && o->transform().position().y < -1.5f) ++n;
        }
        return n;
    }
    std::string Hint() { return Tips()->animator->CurrentStateName(); }
    float HintAlpha() { return Tips()->hintText->GetComponent<engine::ui::CanvasGroup>()->alpha; }
    void Drop() {
        run->DragFingerTo({1.925f, 0.2f});
        run->ReleaseAt({1.925f, 0.2f});
        ASSERT_TRUE(run->StepUntil([this] { return Tips() == nullptr || static_cast<bool>(Tips()->tip2HexGroup); }));
        run->Step(25);  // the tap hint comes 0.3 s after its piece
    }

    Device device;
    std::unique_ptr<GameRun> run;
};

TEST_F(Tutorial, TheDragStageGivesItsPieceAndPassesWithADrop) {
    Start();
    ASSERT_NE(Tips(), nullptr);
    EXPECT_EQ(run->board().nextHexGroup->name, "HexGroup3(Clone)") << "the three-tile piece";
    EXPECT_EQ(PiecesWaiting(), 1) << "the dealt piece made way for it";
    run->Step(10);
    EXPECT_EQ(Hint(), "TipThumbDrag");
    EXPECT_TRUE(Tips()->thumb->activeSelf());

    // A press and release where it rests is a turn, not a drop: the hint comes back, the
    // stage stays open with the same piece.
    engine::GameObject* given = run->board().nextHexGroup.get();
    run->TapAt(run->RestingSpot());
    run->Step(20);
    EXPECT_EQ(run->board().nextHexGroup.get(), given);
    EXPECT_EQ(Hint(), "TipThumbDrag");
    EXPECT_EQ(Stored(), 0);

    // Carried up, the hand goes; let go in the board, the stage is passed.
    run->DragFingerTo({1.925f, 0.2f});
    EXPECT_EQ(Hint(), "Stopped");
    run->ReleaseAt({1.925f, 0.2f});
    ASSERT_TRUE(run->StepUntil([this] { return static_cast<bool>(Tips()->tip2HexGroup); }));
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(run->board().nextHexGroup->name, "HexGroup4(Clone)");
    EXPECT_EQ(PiecesWaiting(), 1);
    EXPECT_FALSE(run->board().nextHexGroup->GetComponent<HexGroupControl>()->enabled()) << "it only turns";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "the slow-motion ramp is over";
    run->Step(25);
    EXPECT_EQ(Hint(), "TipThumb");
}

TEST_F(Tutorial, TheTapStagePassesWithATapOnThePieceOnlyAndHandsItOver) {
    Start();
    Drop();
    ASSERT_EQ(Hint(), "TipThumb");
    engine::Ref<HexGroup> piece = &Piece();
    engine::GameObject* hammer = run->engine().Find("HammerButton");
    EXPECT_FALSE(hammer->GetComponent<engine::ui::Button>()->interactable) << "the power-ups wait for this stage";

    // Pressed on the piece, let go a long way off: no turn.
    run->PressAt(run->RestingSpot());
    run->ReleaseAt({run->RestingSpot().x + 2.0f, run->RestingSpot().y});
    run->Step(5);
    EXPECT_TRUE(Tips()->tip2HexGroup);
    EXPECT_EQ(Stored(), 1);

    run->TapAt(run->RestingSpot());
    run->Step();  // the release reaches the game a frame after the press
    EXPECT_FALSE(Tips()->tip2HexGroup);
    EXPECT_EQ(Stored(), 2);
    EXPECT_EQ(piece->Action(), HexGroup::Actions::Rotate);
    EXPECT_TRUE(piece->GetComponent<HexGroupControl>()->enabled());
    run->Step(10);
    EXPECT_EQ(Hint(), "TipMerge") << "the hand has gone; the merge stage's line has come";
    EXPECT_TRUE(hammer->GetComponent<engine::ui::Button>()->interactable) << "at once, not at the next drop";
}

// The third merge slows the game to 0.6 until the fourth; the fifth ends the tutorial 0.2 s on.
TEST_F(Tutorial, TheMergeStageSlowsTheThirdMergeAndEndsAfterTheFifth) {
    Start(2);
    ASSERT_NE(Tips(), nullptr);
    EXPECT_EQ(Hint(), "TipMerge") << "no hand at this stage, only its line";
    EXPECT_EQ(PiecesWaiting(), 1);
    const struct {
        int merges;
        float scale;
    } steps[] = {{1, 1.0f}, {2, 1.0f}, {3, 0.6f}, {3, 0.6f}, {4, 1.0f}};
    for (auto [merges, scale] : steps) {
        run->board().mergeCount = merges;
        run->Step();
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), scale) << merges << " merges";
    }
    run->Step(40);
    EXPECT_EQ(Tips()->hintText->text, TipController::mergeHint) << "the slow motion comes explained";
    EXPECT_EQ(HintAlpha(), 1.0f);
    run->board().mergeCount = 5;
    run->Step(5);
    EXPECT_EQ(Stored(), 2) << "not before 0.2 s";
    run->Step(15);
    EXPECT_EQ(Stored(), 3);
    // The line fades out, to be seen going, before the layer goes.
    float last = HintAlpha();
    for (int frame = 0; frame < 20; ++frame) {
        run->Step();
        ASSERT_NE(Tips(), nullptr);
        EXPECT_LE(HintAlpha(), last);
        last = HintAlpha();
    }
    EXPECT_GT(last, 0.0f);
    EXPECT_LT(last, 1.0f);
    run->Step(static_cast<int>(TipController::endFadeSeconds * 60.0f));
    EXPECT_EQ(Tips(), nullptr) << "the hint layer is gone once its line has faded";
    // From the next deal on, 4 and 5 come without the board holding them.
    run->board().Spawn(nullptr);
    const std::vector<int>& pool = run->board().availableHexNumbers;
    EXPECT_NE(std::find(pool.begin(), pool.end(), 4), pool.end());
    EXPECT_NE(std::find(pool.begin(), pool.end(), 5), pool.end());
}

TEST_F(Tutorial, TheSlowMotionDoesNotOutliveTheGameLeftInIt) {
    Start(2);
    run->board().mergeCount = 3;
    run->Step();
    ASSERT_FLOAT_EQ(engine::Time::timeScale(), 0.6f);
    run->game().Retry(false);
    run->Step(30);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(Tutorial, AStoredStatusDecidesWhatRunsAndTheResetStartsItOver) {
    const struct {
        int stored;
        bool layer;
        const char* piece;
    } cases[] = {{0, true, "HexGroup3(Clone)"}, {1, true, "HexGroup3(Clone)"}, {2, true, nullptr}, {3, false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        run.reset();
        device = Device{};
        Start(c.stored);
        EXPECT_EQ(Tips() != nullptr, c.layer);
        if (c.piece != nullptr) {
            EXPECT_EQ(run->board().nextHexGroup->name, c.piece);
        }
        EXPECT_EQ(PiecesWaiting(), 1);
    }
    // A lower status is never stored over a higher one but by the reset.
    run->game().ResetTutorial();
    run->Step(30);
    EXPECT_EQ(Stored(), 0);
    ASSERT_TRUE(run->Click("PlayButton") || run->game().IsPlay());
    run->Step(10);
    ASSERT_NE(Tips(), nullptr);
    EXPECT_EQ(run->board().nextHexGroup->name, "HexGroup3(Clone)");
}

// A game left, or killed, in either hinted stage starts at the drag stage again, with one
// given piece and a way on.
TEST_F(Tutorial, QuitOrKilledInAStageComesBackToTheDragStageWithOnePiece) {
    for (bool tapStage : {false, true}) {
        for (bool kill : {false, true}) {
            SCOPED_TRACE(testing::Message() << (tapStage ? "tap stage, " : "drag stage, ") << (kill ? "killed" : "quit"));
            run.reset();
            device = Device{};
            Start();
            if (tapStage) Drop();
            run->Step(20);  // the waiting piece reaches the disk
            Device after;
            after.newPlayer = true;
            after.storage = device.storage;
            if (!kill) {
                run->engine().Quit();
                after.storage = device.storage;
            }
            run.reset();
            GameRun again(after, 6);
            if (again.Shown("WelcomeBack")) {
                ASSERT_TRUE(again.Click("ResumeButton"));
            } else {
                ASSERT_TRUE(again.Click("PlayButton"));
            }
            again.Step(10);
            engine::GameObject* layer = again.engine().Find("TipLayer");
            ASSERT_NE(layer, nullptr);
            auto* tips = layer->GetComponent<TipController>();
            EXPECT_TRUE(tips->tip1HexGroup) << "the drag stage again";
            int waiting = 0;
            for (engine::GameObject* o : again.engine().FindGameObjectsWithTag("HexGroup")) {
                if (!o->IsDestroying() && o->transform().position().y < -1.5f) ++waiting;
            }
            EXPECT_EQ(waiting, 1);
            again.DragFingerTo({1.925f, 0.2f});
            again.ReleaseAt({1.925f, 0.2f});
            EXPECT_TRUE(again.StepUntil([tips] { return static_cast<bool>(tips->tip2HexGroup); })) << "and on to the tap stage";
        }
    }
}

// The back key opens the pause popup over the tap stage; a press there belongs to the popup,
// not to the piece under it; once resumed, the tap passes the stage. After a long absence the
// welcome back comes, and the tutorial goes on behind it.
TEST_F(Tutorial, PopupsOverTheTapStageTakeThePressesAndTheStageGoesOnAfter) {
    Start();
    Drop();
    run->PressKey(engine::KeyCode::Escape);
    run->Step(20);
    ASSERT_TRUE(run->Shown("PausePanel"));
    run->TapAt(run->RestingSpot());
    run->Step(5);
    EXPECT_EQ(Stored(), 1) << "not turned under the popup";
    run->PressKey(engine::KeyCode::Escape);
    run->Step(20);
    ASSERT_TRUE(run->game().IsPlay());

    run->Background();
    run->Foreground(6 * 60.0);
    run->Step(20);
    ASSERT_TRUE(run->Shown("WelcomeBack"));
    ASSERT_TRUE(run->Click("ResumeButton"));
    run->Step(20);
    ASSERT_TRUE(Tips()->tip2HexGroup);
    ASSERT_TRUE(run->StepUntil([this] { return Hint() == "TipThumb"; }));
    run->TapAt(run->RestingSpot());
    run->Step();
    EXPECT_EQ(Stored(), 2);
}

}  // namespace
