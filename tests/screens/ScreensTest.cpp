// The screens around the game: popups and the back key, the game-over screen and its revive,
// the layouts for long and tall-notch screens.
#include <gtest/gtest.h>

#include <map>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/UiText.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/GameOverManager.h"
#include "game/screens/HUDLayout.h"
#include "game/screens/LayoutRules.h"
#include "game/screens/PanelManager.h"
#include "game/screens/RotatorLayout.h"
#include "game/screens/WarningPanel.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::GameManager;
using tazzle::GameOverManager;
using States = tazzle::GameManager::States;

// Plays through the popups, the game-over screen with its revive offer, and the layouts of
// differently shaped screens. Most popup and revive tests start from a fixture that has already
// tapped Play; those that need another start build their own device and run. The revive tests set
// a score, end the game, wait for the card and then act, since the offer is decided from the
// stored best and the video's readiness. The layout tests read positions from the live scene, and
// a turned screen is measured against a fresh start at the new size.
void Escape(GameRun& run) { run.PressKey(engine::KeyCode::Escape); }

// Gives each test a new device and a game already begun. The constructor uses EXPECT because
// gtest's ASSERT returns from the function, which a constructor does not allow; if Play cannot be
// tapped the failure is recorded and the test body still runs.
class Playing : public ::testing::Test {
protected:
    Playing() : run(device) { EXPECT_TRUE(run.Click("PlayButton")); }
    tazzle::PanelManager& panels() { return run.panels(); }
    engine::GameObject* Panel(const char* name) { return run.engine().Find(name); }
    // Must stay above the run, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the device outlives the game that uses it.
    Device device;
    GameRun run;
};

// Three presses for two popups. The second comes while the settings are still closing and is
// swallowed, so a hasty double press does not also resume the game; only after the close has
// played out does the key reach the pause popup.
TEST_F(Playing, TheBackKeyClosesSettingsBeforeThePauseBehindIt) {
    ASSERT_TRUE(run.Click("PauseButton"));
    ASSERT_TRUE(run.Shown("PausePanel"));
    ASSERT_TRUE(run.Click("PauseSettingsButton"));
    ASSERT_TRUE(run.Shown("SettingsPanel"));
    Escape(run);
    EXPECT_EQ(run.game().GameState(), States::Pause) << "only the settings close";
    Escape(run);  // still playing out its close: it still counts as shown
    EXPECT_EQ(run.game().GameState(), States::Pause);
    run.Step(8);
    EXPECT_FALSE(run.Shown("SettingsPanel"));
    EXPECT_TRUE(run.Shown("PausePanel"));
    Escape(run);
    EXPECT_EQ(run.game().GameState(), States::Play);
    run.Step(8);
    EXPECT_FALSE(run.Shown("PausePanel"));
}

// The same key peels the stack from the top. The state goes back to play only with the shop, which
// is the popup that paused the game.
TEST_F(Playing, AWarningOverTheShopClosesFirstThenTheShop) {
    ASSERT_TRUE(run.Click("Coins"));
    ASSERT_TRUE(run.Shown("ShopPanel"));
    EXPECT_EQ(run.game().GameState(), States::Pause);
    panels().ShowWarningPanel(tazzle::WarningTypes::NoInternet);
    run.Step();
    EXPECT_EQ(run.engine().Find("WarningText")->GetComponent<engine::ui::Text>()->text, "No Internet\nConnection");
    EXPECT_TRUE(run.Shown("UnhappyIcon"));
    Escape(run);
    run.Step(8);
    EXPECT_FALSE(run.Shown("WarningPanel"));
    EXPECT_TRUE(run.Shown("ShopPanel"));
    Escape(run);
    run.Step(8);
    EXPECT_FALSE(run.Shown("ShopPanel"));
    EXPECT_EQ(run.game().GameState(), States::Play);
}

// An exception to closing from the top: with the settings open over the welcome back, a single
// press still resumes the game.
TEST_F(Playing, TheWelcomeBackAlwaysResumesOnTheBackKey) {
    run.game().Pause(false);
    panels().ShowWelcomeBack();
    panels().ShowSettingsPanel();  // something over it
    run.Step();
    Escape(run);
    EXPECT_EQ(run.game().GameState(), States::Play);
    run.Step(8);
    EXPECT_FALSE(run.Shown("WelcomeBack"));
}

