// Popups one after another, as players chain them: what each leaves behind for the next one, for
// the game state behind them, and for the saved game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/DrawList.h"
#include "engine/Input.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/PanelManager.h"
#include "game/screens/WarningPanel.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using States = tazzle::GameManager::States;

// Chains popups, key presses and quick second taps in a running game and checks what is left
// behind: the game state, the popups still open, what is drawn and what a restart finds. Table
// cases pair a label with steps that lead up to the moment of interest, and run in a fresh device
// and game. Where a quit matters, the first run ends with its scope and a second run starts on the
// same device, so it reads what the first one stored. Pauses between taps are frame counts, and
// leaving one out is often the point of the test.
void Escape(GameRun& run) { run.PressKey(engine::KeyCode::Escape); }

// A game just lost with this score: the game-over screen shows, with its revive offer when the
// score earns one.
void LoseWith(GameRun& run, int score) {
    ASSERT_TRUE(run.Click("PlayButton"));
    run.score().Score(score);
    // Ends the game directly, so the board need not be full. An offer needs a share of the day's
    // best; on a new device the score itself is that best, so 80 is measured against 80.
    run.game().GameOver();
    // The card does not come at once after a loss, so callers could not yet find its buttons
    // without this wait.
    ASSERT_TRUE(run.WaitForGameOverCard());
}

// The pause popup as the player sees it once its opening has played: the whole card.
::testing::AssertionResult PauseCardFullyShown(GameRun& run) {
    engine::GameObject* pause = run.panels().pausePanel.get();
    // Tested first, so that a popup that never opened is reported as hidden and not as a card with
    // odd numbers.
    if (!pause->activeInHierarchy()) return ::testing::AssertionFailure() << "the pause popup is hidden";
    auto* animator = pause->GetComponent<engine::Animator>();
    engine::GameObject* card = pause->transform().Find("Card")->gameObject();
    float alpha = card->GetComponent<engine::ui::CanvasGroup>()->alpha;
    float scale = card->transform().localScale.x;
    // The state name alone would miss a card left faded or shrunken by an earlier close. Alpha
    // must reach 0.999 and scale be within 0.001 of 1, which leaves room for rounding but not for
    // an opening still under way: alpha 0.95 fails.
    if (animator->CurrentStateName() != "Open" || alpha < 0.999f || std::abs(scale - 1.0f) > 1e-3f) {
        return ::testing::AssertionFailure() << "state " << animator->CurrentStateName() << ", card alpha " << alpha
                                             << ", scale " << scale;
    }
    return ::testing::AssertionSuccess();
}

// A label for the failure trace and the steps to take. A failed ASSERT inside the steps returns
// only from that function, so the test that called it still runs on to its own checks.
struct Prelude {
    const char* what;
    std::function<void(GameRun&)> run;
};

// Plays a popup through to its close and then opens the pause popup, which must not inherit a
// faded or shrunken card or a wrong animator state. Each prelude has to end in play, or the pause
// button would be tried from the wrong state.
TEST(PopupChains, ThePauseCardShowsWholeAfterAnyPopupWasClosedBeforeIt) {
    const Prelude preludes[] = {
        {"shop, closed by its cross",
         [](GameRun& run) {
             ASSERT_TRUE(run.Click("Coins"));
             EXPECT_EQ(run.game().GameState(), States::Pause) << "the in-game shop pauses";
             ASSERT_TRUE(run.Click("CloseButton"));
             EXPECT_EQ(run.game().GameState(), States::Play) << "and resumes";
         }},
        {"no-network warning, closed by OK",
         [](GameRun& run) {
             // Raised through the panel manager and not by a failing button, so the platform's
             // network setting stays as it was.
             run.panels().ShowWarningPanel(tazzle::WarningTypes::NoInternet);
             run.Step(20);
             ASSERT_TRUE(run.Click("OkButton"));
         }},
        {"welcome back after five minutes away, Continue",
         [](GameRun& run) {
             run.Background();
             run.Foreground(300.0);
             ASSERT_TRUE(run.Shown("WelcomeBack"));
             run.Step(20);
             ASSERT_TRUE(run.Click("ResumeButton"));
         }},
    };
    for (const Prelude& p : preludes) {
        SCOPED_TRACE(p.what);
        Device device;
        GameRun run(device);
        ASSERT_TRUE(run.Click("PlayButton"));
        p.run(run);
        run.Step(20);
        // Makes sure the prelude gave the game back before the pause is tried; otherwise a later
        // failure would point at the pause popup instead of the one before it.
        ASSERT_EQ(run.game().GameState(), States::Play);
        ASSERT_TRUE(run.Click("PauseButton"));
        // Half a second of frames for the opening animation; the card is judged at its end and not
        // on the way.
        run.Step(30);
        EXPECT_TRUE(PauseCardFullyShown(run));
        EXPECT_EQ(run.game().GameState(), States::Pause);
        // And twice over: the close of this pause must not spoil the next one either.
        ASSERT_TRUE(run.Click("ResumeButton"));
        run.Step(20);
        ASSERT_TRUE(run.Click("PauseButton"));
        run.Step(30);
        EXPECT_TRUE(PauseCardFullyShown(run));
    }
}

