// The publishing facade through the real scene: its entry points reach the subscribers of the
// scene that is loaded, never those of a scene that went away, and the one facade outlives the
// reloads; and the text helper.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "game/game/DontDestroyOnloadObject.h"
#include "game/game/GameManager.h"
#include "game/screens/PanelManager.h"
#include "game/screens/SettingsPanel.h"
#include "game/services/APIExtention.h"
#include "game/services/PublishingService.h"
#include "game/services/SoundManager.h"
#include "support/GameFixture.h"

namespace {

using tazzle::PublishingService;
using testing_support::Device;
using testing_support::GameRun;

PublishingService& Publishing() { return *PublishingService::Instance; }

engine::AudioSource& Music() { return *tazzle::DontDestroyOnloadObject::Instance->GetComponent<engine::AudioSource>(); }

struct SubscriberCounts {
    size_t mute, unmute, sessionShown, sessionHidden, videos, loginSucceeded, loginFailed, logout;
    bool operator==(const SubscriberCounts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SubscriberCounts& c) {
    return os << "mute " << c.mute << ", unmute " << c.unmute << ", session " << c.sessionShown << "/"
              << c.sessionHidden << ", videos " << c.videos << ", login " << c.loginSucceeded << "/" << c.loginFailed
              << ", logout " << c.logout;
}

SubscriberCounts Counts() {
    PublishingService& p = Publishing();
    return {p.OnMuteSound.size(),
            p.OnUnmuteSound.size(),
            p.OnSessionStartShown.size(),
            p.OnSessionStartHidden.size(),
            p.OnRewardedVideoAvailabilityChanged.size(),
            p.OnGameServicesLoginSucceeded.size(),
            p.OnGameServicesLoginFailed.size(),
            p.OnGameServicesLogout.size()};
}

// Each event, raised the way the platform would, does what its subscriber in the loaded scene
// is for: silence and sound, the music paused for a session screen, the video button, the
// settings popup's game-services button.
void EveryEventReachesTheLoadedScene(GameRun& run) {
    ASSERT_TRUE(run.StepUntil([] { return Music().isPlaying(); }, 120));

    Publishing().OnPauseGameMusicEvent(true);
    EXPECT_FLOAT_EQ(run.engine().masterVolume(), 0.0f);
    EXPECT_TRUE(Music().mute());
    Publishing().OnPauseGameMusicEvent(false);
    EXPECT_FLOAT_EQ(run.engine().masterVolume(), 1.0f);
    EXPECT_FALSE(Music().mute());

    Publishing().OnSessionStartShown.Invoke();
    EXPECT_FALSE(Music().isPlaying());
    Publishing().OnSessionStartHidden.Invoke();
    EXPECT_TRUE(Music().isPlaying());

    // The home screen's video button follows the video's availability, whatever the event says.
    if (run.Shown("HomePanel")) {
        auto* videoButton = run.engine().Find("CoinVideoButton")->GetComponent<engine::ui::Button>();
        run.platform().ads = engine::AdsMode::None;
        Publishing().OnRewardedVideoAvailabilityChanged.Invoke(true);
        EXPECT_FALSE(videoButton->interactable);
        run.platform().ads = engine::AdsMode::Instant;
        Publishing().OnRewardedVideoAvailabilityChanged.Invoke(false);
        EXPECT_TRUE(videoButton->interactable);
    }

    // The popup subscribes when it is first shown.
    run.panels().ShowSettingsPanel();
    run.Step(2);
    auto* settings = run.engine().Find("Canvas")->GetComponentInChildren<tazzle::SettingsPanel>();
    ASSERT_NE(settings, nullptr);
    engine::ui::Image* gpgs = settings->GpgsButton.get();
    ASSERT_NE(gpgs, nullptr);
    for (const auto& raise : std::vector<void (*)()>{[] { Publishing().OnSocialLoggedIn(true); },
                                                     [] { Publishing().OnSocialLoggedIn(false); },
                                                     [] { Publishing().LogoutGameServices(); }}) {
        gpgs->sprite = nullptr;
        raise();
        EXPECT_EQ(gpgs->sprite, settings->SignOutImage);
    }
    run.panels().CloseSettingsPanel();
    ASSERT_TRUE(run.StepUntil([&] { return !run.Shown("SettingsPanel"); }, 120));

    // Nobody listens to these in this game: raising them changes nothing.
    Publishing().OnSceneTransitionShown.Invoke();
    Publishing().OnNewSession.Invoke();
    Publishing().OnRestartGame.Invoke();
    EXPECT_TRUE(Music().isPlaying());
}

TEST(Publishing, EventsReachTheSceneLoadedAndNotTheOnesThatWentAway) {
    Device device;
    GameRun run(device);
    PublishingService* facade = PublishingService::Instance;
    ASSERT_NE(facade, nullptr);
    EXPECT_TRUE(facade->AreAdsEnabled());
    EXPECT_TRUE(facade->IsLoggedInGameServices());
    {
        SCOPED_TRACE("first scene");
        EveryEventReachesTheLoadedScene(run);
    }
    const SubscriberCounts first = Counts();

    // A retry and the way home both reload the scene; each scene subscribes anew.
    for (int reload = 0; reload < 3; ++reload) {
        SCOPED_TRACE("reload " + std::to_string(reload + 1));
        if (run.Shown("HomePanel")) {
            ASSERT_TRUE(run.Click("PlayButton"));
        }
        if (reload % 2 == 0) {
            run.game().Retry(false);
        } else {
            run.game().CallBackToMainMenuLocation();
        }
        run.Step(3);
        EXPECT_EQ(PublishingService::Instance, facade) << "the one facade outlives the reload";
        int facades = 0;
        for (const auto& root : run.engine().roots()) facades += root->name == "PublishingService" ? 1 : 0;
        EXPECT_EQ(facades, 1) << "the copy the reload made removed itself";
        // A subscriber left behind would be called on a destroyed component here.
        EveryEventReachesTheLoadedScene(run);
        EXPECT_EQ(Counts(), first) << "the scene that went away took its subscriptions with it";
    }
}

// The platform's own adverts answer through the facade: the receiver hears once, and one that
// asks for another video from inside its answer keeps the new receiver.
TEST(Publishing, ARewardedVideoResultReachesItsReceiverOnce) {
    Device device;
    GameRun run(device);
    std::vector<bool> heard;
    Publishing().OnRewardedAdDidClosedWithResultEvent(true);  // nobody waits: nothing happens
    Publishing().mRewardedVideoResultDelegate = [&](bool ok) {
        heard.push_back(ok);
        Publishing().mRewardedVideoResultDelegate = [&](bool again) { heard.push_back(again); };
    };
    Publishing().OnRewardedAdDidClosedWithResultEvent(false);
    ASSERT_TRUE(static_cast<bool>(Publishing().mRewardedVideoResultDelegate)) << "the one asked for inside";
    Publishing().OnRewardedAdDidClosedWithResultEvent(true);
    Publishing().OnRewardedAdDidClosedWithResultEvent(true);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_FALSE(static_cast<bool>(Publishing().mRewardedVideoResultDelegate));
}

TEST(APIExtention, CorrectStringTakesOutEveryCarriageReturnAndNothingElse) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"Beat my score! #Tazzle", "Beat my score! #Tazzle"},
        {"two\nlines\n", "two\nlines\n"},
        {"two\r\nlines\r\n", "two\nlines\n"},
        {"\r\r\r", ""},
        {"old\rmac", "oldmac"},
        {std::string("nul\0kept\r", 9), std::string("nul\0kept", 8)},
    };
    for (const auto& c : cases) EXPECT_EQ(tazzle::APIExtention::CorrectString(c.in), c.out) << c.in;
}

}  // namespace