// Sets panels active by hand to check the order between them, without going through the methods
// that open them. Pause ranks above the shop and below the settings. The asked panel need not be
// open itself: with nothing shown the shop still counts as topmost, while home never does in this
// table.
TEST_F(Playing, WhichPopupIsOnTop) {
    tazzle::PanelManager& p = panels();
    std::map<std::string, engine::GameObject*> byName = {
        {"WarningPanel", p.warningPanel.get()}, {"DailyBonusPanel", p.dailyBonusPanel.get()},
        {"WelcomeBack", p.welcomeBack.get()},   {"SettingsPanel", p.settingsPanel.get()},
        {"PausePanel", p.pausePanel.get()},     {"ShopPanel", p.shopPanel.get()},
        {"HomePanel", p.homePanel.get()}};
    struct Case {
        std::vector<const char*> shown;
        const char* asked;
        bool topmost;
    } cases[] = {
        {{"SettingsPanel", "PausePanel"}, "PausePanel", false},
        {{"ShopPanel", "PausePanel"}, "PausePanel", true},
        {{"ShopPanel", "PausePanel"}, "ShopPanel", false},
        {{}, "ShopPanel", true},
        {{}, "HomePanel", false},
        {{"WarningPanel"}, "DailyBonusPanel", false},
        {{"PausePanel"}, "WelcomeBack", true},
    };
    for (const Case& c : cases) {
        for (auto& [name, panel] : byName) {
            // Clears what the previous row switched on. The home panel is left as it is, since it
            // is asked about here but never put on or off.
            if (name != "HomePanel") panel->SetActive(false);
        }
        for (const char* name : c.shown) byName[name]->SetActive(true);
        EXPECT_EQ(p.IsLastOpenedPopup(byName[c.asked]), c.topmost) << c.asked;
    }
}

// The rule is tried on plain numbers, with no game running. With a best of 100, a score of 35 is
// enough and 34 is not; 7 of 20 is exactly 35 percent again, where rounding could tip the answer.
// A used revive or a video that is not loaded refuses even 90 of 100.
TEST(Revive, TheOfferNeedsThirtyFivePercentOfTheDaysBestAndNeverComesForZero) {
    struct Case {
        bool requested, loaded;
        int score, best24;
        bool offered;
    } cases[] = {{false, true, 35, 100, true},  {false, true, 34, 100, false}, {false, true, 0, 0, false},
                 {false, true, 0, 100, false},  {true, true, 90, 100, false},  {false, false, 90, 100, false},
                 {false, true, 120, 120, true}, {false, true, 7, 20, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameOverManager::IsReviveOffered(c.requested, c.loaded, c.score, c.best24), c.offered)
            << c.score << "/" << c.best24;
    }
}

// With no earlier best to measure against, the score of 60 becomes the day's best first and is
// then compared with itself, 60 of 60, so the offer comes.
TEST_F(Playing, TheFirstGameEverIsOfferedARevive) {
    run.score().Score(60);
    run.game().GameOver();
    ASSERT_TRUE(run.WaitForGameOverCard());
    EXPECT_TRUE(run.Shown("ReviveButton"));
    EXPECT_TRUE(run.Shown("Digit5"));
    EXPECT_FALSE(run.Shown("RetryButton"));
    EXPECT_EQ(run.prefs().GetInt("best_score", 0), 60) << "stored before the offer was decided";
    EXPECT_EQ(run.prefs().GetInt("BestScore24", 0), 60);
}

