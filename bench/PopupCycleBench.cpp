// Frame times where many pixels change at once, through the real SDL backend (offscreen
// driver, every frame drawn into the window surface), at phone screen sizes: popups opening
// and closing over a game in play again and again, and the first frames of a cold start with
// the game-over panel coming up.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameStats.h"
#include "OffscreenSdl.h"
#include "InputScript.h"
#include "content/GameScene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"
#include "engine/sdl/SdlBackend.h"
#include "game/game/GameManager.h"

namespace {

constexpr int kCycleFrames = 480;
// Past the daily bonus and into a game.
constexpr int kFirstCycleFrame = 100;

// Pause, resume, shop, close, pause, settings, back, back: a popup opens or closes every
// second, and every one of them scales and fades.
std::string PopupCycleScript(int cycles) {
    std::string s = "20 click CloseButton\n40 click PlayButton\n";
    const char* steps[] = {"click PauseButton",  "click ResumeButton",          "click Coins", "click CloseButton",
                           "click PauseButton",  "click PauseSettingsButton", "key escape",  "key escape"};
    for (int c = 0; c < cycles; ++c) {
        for (int i = 0; i < 8; ++i) {
            s += std::to_string(kFirstCycleFrame + c * kCycleFrames + i * (kCycleFrames / 8)) + " " + steps[i] + "\n";
        }
    }
    return s;
}

struct SdlSession {
    std::unique_ptr<engine::SdlBackend> device;
    std::unique_ptr<app::ScriptedBackend> backend;
    engine::MemoryStorage storage;
    engine::PrefsStore prefs{storage};
    engine::ScriptedPlatform platform;
    std::unique_ptr<engine::Engine> engine;
    std::string error;

    SdlSession(int width, int height, const std::string& script) {
        device = tools::CreateOffscreenSdl(width, height, error);
        if (!device) return;
        std::vector<app::ScriptCommand> commands;
        if (!app::ParseScript(script, commands, error)) {
            device.reset();
            return;
        }
        backend = std::make_unique<app::ScriptedBackend>(*device, std::move(commands));
        engine::SetLogQuiet(true);
        prefs.Load();
        prefs.SetInt("TipStatus", 3);
        tazzle::GameManager::GameStart = true;
        engine = std::make_unique<engine::Engine>(*backend, platform, prefs, 7);
        backend->Attach(*engine);
        content::InstallArt(*engine);
        engine->SetSceneBuilder(content::BuildGameScene);
        engine->LoadScene();
    }
    ~SdlSession() {
        if (engine) engine->Quit();
        engine.reset();
        engine::SetLogQuiet(false);
    }
};

void Report(benchmark::State& state, const tools::FrameStats& frames) {
    state.counters["p50_ms"] = frames.PercentileMs(50.0);
    state.counters["p99_ms"] = frames.PercentileMs(99.0);
    state.counters["p99.9_ms"] = frames.PercentileMs(99.9);
    state.counters["max_ms"] = frames.MaxMs();
    state.counters["over_16.7ms"] = static_cast<double>(frames.CountOverMs(1000.0 / 60.0));
    state.counters["frames"] = static_cast<double>(frames.Count());
}

// 45 cycles of popups over a game in play; the frames from the first cycle on.
void BM_PopupCycleSdl(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int cycles = 45;
    tools::FrameStats frames;
    tools::FrameStats animating;
    for (auto _ : state) {
        SdlSession s(width, height, PopupCycleScript(cycles));
        if (!s.engine) {
            state.SkipWithError(s.error.c_str());
            return;
        }
        const int last = kFirstCycleFrame + cycles * kCycleFrames;
        for (int f = 1; f <= last; ++f) {
            if (f < kFirstCycleFrame) {
                s.engine->Step(true);
                continue;
            }
            frames.Step(*s.engine, true);
            // An opening takes 14 frames and a closing 7, from the frame of the tap.
            if ((f - kFirstCycleFrame) % (kCycleFrames / 8) < 15) animating.AddMs(frames.LastMs());
        }
    }
    Report(state, frames);
    state.counters["animating_p50_ms"] = animating.PercentileMs(50.0);
    state.counters["animating_p99_ms"] = animating.PercentileMs(99.0);
}
BENCHMARK(BM_PopupCycleSdl)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Args({1440, 3120})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A cold start up to a game lost: the first five frames, the home screen's, and the frames
// the game-over panel first appears on. The largest of each, over a few starts.
void BM_FirstFramesSdl(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    tools::FrameStats firstFive;
    tools::FrameStats gameOver;
    for (auto _ : state) {
        SdlSession s(width, height, "20 click CloseButton\n40 click PlayButton\n60 key a\n");
        if (!s.engine) {
            state.SkipWithError(s.error.c_str());
            return;
        }
        tazzle::GameManager::DeveloperShortcuts = true;
        for (int f = 1; f <= 200; ++f) {
            tools::FrameStats& into = f <= 5 ? firstFive : gameOver;
            if (f <= 5 || f >= 60) {
                into.Step(*s.engine, true);
            } else {
                s.engine->Step(true);
            }
        }
        tazzle::GameManager::DeveloperShortcuts = false;
    }
    state.counters["first5_max_ms"] = firstFive.MaxMs();
    state.counters["first_frame_ms"] = firstFive.Count() > 0 ? firstFive.AtMs(0) : 0.0;
    state.counters["game_over_max_ms"] = gameOver.MaxMs();
}
BENCHMARK(BM_FirstFramesSdl)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Args({1440, 3120})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
