// Every button that shows a rewarded video asks the network first, as the power-ups do: without
// one the player sees the no-internet warning and nothing is paid; with one the video pays.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/board/HexGridManager.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;

// Taps the buttons that pay for watching a video, once offline and once online, in a fresh game
// for each try. The table holds the way to each button; that way is walked first, then coins and
// undo charges are noted, then the network is set and the button tapped. A change in either count
// is taken as payment, so a reward of either kind is noticed.
int Coins(GameRun& run) { return run.engine().Find("Canvas")->GetComponent<tazzle::CoinManager>()->Coin(); }
int Charges(GameRun& run) { return run.board().Model().undoStock; }

TEST(OfflineVideos, EveryVideoButtonWarnsWithoutANetworkAndPaysWithOne) {
    struct Case {
        const char* what;
        bool dailyBonusDue;
        // Runs before the counts are noted, so whatever happens on the way is not mistaken for the
        // video's pay.
        std::function<void(GameRun&)> reach;  // to the screen the button is on
        const char* button;
    } cases[] = {
        {"home's +25", false, [](GameRun&) {}, "CoinVideoButton"},
        {"the shop's FREE", false, [](GameRun& r) { ASSERT_TRUE(r.Click("Coins")); r.Step(30); }, "CoinPack0Button"},
        {"the daily bonus's x2", true, [](GameRun& r) { r.Step(30); }, "DoubleButton"},
        {"the box's OPEN", false,
         [](GameRun& r) {
             ASSERT_TRUE(r.Click("PlayButton"));
             r.score().Score(600);
             r.Step(2);
             ASSERT_TRUE(r.Click("SurpriseBox"));
             r.Step(30);
         },
         "RVideoButton"},
    };
    for (const Case& c : cases) {
        for (bool network : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (network ? ", online" : ", offline"));
            Device device;
            GameRun run(device, 1, true, 1080, 1920, c.dailyBonusDue);
            c.reach(run);
            const int coins = Coins(run);
            const int charges = Charges(run);
            run.platform().internet = network;
            ASSERT_TRUE(run.Click(c.button));
            run.Step(60);
            EXPECT_EQ(run.Shown("WarningPanel"), !network);
            const bool paid = Coins(run) != coins || Charges(run) != charges;
            // Checks both directions: offline neither count may move, online at least one must.
            // How much was paid is not checked.
            EXPECT_EQ(paid, network) << "coins " << coins << " -> " << Coins(run) << ", charges " << charges << " -> "
                                     << Charges(run);
        }
    }
}

}  // namespace