// Slows game time to a quarter so that the two clocks drift apart. The score's count-up must slow
// down with it, while the countdown must still take five real seconds.
TEST_F(Playing, TheCountUpUsesGameTimeAndTheCountdownRealTime) {
    run.score().Score(80);
    engine::Time::SetTimeScale(0.25f);
    run.game().GameOver();
    auto* score = run.engine().Find("Score")->GetComponent<engine::ui::Text>();
    auto* card = Panel("GameOverPanel")->GetComponent<engine::ui::CanvasGroup>();
    // The count-up starts as the card fades in, the countdown once it is all there.
    ASSERT_TRUE(run.StepUntil([&] { return card->alpha > 0.0f; }));
    // The end of the fade is the countdown's zero; the frame counts below are added up from here.
    ASSERT_TRUE(run.StepUntil([&] { return card->alpha >= 1.0f; }));
    run.Step(45);  // a quarter of the speed: 0.25 s of game time since the fade began
    EXPECT_NE(score->text, "80");
    // The fade took about 15 frames, so 15 + 45 + 61 is 121 frames, just over two real seconds. At
    // a quarter of the speed that is slightly more than the 0.5 s the count-up needs.
    run.Step(61);
    EXPECT_EQ(score->text, "80") << "0.5 s of game time";
    // Not quite 2 s of real time have passed since the offer: the digit shows 4.
    EXPECT_TRUE(run.Shown("Digit4"));
    // Since the card was complete, 45 + 61 + 193 makes 299 frames, one short of five seconds at 60
    // a second, so the last digit still stands. The two frames stepped next cross the limit.
    run.Step(3 * 60 + 14 - 1);
    EXPECT_TRUE(run.Shown("Digit1"));
    EXPECT_EQ(run.game().GameState(), States::Play);
    run.Step(2);
    EXPECT_TRUE(run.Shown("RetryButton")) << "the offer ends five seconds after it was shown";
    EXPECT_EQ(run.game().GameState(), States::GameOver);
    // The scale is set on the Time type and not on this run, so it is put back for the tests that
    // follow.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(Playing, TappingToContinueEndsTheGameOnce) {
    run.score().Score(80);
    run.game().GameOver();
    ASSERT_TRUE(run.WaitForGameOverCard());
    // Counted after the card is up, so that events sent earlier do not blur the count of those
    // that the tap causes.
    size_t before = run.platform().events.size();
    ASSERT_TRUE(run.Click("TapToContinueButton"));
    EXPECT_TRUE(run.Shown("RetryButton"));
    EXPECT_EQ(run.platform().events.size(), before + 1);
    EXPECT_EQ(run.platform().events.back().first, "game_over");
    EXPECT_EQ(run.platform().events.back().second[0].second, 80);
    // More than six seconds, well past the five of the countdown; one left running after the tap
    // would have sent a second event by then.
    run.Step(400);
    EXPECT_EQ(run.platform().events.size(), before + 1) << "the countdown does not end it again";
}

// Loses in the natural way: the board is filled but for one cell, so the next deal finds no room.
// After the revive the score and the play state must carry on, and a second loss must skip the
// offer because this game has used its own.
TEST_F(Playing, ARevivedGameGoesOnWithItsScoreAndIsNotOfferedASecondRevive) {
    run.FillBoardExcept({{3, 8}});
    run.score().Score(80);
    run.board().Spawn(nullptr);
    ASSERT_TRUE(run.WaitForGameOverCard());
    ASSERT_TRUE(run.Click("ReviveButton"));
    EXPECT_EQ(run.game().GameState(), States::Play);
    EXPECT_EQ(run.game().missionStartedType, "revived");
    EXPECT_EQ(run.score().Score(), 80);
    EXPECT_FALSE(run.Shown("GameOverPanel"));
    // 84 frames are 1.4 s, a little before that pass, so a score read here can only have been
    // changed by the sweep.
    run.Step(84);  // the sweep is over; the pass after it starts at 1.5 s
    EXPECT_EQ(run.score().Score(), 80) << "the sweep scores nothing";
    // The sweep has to empty the six lowest rows across all seven columns, 42 cells; what stands
    // above them is not checked.
    for (int y = 0; y <= 5; ++y) {
        for (int x = 0; x < 7; ++x) EXPECT_EQ(run.board().GetHex(x, y), nullptr) << x << "," << y;
    }
    ASSERT_TRUE(run.StepUntilSettled());
    EXPECT_FALSE(run.Shown("GameOverPanel")) << "a new piece came";
    run.game().GameOver();
    run.Step();
    EXPECT_TRUE(run.Shown("RetryButton")) << "straight to the final state";
    EXPECT_FALSE(run.Shown("ReviveButton"));
}

// The offer is made while a video is ready, and the video then fails or is no longer there when
// the button is tapped. The screen must fall through to its final state, with a retry that really
// starts a game.
TEST(Revive, WithoutAVideoTheScreenSettlesWithRetryInsteadOfVanishing) {
    for (engine::AdsMode ads : {engine::AdsMode::Fail, engine::AdsMode::None}) {
        Device device;
        GameRun run(device);
        ASSERT_TRUE(run.Click("PlayButton"));
        run.platform().ads = engine::AdsMode::Instant;  // loaded when the screen decides
        run.score().Score(80);
        run.game().GameOver();
        ASSERT_TRUE(run.WaitForGameOverCard());
        ASSERT_TRUE(run.Shown("ReviveButton"));
        // Changed only after the offer shows. Set any earlier, the screen would find no loaded
        // video and never offer the revive.
        run.platform().ads = ads;
        ASSERT_TRUE(run.Click("ReviveButton"));
        run.Step();
        EXPECT_TRUE(run.Shown("GameOverPanel"));
        EXPECT_TRUE(run.Shown("RetryButton"));
        EXPECT_FALSE(run.Shown("ReviveButton"));
        EXPECT_EQ(run.game().GameState(), States::GameOver);
        ASSERT_TRUE(run.WaitForGameOverCard(60)) << "the same board: no second moment over it";
        ASSERT_TRUE(run.Click("RetryButton"));
        run.Step(2);
        EXPECT_EQ(run.game().GameState(), States::Play) << "a new game";
    }
}