// From the home screen nothing is in play: a popup there must leave the state as it found it,
// or the piece hidden behind the home screen could be dragged and a quit would save a game that
// was never played.
TEST(PopupChains, APopupOverTheHomeScreenLeavesNoGameInPlayBehindIt) {
    const Prelude popups[] = {
        {"shop",
         [](GameRun& run) {
             ASSERT_TRUE(run.Click("Coins"));
             ASSERT_TRUE(run.Shown("ShopPanel"));
             ASSERT_TRUE(run.Click("CloseButton"));
         }},
        {"no-network warning from the rate button",
         [](GameRun& run) {
             run.platform().internet = false;
             ASSERT_TRUE(run.Click("RateButton"));
             ASSERT_TRUE(run.Shown("WarningPanel"));
             ASSERT_TRUE(run.Click("OkButton"));
         }},
    };
    for (const Prelude& p : popups) {
        SCOPED_TRACE(p.what);
        Device device;
        {
            GameRun run(device);
            p.run(run);
            run.Step(10);
            EXPECT_EQ(run.game().GameState(), States::Start);
            // The default of -1 makes a missing key fail too: the start state must really have
            // been stored, as 0.
            EXPECT_EQ(run.prefs().GetInt("GameState", -1), 0);
            // Dragging the piece up from its resting spot and letting go is how a player launches
            // it. Behind the home screen the same gesture must do nothing.
            engine::Vector2 rest = run.RestingSpot();
            run.DragFingerTo({rest.x, rest.y + 2.0f});
            run.ReleaseAt({rest.x, rest.y + 2.0f});
            // Gives a piece launched by mistake time to reach the board. Read straight after the
            // release, an empty grid would prove little.
            run.Step(30);
            EXPECT_TRUE(run.board().IsHexGridEmpty()) << "the hidden piece was not launched";
        }  // the player quits
        // Starts on the same device, so it sees what the first run stored.
        GameRun again(device);
        EXPECT_EQ(again.game().GameState(), States::Start);
        EXPECT_TRUE(again.Shown("HomePanel"));
        EXPECT_FALSE(again.Shown("WelcomeBack")) << "no game was ever played";
    }
}

