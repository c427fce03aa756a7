// The daily bonus: once per universal-time calendar day, and what each button pays.
#include <gtest/gtest.h>

#include "game/rewards/DailyDate.h"
#include "game/scoring/CoinManager.h"
#include "engine/UiButton.h"
#include "game/screens/PanelManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::DailyDate;

// Follows the daily bonus from its date text, through the check at the start of a game, to what
// the popup pays. Dates are day numbers, Unix seconds divided by the 86400 here, so a day turns at
// midnight UTC. The stored date links the steps: making the offer writes today, and the next check
// compares with it.
constexpr long long kDay = 86400;

TEST(DailyDates, TheFormIsMonthDayYearAndOnlyThatFormReadsBack) {
    EXPECT_EQ(DailyDate::FormatDate(0), "1/01/1970");
    long long day = *DailyDate::ParseDate("12/31/2026");
    EXPECT_EQ(DailyDate::FormatDate(day), "12/31/2026");
    EXPECT_EQ(DailyDate::FormatDate(day + 1), "1/01/2027");
    // The month has no leading zero and the day has two digits: 01/01/2027 fails on the month,
    // 1/1/2027 on the day, 2/30/2027 because February has no such day, and the last on the text
    // left after the year.
    for (const char* bad : {"", "01/01/2027", "1/1/2027", "2027-01-01", "13/01/2027", "2/30/2027", "1/01/2027x"}) {
        EXPECT_FALSE(DailyDate::ParseDate(bad)) << bad;
    }
}

TEST(DailyDates, AnOfferComesOncePerCalendarDay) {
    struct Case {
        const char* why;
        int storedDaysAgo;  // 99: nothing stored
        bool offered;
    } cases[] = {{"no date", 99, true}, {"yesterday", 1, true}, {"today", 0, false}, {"a date ahead of today", -3, true}};
    for (const Case& c : cases) {
        Device device;
        engine::HeadlessBackend probe;
        long long today = probe.clock().UnixSeconds() / kDay;
        {
            engine::PrefsStore p(device.storage);
            p.Load();
            if (c.storedDaysAgo != 99) p.SetString("lastDailyBonusDate", DailyDate::FormatDate(today - c.storedDaysAgo));
            p.Flush();
        }
        GameRun run(device, 1, true, 1080, 1920, /*dailyBonusDue=*/true);
        EXPECT_EQ(run.Shown("DailyBonusPanel"), c.offered) << c.why;
        EXPECT_EQ(run.prefs().GetString("lastDailyBonusDate"), DailyDate::FormatDate(today)) << c.why;
    }
}

