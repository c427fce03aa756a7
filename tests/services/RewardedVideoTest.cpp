// Rewarded videos as a network serves them: none offline; each plays on its card for five
// seconds, with the game paused behind it and nothing reaching the screens under it, and pays
// once at its end; a day (in universal time) has ten, counted in the stored profile, and then
// every button that offers one says there is none. A video left in the background, quit or
// killed pays nothing and loses nothing already paid.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/PlayerPrefs.h"
#include "engine/UiButton.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/rewards/DailyDate.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/services/AdManager.h"
#include "game/services/RewardedVideoCard.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::AdManager;
using States = tazzle::GameManager::States;

constexpr int kFrames = 60;  // a second
constexpr int kVideoFrames = tazzle::RewardedVideoCard::VideoSeconds * kFrames;

tazzle::CoinManager& CoinsOf(GameRun& run) { return *run.engine().Find("Canvas")->GetComponent<tazzle::CoinManager>(); }
int Coins(GameRun& run) { return CoinsOf(run).Coin(); }
std::string CoinsAndCharges(GameRun& run) {
    return "coins " + std::to_string(Coins(run)) + ", undo " + std::to_string(run.board().Model().undoStock);
}
bool CardUp(GameRun& run) { return run.Shown("VideoCard"); }
bool Pressable(GameRun& run, const std::string& name) {
    engine::GameObject* o = run.engine().Find(name);
    auto* button = o != nullptr ? o->GetComponent<engine::ui::Button>() : nullptr;
    return button != nullptr && button->interactable;
}

// The day the test clock starts on, as the profile stores it.
long long FirstDay() { return engine::HeadlessClock{}.unix / 86400; }
void StoredVideos(Device& device, const std::string& date, int count) {
    testing_support::Stored(device, [&](engine::PrefsStore& p) {
        p.SetString(AdManager::PrefsRewardedVideoDate, date);
        p.SetInt(AdManager::PrefsRewardedVideoCount, count);
    });
}
// What the device's storage holds, as the next start would read it.
int OnDisk(Device& device, const std::string& key) {
    engine::PrefsStore disk(device.storage);
    disk.Load();
    return disk.GetInt(key, -1);
}

Device Timed() {
    Device device;
    device.ads = engine::AdsMode::Timed;
    return device;
}

void Play(GameRun& run) {
    ASSERT_TRUE(run.Click("PlayButton"));
    run.Step(10);
}

// Every button that offers a video: how to reach it, and what it pays as a text that changes
// when it pays (exactly `pays` when given).
struct Offer {
    const char* what;
    bool dailyBonusDue;
    std::function<void(GameRun&)> reach;
    const char* button;
    std::function<std::string(GameRun&)> reward;
    const char* pays;
    States during, after;  // the game's state behind the card, and once it has gone
};