// A missing network is not a failed video: the warning opens over the screen and the offer is not
// used up, so the player can try again.
TEST(Revive, WithoutANetworkTheReviveButtonWarnsAndTheOfferStays) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("PlayButton"));
    run.score().Score(80);
    run.game().GameOver();
    ASSERT_TRUE(run.WaitForGameOverCard());
    run.platform().internet = false;
    ASSERT_TRUE(run.Click("ReviveButton"));
    EXPECT_TRUE(run.Shown("WarningPanel"));
    EXPECT_TRUE(run.Shown("ReviveButton"));
}

// Checks the layout numbers straight from their functions, so a changed table fails here without a
// scene being built.
TEST(Layouts, TheTablesOfTheScreenShapes) {
    using tazzle::layout::Hud;
    EXPECT_EQ(Hud(true, true, true).header, 940.0f);
    EXPECT_EQ(Hud(true, true, false).footer, 510.0f);
    EXPECT_EQ(Hud(true, false, true).header, 940.0f);
    // No value is different from a value of zero: this shape has no footer number at all, while
    // the home screen's top below is a real 0.
    EXPECT_FALSE(Hud(true, false, true).footer);
    EXPECT_FALSE(Hud(true, false, false).header);
    EXPECT_EQ(Hud(true, false, false).footer, 414.0f);
    EXPECT_EQ(Hud(false, false, true).footer, 380.0f);
    EXPECT_EQ(Hud(false, false, false).footer, 320.0f);
    EXPECT_EQ(tazzle::layout::Home(true, true).bottom, 200.0f);
    EXPECT_EQ(tazzle::layout::Home(false, true).bottom, 136.0f);
    EXPECT_EQ(tazzle::layout::Home(false, false).top, 0.0f);
    EXPECT_EQ(tazzle::layout::GameOverBar(true, true), 380.0f);
    EXPECT_EQ(tazzle::layout::GameOverBar(false, false), 240.0f);
    EXPECT_EQ(tazzle::RotatorLayout::VerticalPosition(true, true, true), -1.7f);
    EXPECT_EQ(tazzle::RotatorLayout::VerticalPosition(true, false, true), -2.0f);
    EXPECT_EQ(tazzle::RotatorLayout::VerticalPosition(false, false, false), -1.59f);
}

// Two shapes share the size of 6.0 and differ in where the piece rests, and 1000x1800, with a
// ratio of 1.8, must still be treated like 1080x1920 and not like the long 1080x2160, whose ratio
// is 2.
TEST(Layouts, LongAndTallNotchScreensGetTheirCameraAndCanvas) {
    struct Case {
        int w, h;
        float size, cameraY, match, rotatorY;
    } cases[] = {{1080, 1920, 5.4f, 1.8f, 1.0f, -1.59f}, {1080, 2160, 6.0f, 1.8f, 0.0f, -2.0f},
                 {1125, 2436, 6.0f, 1.8f, 0.0f, -1.7f}, {1000, 1800, 5.4f, 1.8f, 1.0f, -1.59f}};
    for (const Case& c : cases) {
        Device device;
        GameRun run(device, 1, true, c.w, c.h);
        engine::Camera* camera = run.engine().mainCamera();
        EXPECT_FLOAT_EQ(camera->orthographicSize, c.size) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(camera->transform()->position().y, c.cameraY);
        EXPECT_FLOAT_EQ(run.engine().Find("Canvas")->GetComponent<engine::Canvas>()->matchWidthOrHeight, c.match);
        ASSERT_TRUE(run.Click("PlayButton"));
        // Read from the waiting piece itself, which is why Play is tapped first.
        EXPECT_FLOAT_EQ(run.board().nextHexGroup->transform().position().y, c.rotatorY) << "the piece rests there";
    }
}