// The warning of the revive button, left open while the countdown runs out behind it.
TEST(PopupChains, AGameLostBehindTheWarningStaysLostWhenTheWarningCloses) {
    // The warning opens while the state is still play and closes on either side of the loss.
    // Closed early, it gives play back; closed late, it must not bring back the play it found,
    // because the game has ended in the meantime.
    for (bool closeBeforeTheEnd : {false, true}) {
        SCOPED_TRACE(closeBeforeTheEnd ? "closed during the countdown" : "closed after the final state");
        Device device;
        {
            GameRun run(device);
            LoseWith(run, 80);
            ASSERT_TRUE(run.Shown("ReviveButton"));
            // Cut only once the offer is up, so the revive button is there to be tapped and then
            // meets the missing network.
            run.platform().internet = false;
            ASSERT_TRUE(run.Click("ReviveButton"));
            ASSERT_TRUE(run.Shown("WarningPanel"));
            if (closeBeforeTheEnd) {
                ASSERT_TRUE(run.Click("OkButton"));
                EXPECT_EQ(run.game().GameState(), States::Play) << "the offer goes on";
            }
            // Six seconds, one more than the countdown lasts, so it has run out in both cases,
            // whether or not the warning is still open over it.
            run.Step(6 * 60);
            ASSERT_TRUE(run.Shown("RetryButton")) << "the countdown ran out";
            EXPECT_EQ(run.game().GameState(), States::GameOver);
            if (!closeBeforeTheEnd) {
                ASSERT_TRUE(run.Click("OkButton"));
            }
            run.Step(10);
            EXPECT_EQ(run.game().GameState(), States::GameOver);
            // The stored state must agree with the live one. A stored play state here could let
            // the next start offer the lost game again.
            EXPECT_EQ(run.prefs().GetInt("GameState", -1), 3);
        }  // quits
        GameRun again(device);
        EXPECT_EQ(again.game().GameState(), States::Start);
        EXPECT_TRUE(again.Shown("HomePanel"));
        EXPECT_FALSE(again.Shown("WelcomeBack"));
    }
}

// Nested: a warning over the shop during play gives the shop back its pause, and the shop then
// gives back the play it found.
TEST(PopupChains, AWarningOverTheShopKeepsTheGamePausedUntilTheShopCloses) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("PlayButton"));
    ASSERT_TRUE(run.Click("Coins"));
    // Opened while the shop already holds the game paused, so the state this warning finds, and
    // has to give back, is pause and not play.
    run.panels().ShowWarningPanel(tazzle::WarningTypes::NoInternet);
    run.Step(20);
    ASSERT_TRUE(run.Click("OkButton"));
    run.Step(10);
    EXPECT_EQ(run.game().GameState(), States::Pause) << "the shop is still up";
    EXPECT_TRUE(run.Shown("ShopPanel"));
    ASSERT_TRUE(run.Click("CloseButton"));
    EXPECT_EQ(run.game().GameState(), States::Play);
}

// Follows the mark of a used revive across two games. The first game uses its revive and is left
// from the pause popup; the mark must be gone when Play is tapped again, since an offer is refused
// while it is set, however good the score.
TEST(PopupChains, ANewGameFromTheHomeScreenMayBeRevivedAfterTheLastWasLeftFromThePausePopup) {
    Device device;
    GameRun run(device);
    LoseWith(run, 80);
    ASSERT_TRUE(run.Click("ReviveButton"));  // the video succeeds at once
    ASSERT_EQ(run.game().GameState(), States::Play);
    ASSERT_TRUE(run.game().IsReviveRequested());
    // More than three seconds, to get past the sweep that follows a revive and the 1.5 s mark
    // where the next pass over the board starts, before the game is paused.
    run.Step(200);
    ASSERT_TRUE(run.Click("PauseButton"));
    ASSERT_TRUE(run.Click("HomeButton"));
    ASSERT_TRUE(run.Click("LeaveYesButton"));
    run.Step(3);
    ASSERT_TRUE(run.Shown("HomePanel"));
    ASSERT_TRUE(run.Click("PlayButton"));
    EXPECT_FALSE(run.game().IsReviveRequested()) << "a new game";
    run.score().Score(80);
    run.game().GameOver();
    ASSERT_TRUE(run.WaitForGameOverCard());
    EXPECT_TRUE(run.Shown("ReviveButton")) << "offered its own revive";
}

// One press must do one thing. The first opens the popup and may not also close it, though thirty
// frames pass; the second resumes, and a third opens it again, which shows that the earlier close
// left nothing in the way.
TEST(BackKey, DuringPlayWithNothingOverTheGameItOpensThePausePopup) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("PlayButton"));
    run.Step(5);
    Escape(run);
    run.Step(30);
    EXPECT_EQ(run.game().GameState(), States::Pause);
    EXPECT_TRUE(PauseCardFullyShown(run)) << "the same key does not close it again";
    Escape(run);
    // Read without a step in between: play resumes with the key itself, while the popup needs some
    // frames more to disappear.
    EXPECT_EQ(run.game().GameState(), States::Play) << "and the next one resumes";
    run.Step(10);
    EXPECT_FALSE(run.Shown("PausePanel"));
    Escape(run);
    run.Step(30);
    EXPECT_TRUE(PauseCardFullyShown(run)) << "again and again";
}