std::vector<Offer> Offers() {
    auto shortOfCoins = [](GameRun& r) {
        Play(r);
        r.Place(2, 15, 1);
        r.board().Spawn(nullptr);
        r.Step(30);
        CoinsOf(r).Coin(0);
        r.Step();
    };
    return {
        {"home's +25", false, [](GameRun&) {}, "CoinVideoButton", CoinsAndCharges, "coins 75, undo 0", States::Start,
         States::Start},
        {"the shop's FREE", false,
         [](GameRun& r) {
             ASSERT_TRUE(r.Click("Coins"));
             r.Step(30);
         },
         "CoinPack0Button", CoinsAndCharges, "coins 75, undo 0", States::Start, States::Start},
        {"the daily bonus's x2", true, [](GameRun& r) { r.Step(30); }, "DoubleButton", CoinsAndCharges, nullptr,
         States::Start, States::Start},
        {"the box's OPEN", false,
         [](GameRun& r) {
             Play(r);
             r.score().Score(600);
             r.Step(2);
             ASSERT_TRUE(r.Click("SurpriseBox"));
             r.Step(30);
         },
         "RVideoButton", CoinsAndCharges, nullptr, States::Pause, States::Pause},
        {"the hammer's video", false, shortOfCoins, "HammerButton",
         [](GameRun& r) { return std::to_string(static_cast<int>(r.board().Model().hammerVideo)); }, nullptr,
         States::Pause, States::Play},
        {"the trash's video", false, shortOfCoins, "TrashButton",
         [](GameRun& r) { return std::to_string(r.board().Model().trashVideoUsed); }, nullptr, States::Pause,
         States::Play},
        {"the undo's video", false,
         [](GameRun& r) {
             Play(r);
             r.DragFingerTo({1.925f, 0.2f});
             r.ReleaseAt({1.925f, 0.2f});
             ASSERT_TRUE(r.StepUntilSettled());
         },
         "UndoButton", [](GameRun& r) { return std::to_string(r.board().Model().undoUsed); }, nullptr, States::Pause,
         States::Play},
        {"the revive", false,
         [](GameRun& r) {
             Play(r);
             r.score().Score(80);
             r.game().GameOver();
             r.Step();
         },
         "ReviveButton", [](GameRun& r) { return r.game().missionStartedType; }, "revived", States::Pause,
         States::Play},
    };
}

TEST(RewardedVideos, EveryOfferPlaysItsVideoForFiveSecondsThenPaysOnce) {
    for (const Offer& offer : Offers()) {
        SCOPED_TRACE(offer.what);
        Device device = Timed();
        GameRun run(device, 3, true, 1080, 1920, offer.dailyBonusDue);
        offer.reach(run);
        const std::string unpaid = offer.reward(run);
        // Offline first: the warning (or, for the undo, a greyed button), and no video.
        run.platform().internet = false;
        run.Step(kFrames + 10);
        run.Click(offer.button);
        EXPECT_FALSE(CardUp(run)) << "offline";
        if (run.Shown("WarningPanel")) {
            ASSERT_TRUE(run.Click("OkButton"));
            run.Step(20);
        }
        run.platform().internet = true;
        run.Step(kFrames + 10);
        EXPECT_EQ(offer.reward(run), unpaid);

        ASSERT_TRUE(Pressable(run, offer.button));
        ASSERT_TRUE(run.Click(offer.button));
        const long long tapped = run.engine().time().frameCount;
        ASSERT_TRUE(CardUp(run));
        EXPECT_EQ(run.game().GameState(), offer.during) << "the game is paused behind the card";
        // Taps on the offer again and the back key reach nothing under the card: no second
        // video, no popup closed behind it (the box's would lose its prize).
        for (int i = 0; i < 3; ++i) {
            run.Click(offer.button);
            run.PressKey(engine::KeyCode::Escape);
        }
        run.StepUntil([&] { return run.engine().time().frameCount >= tapped + kVideoFrames - 20; });
        EXPECT_TRUE(CardUp(run)) << "it cannot be cut short";
        EXPECT_EQ(offer.reward(run), unpaid) << "nothing before the end";
        ASSERT_TRUE(run.StepUntil([&] { return !CardUp(run); }, 60));
        if (offer.pays != nullptr) {
            EXPECT_EQ(offer.reward(run), offer.pays);
        } else {
            EXPECT_NE(offer.reward(run), unpaid) << "paid at the end";
        }
        EXPECT_EQ(run.game().GameState(), offer.after);
        EXPECT_EQ(OnDisk(device, AdManager::PrefsRewardedVideoCount), 1) << "counted once, and written at once";
        const std::string paid = offer.reward(run);
        run.Step(kVideoFrames);
        EXPECT_EQ(offer.reward(run), paid) << "paid once";
    }
}

