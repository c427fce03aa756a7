// The window's picture is repaired frame by frame, only where something changed. Through real
// play (drags, turns, merges, coins, bombs, popups) the repaired picture must stay exactly the
// one a full redraw of the same frame gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "AutoPlayer.h"
#include "SdlTestSupport.h"
#include "BotInputBackend.h"
#include "OffscreenSdl.h"
#include "content/GameScene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"
#include "engine/sdl/SdlBackend.h"
#include "game/game/GameManager.h"
#include "game/tutorial/TipController.h"

namespace {

using sdltest::Compare;
using sdltest::Difference;

struct Screen {
    const char* name;
    int width, height;
    // Blasts and cards there are big enough for the helper thread to take a share of the
    // repairs, which must not change a pixel either.
    bool shared;
};

class KeptFrame : public ::testing::TestWithParam<Screen> {};

TEST_P(KeptFrame, RepairedFramesMatchAFullRedrawThroughBotPlay) {
    std::string error;
    auto device = tools::CreateOffscreenSdl(GetParam().width, GetParam().height, error);
    ASSERT_NE(device, nullptr) << error;

    tools::BotInputBackend input(*device);
    engine::MemoryStorage storage;
    engine::PrefsStore prefs(storage);
    prefs.Load();
    prefs.SetInt(tazzle::TipController::KeyTipStatus, 3);
    engine::ScriptedPlatform platform;
    tazzle::GameManager::DeveloperShortcuts = true;
    engine::SetLogQuiet(true);  // the developer key's game over announces itself
    {
        engine::Engine e(input, platform, prefs, 11);
        content::InstallArt(e);
        e.SetSceneBuilder(content::BuildGameScene);
        e.LoadScene();

        int frames = 0;
        int compared = 0;
        int failures = 0;
        // Every frame drawn, as in a window that keeps up.
        auto step = [&](bool) {
            // The developer key ends the game early, so the game-over screens, the retry and
            // the scene reload are in the run too.
            if (frames == 1500) {
                engine::InputEvent key;
                key.kind = engine::InputEvent::Kind::Key;
                key.key = engine::KeyCode::A;
                input.Push(key);
            }
            e.Step(true);
            ++frames;
            // Every third frame: often enough to catch a repair that left a trace, which
            // would stay on screen until something else redrew the spot.
            if (frames % 3 == 0 && failures < 3) {
                engine::Image kept, full;
                if (device->CaptureKeptFrame(kept) && device->Capture(full)) {
                    ++compared;
                    Difference d = Compare(kept, full);
                    if (d.count != 0) {
                        ++failures;
                        ADD_FAILURE() << "frame " << frames << ": " << d.count << " pixels differ, first at (" << d.firstX
                                      << ", " << d.firstY << ")";
                    }
                }
            }
            return frames < 4500 && !e.QuitRequested();
        };
        tools::AutoplayStyle windowed;
        windowed.dragFrames = 12;
        windowed.restFrames = 20;
        tools::AutoPlayer bot(e, [&](const engine::InputEvent& ev) { input.Push(ev); }, step, windowed);
        const tools::AutoplayStats& played = bot.Play(2);
        EXPECT_GE(played.games, 1);
        EXPECT_GT(compared, 1000);
        engine::SdlStats stats = device->Stats();
        // Most frames of play are repairs, not full redraws.
        EXPECT_GT(stats.partialRedraws, 4 * stats.fullRedraws);
        if (GetParam().shared) {
            EXPECT_GT(stats.sharedRedraws, 20u);
            if (std::thread::hardware_concurrency() > 1) {
                EXPECT_GT(stats.helperParts, 0u);
            }
        }
        e.Quit();
    }
    tazzle::GameManager::DeveloperShortcuts = false;
    engine::SetLogQuiet(false);
}

INSTANTIATE_TEST_SUITE_P(Screens, KeptFrame,
                         ::testing::Values(Screen{"phone", 360, 640, false}, Screen{"largePhone", 720, 1280, true}),
                         [](const ::testing::TestParamInfo<Screen>& s) { return std::string(s.param.name); });

}  // namespace