// Puts something other than bare play on the screen, presses the key and expects neither a new
// state nor a pause popup. The state differs between cases, start at home and play during the
// countdown, so it is compared with the one noted just before the key.
TEST(BackKey, ItLeavesTheGameAloneWhereSomethingElseIsOnScreen) {
    const Prelude cases[] = {
        {"the home screen", [](GameRun&) {}},
        {"the revive countdown",
         [](GameRun& run) {
             LoseWith(run, 80);
             run.Step(30);
             ASSERT_TRUE(run.Shown("ReviveButton"));
         }},
        {"a popup still playing its closing animation",
         [](GameRun& run) {
             ASSERT_TRUE(run.Click("PlayButton"));
             ASSERT_TRUE(run.Click("Coins"));
             run.Step(20);
             ASSERT_TRUE(run.Click("CloseButton"));
             // Proves that the case is what its label says: the cross has been tapped, yet the
             // shop still counts as shown while it animates away.
             ASSERT_TRUE(run.Shown("ShopPanel"));
         }},
        {"a popup the panel manager does not show",
         [](GameRun& run) {
             ASSERT_TRUE(run.Click("PlayButton"));
             engine::GameObject* popup = run.engine().CreateObject("OtherPopup", &run.engine().Find("Canvas")->transform());
             // Placed in the manager's list of other popups, which is how a popup without a show
             // method of its own can still hold back the pause.
             run.panels().otherPopups.emplace_back(popup);
             run.Step();
         }},
    };
    for (const Prelude& c : cases) {
        SCOPED_TRACE(c.what);
        Device device;
        GameRun run(device);
        c.run(run);
        States before = run.game().GameState();
        Escape(run);
        // Half a second, so that a pause opening late would be caught as well.
        run.Step(30);
        EXPECT_EQ(run.game().GameState(), before);
        EXPECT_FALSE(run.Shown("PausePanel"));
    }
}

// Searches the last drawn frame for a text command that matches exactly; other kinds of commands
// are skipped. Unlike Shown, it tells what reaches the screen, so a popup that is open but
// transparent is not found. The answer is as old as the last frame, so step after a change before
// asking.
bool Drawn(GameRun& run, const std::string& text) {
    for (const engine::DrawCommand& c : run.engine().lastDrawList().commands) {
        if (const auto* d = std::get_if<engine::DrawText>(&c); d != nullptr && d->text == text) return true;
    }
    return false;
}

// Reads the group on the popup itself, the one that hides it beneath another. The pause card has a
// second group of its own, which PauseCardFullyShown reads, and the two can differ.
float StackAlpha(GameRun& run, const char* popup) {
    return run.engine().Find(popup)->GetComponent<engine::ui::CanvasGroup>()->alpha;
}

