// The power-up buttons keep up with what changes around them while the game screen is up, or
// before it is: the undo stock paid by the daily bonus, and the network a video needs.
#include <gtest/gtest.h>

#include "engine/PlayerPrefs.h"
#include "engine/UiButton.h"
#include "engine/UiText.h"
#include "game/board/HexGridManager.h"
#include "game/powerups/PowerUpButton.h"
#include "game/powerups/UndoController.h"
#include "game/scoring/CoinManager.h"
#include "game/screens/PanelManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::UndoController;

UndoController& Undo(GameRun& run) { return *run.engine().Find("Canvas")->GetComponentInChildren<UndoController>(); }

TEST(PowerUpButtons, TheUndoBadgeShowsTheChargesTheDailyBonusPaidAtStartUp) {
    Device device;
    testing_support::Stored(device, [](engine::PrefsStore& p) { p.SetInt("TipStatus", 3); });
    GameRun run(device, 1, true, 1080, 1920, /*dailyBonusDue=*/true);
    ASSERT_TRUE(run.Shown("DailyBonusPanel"));
    run.prefs().SetInt("BonusIndex", 1);  // the undo bonus
    run.panels().dailyBonusPanel->SetActive(false);
    run.panels().ShowDailyBonusPanel();
    run.Step();
    ASSERT_TRUE(run.Click("CollectButton"));
    run.Step(10);
    ASSERT_EQ(UndoController::UndoQty(), 2);
    ASSERT_TRUE(run.Click("PlayButton"));
    run.Step(20);
    EXPECT_EQ(Undo(run).number->text, "2");
    EXPECT_FALSE(Undo(run).video->activeSelf());
}

// With no charges left the button offers a video, which needs the network: it follows the
// network as it comes and goes, within about a second, with nothing else happening.
TEST(PowerUpButtons, AnUndoPaidByVideoFollowsTheNetworkWhileTheGameIsUp) {
    Device device;
    testing_support::Stored(device, [](engine::PrefsStore& p) {
        p.SetInt("TipStatus", 3);
        p.SetInt(UndoController::PrefsUndoQty, 0);
    });
    GameRun run(device, 7);
    ASSERT_TRUE(run.Click("PlayButton"));
    run.Place(2, 15, 1);
    run.board().Spawn(nullptr);
    run.Step(10);
    engine::ui::Button& button = *Undo(run).undoButton;
    ASSERT_TRUE(button.interactable);
    for (bool online : {false, true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        run.platform().internet = online;
        run.Step(70);
        EXPECT_EQ(button.interactable, online);
        EXPECT_TRUE(Undo(run).video->activeSelf());
    }
}

// A price read from storage may be anything an int holds; doubling it never wraps round to a
// price a balance could pay.
TEST(PowerUpButtons, APriceDoublesUpToOneNoBalanceReachesAndNeverWraps) {
    constexpr int kOutOfReach = tazzle::CoinManager::MaxCoin + 1;
    const std::pair<int, int> cases[] = {
        {20, 40}, {40, 80}, {400'000'000, 800'000'000}, {600'000'000, kOutOfReach}, {kOutOfReach, kOutOfReach},
        {2'147'483'647, kOutOfReach}};
    for (auto [price, doubled] : cases) EXPECT_EQ(tazzle::PowerUpButton::DoubledPrice(price), doubled) << price;
}

}  // namespace