TEST(RewardedVideos, OnceTheDaysTenAreWatchedEveryOfferSaysThereIsNone) {
    for (const Offer& offer : Offers()) {
        SCOPED_TRACE(offer.what);
        Device device = Timed();
        StoredVideos(device, tazzle::DailyDate::FormatDate(FirstDay()), AdManager::MaxVideosPerDay);
        GameRun run(device, 3, true, 1080, 1920, offer.dailyBonusDue);
        offer.reach(run);
        const std::string unpaid = offer.reward(run);
        if (std::string(offer.button) == "ReviveButton") {
            EXPECT_FALSE(run.Shown("ReviveButton")) << "no revive is offered";
            EXPECT_TRUE(run.Shown("RetryButton"));
        } else {
            EXPECT_TRUE(run.Shown(offer.button)) << "shown";
            EXPECT_FALSE(Pressable(run, offer.button)) << "but greyed";
        }
        run.Click(offer.button);
        EXPECT_FALSE(CardUp(run));
        run.Step(kVideoFrames + kFrames);
        EXPECT_EQ(offer.reward(run), unpaid);
    }
}

// The complaint itself: ten taps on home's +25 took the coins from 50 to 300 at once.
TEST(RewardedVideos, TenVideosADayOutliveARestartAndAKillAndTheNextDayBringsTenMore) {
    Device device = Timed();
    Device killed;
    {
        GameRun run(device, 3);
        for (int video = 1; video <= AdManager::MaxVideosPerDay; ++video) {
            SCOPED_TRACE(video);
            ASSERT_TRUE(run.Click("CoinVideoButton"));
            ASSERT_TRUE(CardUp(run));
            ASSERT_TRUE(run.StepUntil([&] { return !CardUp(run); }, kVideoFrames + kFrames));
            EXPECT_EQ(Coins(run), 50 + 25 * video);
        }
        EXPECT_FALSE(Pressable(run, "CoinVideoButton")) << "the day's supply is spent";
        run.Click("CoinVideoButton");
        EXPECT_FALSE(CardUp(run));
        run.Step(kVideoFrames);
        EXPECT_EQ(Coins(run), 300);
        killed.storage = device.storage;
        killed.ads = device.ads;
    }
    for (Device* start : {&device, &killed}) {
        SCOPED_TRACE(start == &device ? "restarted" : "killed");
        GameRun run(*start, 4);
        EXPECT_EQ(Coins(run), 300);
        EXPECT_FALSE(Pressable(run, "CoinVideoButton"));
        run.Click("CoinVideoButton");
        EXPECT_FALSE(CardUp(run));

        // Midnight in universal time, with the game open: the button comes back by itself.
        run.backend().clock().Advance(24 * 3600);
        run.Step();
        EXPECT_TRUE(Pressable(run, "CoinVideoButton"));
        ASSERT_TRUE(run.Click("CoinVideoButton"));
        ASSERT_TRUE(run.StepUntil([&] { return !CardUp(run); }, kVideoFrames + kFrames));
        EXPECT_EQ(Coins(run), 325);
        EXPECT_EQ(run.engine().prefs().GetInt(AdManager::PrefsRewardedVideoCount), 1) << "the new day's first";
    }
}

