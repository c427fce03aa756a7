// Sound and music settings, the music across reloads, and its pause.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "game/game/DontDestroyOnloadObject.h"
#include "game/game/GameManager.h"
#include "game/services/SoundManager.h"
#include "engine/UiButton.h"
#include "game/screens/PanelManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::SoundManager;

SoundManager& Sound(GameRun& run) { return *run.engine().Find("Canvas")->GetComponent<SoundManager>(); }
engine::AudioSource& Music(GameRun& /*run*/) {
    return *tazzle::DontDestroyOnloadObject::Instance->GetComponent<engine::AudioSource>();
}

TEST(Sound, AFreshInstallHasBothOnAndTheMusicPlays) {
    Device device;
    GameRun run(device);
    EXPECT_FALSE(Sound(run).SoundMute());
    EXPECT_FALSE(Sound(run).MusicMute());
    EXPECT_TRUE(Music(run).isPlaying());
    EXPECT_FLOAT_EQ(run.engine().masterVolume(), 1.0f);
}

// With no sound device nothing is made for it: no music loop, and every setting and pause
// still works on the silent source.
TEST(Sound, WithoutASoundDeviceNoMusicIsMadeAndTheSettingsStillWork) {
    Device device;
    device.soundDevice = false;
    GameRun run(device);
    EXPECT_EQ(Music(run).clip, nullptr);
    Sound(run).MusicMute(true);
    Sound(run).SoundMute(true);
    Sound(run).MusicPause(true);
    Sound(run).MusicPause(false);
    Sound(run).MusicMute(false);
    ASSERT_TRUE(run.Click("PlayButton"));
    run.Step(30);
    EXPECT_FALSE(Music(run).isPlaying());
}

TEST(Sound, SoundOffSilencesEverythingMusicOffOnlyTheMusic) {
    struct Case {
        bool soundMute, musicMute;
        float master;
        bool musicHeard;
    } cases[] = {{false, false, 1.0f, true}, {true, false, 0.0f, false}, {false, true, 1.0f, false},
                 {true, true, 0.0f, false}};
    for (const Case& c : cases) {
        Device device;
        {
            GameRun run(device);
            Sound(run).SoundMute(c.soundMute);
            Sound(run).MusicMute(c.musicMute);
        }
        GameRun run(device);  // stored and applied at the next start
        EXPECT_EQ(Sound(run).SoundMute(), c.soundMute);
        EXPECT_EQ(Sound(run).MusicMute(), c.musicMute);
        EXPECT_FLOAT_EQ(run.engine().masterVolume(), c.master);
        EXPECT_EQ(!Music(run).mute(), c.musicHeard) << c.soundMute << c.musicMute;
    }
}

TEST(Sound, TheMusicRunsOnAcrossAReloadAndItsPauseOutlastsASettingChange) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("PlayButton"));
    engine::AudioSource* before = &Music(run);
    run.game().Retry(false);
    run.Step(3);
    EXPECT_EQ(&Music(run), before) << "the same carrier survives";
    EXPECT_TRUE(Music(run).isPlaying());
    int carriers = 0;
    for (const auto& r : run.engine().roots()) carriers += r->name == "DontDestroyOnloadObject" ? 1 : 0;
    EXPECT_EQ(carriers, 1) << "the copy made by the reload went away";

    Sound(run).MusicPause(true);
    EXPECT_FALSE(Music(run).isPlaying());
    Sound(run).MusicMute(true);
    Sound(run).MusicMute(false);
    EXPECT_FALSE(Music(run).isPlaying()) << "turning the music on does not resume a pause";
    Sound(run).MusicPause(false);
    EXPECT_TRUE(Music(run).isPlaying());
}

TEST(Sound, TheToggleOnTheSettingsPopupFlipsAndShowsTheSetting) {
    Device device;
    GameRun run(device);
    run.panels().ShowSettingsPanel();
    run.Step(2);
    EXPECT_TRUE(run.Shown("SoundToggle"));
    engine::GameObject* toggle = run.engine().Find("SoundToggle");
    ASSERT_TRUE(run.Click("Switch"));
    EXPECT_TRUE(Sound(run).SoundMute());
    EXPECT_EQ(run.prefs().GetInt("SoundMute", 0), 1);
    EXPECT_FALSE(toggle->transform().Find("Switch")->Find("Icon")->gameObject()->activeSelf());
    EXPECT_TRUE(toggle->transform().Find("Switch")->Find("IconOff")->gameObject()->activeSelf());
}

}  // namespace
