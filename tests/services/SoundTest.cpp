// Sound and music settings, the music across reloads, and its pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/GameSounds.h"
#include "content/MusicStarter.h"
#include "engine/Audio.h"
#include "game/game/DontDestroyOnloadObject.h"
#include "game/game/GameManager.h"
#include "game/services/SoundManager.h"
#include "game/services/SoundToggle.h"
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

// The loop is made while the game runs, so it starts within the first second, not at once.
bool MusicStarts(GameRun& run) {
    return run.StepUntil([&] { return Music(run).isPlaying(); }, 60);
}

TEST(Sound, AFreshInstallHasBothOnAndTheMusicPlays) {
    Device device;
    GameRun run(device);
    EXPECT_FALSE(Sound(run).SoundMute());
    EXPECT_FALSE(Sound(run).MusicMute());
    EXPECT_TRUE(MusicStarts(run));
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
    ASSERT_TRUE(MusicStarts(run));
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

// A loop of its own, so the test sees it made from nothing whatever ran before in this
// process: nothing on the first frame, then a slice a frame, and a pause asked for before it
// was whole holds once it starts.
TEST(Sound, LateMusicStartsWhenWholeAndKeepsAPauseAskedBefore) {
    Device device;
    GameRun run(device, 1, true);
    content::MusicLoopMaker loop;
    engine::GameObject* carrier = run.engine().CreateObject("LateMusic");
    auto* source = carrier->AddComponent<engine::AudioSource>();
    source->loop = true;
    auto* starter = carrier->AddComponent<content::MusicStarter>();
    starter->source = source;
    starter->music = &loop;
    run.Step();
    EXPECT_FALSE(loop.Done()) << "a frame's slice is far less than the loop";
    source->Pause();
    ASSERT_TRUE(run.StepUntil([&] { return loop.Done(); }, 5000));
    run.Step();
    EXPECT_EQ(source->clip, &loop.Clip());
    EXPECT_FALSE(source->isPlaying()) << "still paused";
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(*loop.Clip().samples, *content::Music().samples) << "made in slices, the same loop";
    // Notes are made a few thousand samples at a time: one picked up anywhere but where it
    // left off would click.
    const std::vector<float>& samples = *loop.Clip().samples;
    float jump = 0.0f;
    for (std::size_t i = 1; i < samples.size(); ++i) jump = std::max(jump, std::abs(samples[i] - samples[i - 1]));
    // The loop as it should be moves at most 0.0102 from one sample to the next; a note
    // restarting its phase jumps by ten times that, its decay by half as much again.
    EXPECT_LT(jump, 0.013f);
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

// The toggles show what is heard, chained as a player flips them: sound off silences the music
// and its toggle with it (which cannot be pressed then); sound back on brings the music toggle
// back as it was, on or off.
TEST(Sound, WithSoundOffTheMusicToggleShowsOffAndComesBackAsItWas) {
    Device device;
    GameRun run(device);
    run.panels().ShowSettingsPanel();
    run.Step(2);
    auto shows = [&](const char* toggle) {
        return run.engine().Find(toggle)->transform().Find("Switch")->Find("Icon")->gameObject()->activeSelf();
    };
    auto press = [&](const char* toggle) {
        run.engine().Find(toggle)->GetComponent<tazzle::SoundToggle>()->button->Click();
        run.Step();
    };
    for (bool musicOn : {true, false}) {
        SCOPED_TRACE(musicOn ? "music on" : "music off");
        if (shows("MusicToggle") != musicOn) press("MusicToggle");
        ASSERT_EQ(shows("MusicToggle"), musicOn);
        press("SoundToggle");
        EXPECT_FALSE(shows("SoundToggle"));
        EXPECT_FALSE(shows("MusicToggle")) << "sound off: no music is heard either";
        auto* musicButton = run.engine().Find("MusicToggle")->GetComponent<tazzle::SoundToggle>()->button.get();
        EXPECT_FALSE(musicButton->interactable);
        EXPECT_EQ(Sound(run).MusicMute(), !musicOn) << "the music's own setting is kept";
        press("SoundToggle");
        EXPECT_TRUE(shows("SoundToggle"));
        EXPECT_EQ(shows("MusicToggle"), musicOn) << "back as it was";
        EXPECT_TRUE(musicButton->interactable);
    }
}

}  // namespace
