// What a skin switch costs the frame it happens on, and the frames after it, through the real
// SDL backend (offscreen driver, every frame drawn) at phone screen sizes: the header's palette
// pressed again and again in a game in play. A switch paints the other skin's sheet, readies it
// for drawing and draws the whole screen anew from it, all in the frame of the press.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "FrameStats.h"
#include "InputScript.h"
#include "OffscreenSdl.h"
#include "content/GameScene.h"
#include "content/Layout.h"
#include "content/art/SheetCache.h"
#include "content/art/SkinSheet.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"
#include "engine/sdl/SdlBackend.h"
#include "game/game/GameManager.h"

namespace {

constexpr int kFirstSwitchFrame = 100;  // past the daily bonus and into a game
constexpr int kSwitchEvery = 60;
constexpr int kSwitches = 20;

std::string SwitchScript() {
    std::string s = "20 click CloseButton\n40 click PlayButton\n";
    for (int i = 0; i < kSwitches; ++i) {
        s += std::to_string(kFirstSwitchFrame + i * kSwitchEvery) + " click SkinButton\n";
    }
    return s;
}

// A click presses on its frame and lets go on the next: the skin switches on that one.
void BM_SkinSwitchSdl(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    tools::FrameStats switching;  // the frame the skin switches on
    tools::FrameStats after;      // the two frames after it
    tools::FrameStats rest;       // every other frame of the game
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<engine::SdlBackend> device = tools::CreateOffscreenSdl(width, height, error);
        std::vector<app::ScriptCommand> commands;
        if (!device || !app::ParseScript(SwitchScript(), commands, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        app::ScriptedBackend backend(*device, std::move(commands));
        engine::MemoryStorage storage;
        engine::PrefsStore prefs(storage);
        engine::ScriptedPlatform platform;
        engine::SetLogQuiet(true);
        prefs.Load();
        prefs.SetInt("TipStatus", 3);
        tazzle::GameManager::GameStart = true;
        auto e = std::make_unique<engine::Engine>(backend, platform, prefs, 7);
        backend.Attach(*e);
        content::InstallArt(*e);
        e->SetSceneBuilder(content::BuildGameScene);
        e->LoadScene();
        const int last = kFirstSwitchFrame + kSwitches * kSwitchEvery;
        for (int f = 1; f < last; ++f) {
            if (f <= kFirstSwitchFrame) {
                e->Step(true);
                continue;
            }
            const int since = (f - kFirstSwitchFrame) % kSwitchEvery;
            (since == 1 ? switching : since <= 3 ? after : rest).Step(*e, true);
        }
        e->Quit();
        e.reset();
        engine::SetLogQuiet(false);
    }
    state.counters["switch_p50_ms"] = switching.PercentileMs(50.0);
    state.counters["switch_max_ms"] = switching.MaxMs();
    state.counters["switch_wall_p50_ms"] = switching.WallPercentileMs(50.0);
    state.counters["switch_wall_max_ms"] = switching.WallMaxMs();
    state.counters["after_max_ms"] = after.MaxMs();
    state.counters["rest_p99_ms"] = rest.PercentileMs(99.0);
    state.counters["switches"] = static_cast<double>(switching.Count());
}
BENCHMARK(BM_SkinSwitchSdl)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Args({1125, 2436})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The part of a switch that paints: the other skin's whole sheet at the screen's scale.
void BM_SkinSheetPaint(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    engine::Canvas reference;
    const content::ArtScale scale{content::WorldPixelsPerUnit(height), reference.ScaleFactor(width, height)};
    int skin = 0;
    for (auto _ : state) {
        engine::Atlas sheet = content::SkinSheet(skin, scale);
        benchmark::DoNotOptimize(sheet.premultiplied.get());
        skin = 1 - skin;
    }
}
BENCHMARK(BM_SkinSheetPaint)->Args({540, 960})->Args({1080, 1920})->Args({1125, 2436})->Unit(benchmark::kMillisecond);

// The same sheets read back from a cache folder a run before filled: what a start or a switch
// with a warm cache costs instead of the painting.
void BM_SkinSheetKept(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    engine::Canvas reference;
    const content::ArtScale scale{content::WorldPixelsPerUnit(height), reference.ScaleFactor(width, height)};
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tazzle-bench-kept-sheets";
    std::filesystem::remove_all(folder);
    content::KeepSheetsIn(folder.string());
    for (int skin = 0; skin < 2; ++skin) content::SkinSheet(skin, scale);
    if (!content::WaitForKeptSheets(30.0)) state.SkipWithError("the sheets were not kept");
    const int read = content::KeptSheetCounts().read;
    int skin = 0;
    for (auto _ : state) {
        engine::Atlas sheet = content::SkinSheet(skin, scale);
        benchmark::DoNotOptimize(sheet.premultiplied.get());
        skin = 1 - skin;
    }
    if (content::KeptSheetCounts().read - read != static_cast<int>(state.iterations())) {
        state.SkipWithError("a sheet was painted, not read");
    }
    content::KeepSheetsIn("");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SkinSheetKept)->Args({540, 960})->Args({1080, 1920})->Args({1440, 3120})->Unit(benchmark::kMillisecond);

}  // namespace