// Left on the home screen in the background past midnight and brought back: the new day's bonus
// is offered then, not only at the next start; a shorter absence, or one spent in a game, brings
// none.
TEST(DailyDates, BackOnTheHomeScreenOnANewDayTheDaysBonusIsOffered) {
    struct Case {
        const char* why;
        double away;
        bool inGame;
        bool offered;
    } cases[] = {
        {"25 hours at home", 25 * 3600.0, false, true},
        {"a minute at home", 60.0, false, false},
        {"25 hours in a game", 25 * 3600.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Device device;
        GameRun run(device, 1, true, 1080, 1920, /*dailyBonusDue=*/true);
        ASSERT_TRUE(run.Shown("DailyBonusPanel"));
        ASSERT_TRUE(run.Click("CloseButton"));
        ASSERT_TRUE(run.StepUntil([&] { return !run.Shown("DailyBonusPanel"); }, 120));
        if (c.inGame) {
            ASSERT_TRUE(run.Click("PlayButton"));
        }
        // A minute away only counts as a new day when it crosses midnight: on to the next noon
        // first, with that day's offer taken, so that a minute later is the same day.
        auto& clock = run.backend().clock();
        const long long into = clock.UnixSeconds() % kDay;
        clock.Advance(static_cast<double>(kDay + kDay / 2 - into));
        run.engine().Find("Canvas")->GetComponent<DailyDate>()->SetDate();
        run.Step();
        run.Background();
        run.Foreground(c.away);
        run.Step(2);
        EXPECT_EQ(run.Shown("DailyBonusPanel"), c.offered);
    }
}

// A phone's clock once set ahead left a date after today: the bonus comes today, and once taken
// it is today's, so the next start on the same day brings none and tomorrow's brings the next.
TEST(DailyDates, ADateAheadOfTodayGivesTodaysBonusOnceAndTheDaysGoOnFromThere) {
    Device device;
    engine::HeadlessBackend probe;
    const long long today = probe.clock().UnixSeconds() / kDay;
    testing_support::Stored(device, [&](engine::PrefsStore& p) {
        p.SetString("lastDailyBonusDate", DailyDate::FormatDate(today + 40));
    });
    {
        GameRun run(device, 1, true, 1080, 1920, /*dailyBonusDue=*/true);
        ASSERT_TRUE(run.Shown("DailyBonusPanel"));
        ASSERT_TRUE(run.Click("CloseButton"));
    }
    {
        GameRun again(device, 2, true, 1080, 1920, /*dailyBonusDue=*/true);
        EXPECT_FALSE(again.Shown("DailyBonusPanel")) << "taken today";
        again.backend().clock().Advance(static_cast<double>(kDay));
        DailyDate* date = again.engine().Find("Canvas")->GetComponent<DailyDate>();
        EXPECT_TRUE(date->CheckRangeOfDates()) << "tomorrow brings the next";
    }
}

TEST(DailyDates, FromTwentyThreeFiftyNineToOneMinutePastMidnightIsANewDay) {
    Device device;
    GameRun run(device, 1, true, 1080, 1920, true);
    auto& clock = run.backend().clock();
    // Move to 23:59 of the current day and take the offer.
    long long now = clock.UnixSeconds();
    // Next midnight, less a minute, less now. At 01:00 on day 10, now is 867600 and the step is
    // 950400 - 60 - 867600 = 82740 seconds.
    clock.Advance(static_cast<double>((now / kDay + 1) * kDay - 60 - now));
    DailyDate* date = run.engine().Find("Canvas")->GetComponent<DailyDate>();
    // The start of the run has already stored today, which would make the first check below false.
    run.prefs().DeleteKey("lastDailyBonusDate");
    EXPECT_TRUE(date->CheckRangeOfDates());
    EXPECT_FALSE(date->CheckRangeOfDates()) << "the same day brings one offer only";
    clock.Advance(120.0);
    EXPECT_TRUE(date->CheckRangeOfDates()) << "calendar days, not 24 hours";
}

TEST(DailyBonus, TheFourPayouts) {
    struct Case {
        int bonusIndex;
        const char* button;
        int coins;
        int undo;
    } cases[] = {{0, "CollectButton", 25, 0}, {0, "DoubleButton", 50, 0}, {1, "CollectButton", 0, 2},
                 {1, "DoubleButton", 0, 4}};
    for (const Case& c : cases) {
        Device device;
        GameRun run(device, 1, true, 1080, 1920, true);
        ASSERT_TRUE(run.Shown("DailyBonusPanel"));
        // The kind of bonus is read when the popup is shown: show it again with the case's kind.
        run.prefs().SetInt("BonusIndex", c.bonusIndex);
        run.panels().dailyBonusPanel->SetActive(false);
        run.panels().ShowDailyBonusPanel();
        run.Step();
        EXPECT_TRUE(run.Shown(c.bonusIndex == 0 ? "CoinBonus" : "UndoBonus"));
        // Coins are compared as a difference because a new player already holds 50, the fallback
        // used here; undos start from none, so their total is compared directly.
        int coins = run.prefs().GetInt("coin", 50);
        ASSERT_TRUE(run.Click(c.button)) << c.button;
        run.Step(8);
        EXPECT_EQ(run.prefs().GetInt("coin", 50) - coins, c.coins) << c.button << " " << c.bonusIndex;
        EXPECT_EQ(run.prefs().GetInt("undo", 0), c.undo) << c.button << " " << c.bonusIndex;
        EXPECT_FALSE(run.Shown("DailyBonusPanel"));
    }
}

TEST(DailyBonus, ClosingForfeitsTheDayAndAFailedVideoKeepsThePopup) {
    Device device;
    GameRun run(device, 1, true, 1080, 1920, true);
    run.platform().ads = engine::AdsMode::Fail;
    int coins = run.prefs().GetInt("coin", 50);
    ASSERT_TRUE(run.Click("DoubleButton"));
    EXPECT_TRUE(run.Shown("DailyBonusPanel"));
    EXPECT_TRUE(run.engine().Find("DoubleButton")->GetComponent<engine::ui::Button>()->interactable);
    // The date was stored when the offer was made, so closing without a payout still uses up the
    // day.
    ASSERT_TRUE(run.Click("CloseButton"));
    run.Step(8);
    EXPECT_FALSE(run.Shown("DailyBonusPanel"));
    EXPECT_EQ(run.prefs().GetInt("coin", 50), coins);
}

}  // namespace