// One popup over another: the one beneath is hidden whole (its title ribbon no longer shows
// around the smaller card), and comes back as soon as the one over it starts to close.
TEST(PopupChains, APopupOverAnotherHidesTheOneBeneathUntilItCloses) {
    struct Case {
        const char* what;
        std::function<void(GameRun&)> open;
        const char* top;
        std::vector<const char*> beneath;
        const char* close;  // the control that closes the top one
        // Only what the top popup covered directly. When the warning over the shop over pause
        // closes, the shop returns; the pause popup is still covered by the shop and so is not
        // listed.
        std::vector<const char*> backAfter;
    } cases[] = {
        {"settings over pause", [](GameRun& run) { ASSERT_TRUE(run.Click("PauseSettingsButton")); }, "SettingsPanel",
         {"PausePanel"}, "CloseButton", {"PausePanel"}},
        {"the question to leave over pause", [](GameRun& run) { ASSERT_TRUE(run.Click("HomeButton")); },
         "LeaveGamePanel", {"PausePanel"}, "LeaveNoButton", {"PausePanel"}},
        {"a warning over the shop over pause",
         [](GameRun& run) {
             run.panels().ShowShopPanel();
             run.Step(20);
             run.panels().ShowWarningPanel(tazzle::WarningTypes::NoInternet);
         },
         "WarningPanel", {"ShopPanel", "PausePanel"}, "OkButton", {"ShopPanel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device device;
        device.screen = true;
        GameRun run(device);
        ASSERT_TRUE(run.Click("PlayButton"));
        ASSERT_TRUE(run.Click("PauseButton"));
        run.Step(20);
        // Without this check the later one for the missing title would also pass if the title were
        // never drawn at all.
        ASSERT_TRUE(Drawn(run, "PAUSED"));
        c.open(run);
        run.Step(20);
        ASSERT_TRUE(run.Shown(c.top));
        EXPECT_EQ(StackAlpha(run, c.top), 1.0f);
        for (const char* under : c.beneath) {
            // Hidden is not closed: the popup stays active with alpha 0, which lets it come back
            // without opening anew.
            EXPECT_TRUE(run.Shown(under)) << under << " is still open beneath";
            EXPECT_EQ(StackAlpha(run, under), 0.0f) << under;
        }
        EXPECT_FALSE(Drawn(run, "PAUSED")) << "nothing of the pause card shows through";
        ASSERT_TRUE(run.Click(c.close));
        // No frame is stepped after the tap, so the popup beneath must be back when the close
        // starts, not when its animation ends.
        for (const char* back : c.backAfter) EXPECT_EQ(StackAlpha(run, back), 1.0f) << back << " comes back at once";
        run.Step(20);
        EXPECT_FALSE(run.Shown(c.top));
        // Closing the top popup must leave the game paused, because the pause popup is still open
        // in each of these cases.
        EXPECT_EQ(run.game().GameState(), States::Pause);
    }
}

// A popup is on its way out from the tap that closes it: the next tap, however quick, is for
// what it uncovers. A popup still taking taps as it leaves paid the day's bonus twice to a Play
// tapped where Collect had been, and the game did not start.
TEST(PopupChains, TheTapAfterTheOneThatClosesAPopupGoesToWhatItUncovers) {
    struct Case {
        const char* what;
        bool dailyBonusDue;
        std::function<void(GameRun&)> open;
        const char* close;
        const char* next;
        States after;
        int coinsPaid;
    } cases[] = {
        {"the day's bonus collected, then Play", true, [](GameRun&) {}, "CollectButton", "PlayButton", States::Play,
         25},
        {"settings over pause closed, then Resume", false,
         [](GameRun& run) {
             ASSERT_TRUE(run.Click("PlayButton"));
             ASSERT_TRUE(run.Click("PauseButton"));
             run.Step(20);
             ASSERT_TRUE(run.Click("PauseSettingsButton"));
         },
         "CloseButton", "ResumeButton", States::Play, 0},
        {"the shop closed, then Play", false,
         [](GameRun& run) { ASSERT_TRUE(run.Click("Coins")); }, "CloseButton", "PlayButton", States::Play, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device device;
        GameRun run(device, 1, true, 1080, 1920, c.dailyBonusDue);
        c.open(run);
        run.Step(20);
        // The default of 50 is used before and after alike, so a key not yet written does no harm:
        // with nothing stored the bonus takes 50 to 75, a difference of 25.
        const int coins = run.prefs().GetInt("coin", 50);
        ASSERT_TRUE(run.Click(c.close));
        // Follows the closing tap with no steps between, so it falls while the popup is still
        // animating away. Waiting here would let the popup vanish and the test would no longer
        // cover the quick tap.
        ASSERT_TRUE(run.Click(c.next));
        run.Step(20);
        EXPECT_EQ(run.game().GameState(), c.after);
        // The exact sum matters: a bonus collected by both taps would show as 50 instead of 25.
        EXPECT_EQ(run.prefs().GetInt("coin", 50) - coins, c.coinsPaid);
    }
}

}  // namespace