// What a screen's shape decides: the camera, the interface's scaling, the bars, the resting spot
// and the piece waiting on it.
struct Fit {
    // The resting spot and the piece are kept apart because one could move with the screen while
    // the other stays behind.
    float size, cameraY, match, rotatorY, pieceY, headerY, footerY;
};
// Reads the live scene, including the waiting piece, so call it once a game has begun and the
// piece is at rest. The values are listed in the order of Fit's fields; a new field has to go into
// the same place in both.
Fit FitOf(GameRun& run) {
    engine::Camera* camera = run.engine().mainCamera();
    auto* hud = run.engine().Find("HudPanel")->GetComponent<tazzle::HUDLayout>();
    return {camera->orthographicSize,
            camera->transform()->position().y,
            run.engine().Find("Canvas")->GetComponent<engine::Canvas>()->matchWidthOrHeight,
            run.RestingSpot().y,
            run.board().nextHexGroup->transform().position().y,
            hud->header->anchoredPosition.y,
            hud->footer->anchoredPosition.y};
}
// Uses EXPECT throughout, so a wrong layout reports every value that is off and not just the
// first.
void ExpectSameFit(const Fit& got, const Fit& want) {
    EXPECT_FLOAT_EQ(got.size, want.size);
    EXPECT_FLOAT_EQ(got.cameraY, want.cameraY);
    EXPECT_FLOAT_EQ(got.match, want.match);
    EXPECT_FLOAT_EQ(got.rotatorY, want.rotatorY);
    EXPECT_FLOAT_EQ(got.pieceY, want.pieceY);
    EXPECT_FLOAT_EQ(got.headerY, want.headerY);
    EXPECT_FLOAT_EQ(got.footerY, want.footerY);
}

// A screen that turns (a browser's window, a phone turned and back) is laid out as a start on
// the new screen would be: at home before a game, in the middle of one, and with the piece held
// by the finger as it turns, which then goes back to the new resting spot; and the game plays on.
TEST(Layouts, AScreenThatTurnsIsLaidOutAsAStartOnItWouldBe) {
    struct Case {
        int fromW, fromH, toW, toH;
    } cases[] = {{1080, 1920, 1170, 2532}, {1170, 2532, 1080, 1920}, {1080, 1920, 1125, 2436},
                 {1125, 2436, 1080, 2160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromW) + "x" + std::to_string(c.fromH) + " to " + std::to_string(c.toW) + "x" +
                     std::to_string(c.toH));
        Device freshDevice;
        GameRun fresh(freshDevice, 1, true, c.toW, c.toH);
        ASSERT_TRUE(fresh.Click("PlayButton"));
        fresh.Step(10);
        // Measured once for each pair of sizes, from a game that never knew another screen; the
        // three moments below are held against it.
        const Fit want = FitOf(fresh);

        for (const char* when : {"at home", "in a game", "while the piece is held"}) {
            SCOPED_TRACE(when);
            Device device;
            GameRun run(device, 1, true, c.fromW, c.fromH);
            const std::string moment = when;
            if (moment == "at home") {
                run.backend().Resize(c.toW, c.toH);
                run.Step(2);
                // Tapped only after the turn, so that there is a waiting piece to measure, as in
                // the fresh run.
                ASSERT_TRUE(run.Click("PlayButton"));
            } else {
                ASSERT_TRUE(run.Click("PlayButton"));
                run.Step(10);
                // Held slightly off its spot, so the turn finds a piece that is neither resting
                // nor launched.
                if (moment == "while the piece is held") run.DragFingerTo({run.RestingSpot().x + 0.3f, run.RestingSpot().y + 0.3f});
                run.backend().Resize(c.toW, c.toH);
                run.Step(2);
                // The spot is asked for again after the resize, so the finger lets go at the new
                // one; the piece must settle there and not at the old spot.
                if (moment == "while the piece is held") run.ReleaseAt(run.RestingSpot());
            }
            // A piece still on its way back would give a passing height, so the comparison waits
            // for it to come to rest.
            ASSERT_TRUE(run.StepUntilSettled());
            ExpectSameFit(FitOf(run), want);

            const engine::Vector2 rest = run.RestingSpot();
            // Finishes with a real move from the new spot: matching numbers alone would not show
            // that touches are still turned into the right places on the new screen.
            run.DragFingerTo({rest.x, rest.y + 4.0f});
            run.ReleaseAt({rest.x, rest.y + 4.0f});
            ASSERT_TRUE(run.StepUntilSettled());
            EXPECT_FALSE(run.board().IsHexGridEmpty()) << "a piece dragged up lands on the turned screen";
            EXPECT_FLOAT_EQ(run.board().nextHexGroup->transform().position().y, want.rotatorY) << "the next one rests there";
        }
    }
}

}  // namespace