TEST(RewardedVideos, OnlyTodaysStoredCountHoldsVideosBack) {
    const long long today = FirstDay();
    struct Case {
        const char* what;
        std::string date;
        int count;
        int left;
    } cases[] = {
        {"three watched today", tazzle::DailyDate::FormatDate(today), 3, 7},
        {"ten watched today", tazzle::DailyDate::FormatDate(today), 10, 0},
        // More than the game counts, or fewer: an entry it cannot have written, read as none.
        {"more than ten, as a hand-edited file may say", tazzle::DailyDate::FormatDate(today), 99, 10},
        {"a negative count", tazzle::DailyDate::FormatDate(today), -4, 10},
        {"ten yesterday", tazzle::DailyDate::FormatDate(today - 1), 10, 10},
        {"ten on a day after today (a clock once set ahead)", tazzle::DailyDate::FormatDate(today + 3), 10, 10},
        {"an unreadable date", "soon", 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device device = Timed();
        StoredVideos(device, c.date, c.count);
        GameRun run(device);
        EXPECT_EQ(AdManager::Instance->VideosLeftToday(), c.left);
        EXPECT_EQ(Pressable(run, "CoinVideoButton"), c.left > 0);
    }
}

// A phone pauses a video while the app is away. Seconds away, however many, are not seconds
// watched, and the one cut by leaving is played again.
TEST(RewardedVideos, TimeInTheBackgroundDoesNotWatchTheVideo) {
    Device device = Timed();
    GameRun run(device, 3);
    Play(run);
    run.Place(2, 15, 1);
    run.board().Spawn(nullptr);
    run.Step(30);
    CoinsOf(run).Coin(0);
    run.Step();
    engine::Ref<engine::GameObject> piece = run.board().nextHexGroup;
    ASSERT_TRUE(run.Click("TrashButton"));
    run.Step(2 * kFrames + 30);
    run.Background();
    run.Step(10 * kFrames);  // the frames go on while away
    run.Foreground(600.0);
    EXPECT_TRUE(CardUp(run));
    EXPECT_FALSE(run.board().Model().trashVideoUsed);
    EXPECT_FALSE(run.Shown("WelcomeBack")) << "the video is what the player comes back to";
    run.Step(2 * kFrames + 30);
    EXPECT_TRUE(CardUp(run)) << "two and a half seconds seen, and the one cut short to see again";
    ASSERT_TRUE(run.StepUntil([&] { return !CardUp(run); }, kFrames + 30));
    EXPECT_TRUE(run.board().Model().trashVideoUsed) << "the throw it paid for";
    EXPECT_EQ(run.game().GameState(), States::Play);
    run.Step(2 * kFrames);
    EXPECT_FALSE(piece) << "the piece was thrown";
    EXPECT_TRUE(run.board().nextHexGroup) << "and another came";
}

// What was paid before stays paid; the video cut short pays nothing and counts nothing, quit
// or killed, however often.
TEST(RewardedVideos, AVideoCutShortByAQuitOrAKillPaysNothingAndLosesNothing) {
    Device device = Timed();
    {
        GameRun run(device, 3);
        ASSERT_TRUE(run.Click("CoinVideoButton"));
        ASSERT_TRUE(run.StepUntil([&] { return !CardUp(run); }, kVideoFrames + kFrames));
        ASSERT_EQ(Coins(run), 75);
    }
    for (int round = 0; round < 6; ++round) {
        const bool kill = round % 2 == 1;
        SCOPED_TRACE((kill ? "killed, round " : "quit, round ") + std::to_string(round));
        Device killed;
        killed.ads = device.ads;
        {
            GameRun run(device, 3 + round);
            ASSERT_TRUE(run.Click("CoinVideoButton"));
            run.Step(kFrames * (1 + round % 4) + round);
            ASSERT_TRUE(CardUp(run));
            if (round >= 4) run.Background();  // away first (which saves), then gone
            killed.storage = device.storage;
        }
        GameRun again(kill ? killed : device, 9);
        EXPECT_EQ(Coins(again), 75);
        EXPECT_EQ(again.engine().prefs().GetInt(AdManager::PrefsRewardedVideoCount), 1);
        EXPECT_FALSE(CardUp(again));
        EXPECT_TRUE(Pressable(again, "CoinVideoButton"));
    }
    GameRun last(device, 20);
    ASSERT_TRUE(last.Click("CoinVideoButton"));
    ASSERT_TRUE(last.StepUntil([&] { return !CardUp(last); }, kVideoFrames + kFrames));
    EXPECT_EQ(Coins(last), 100);
    EXPECT_EQ(last.engine().prefs().GetInt(AdManager::PrefsRewardedVideoCount), 2);
}

}  // namespace
