// Resident memory through an hour of the bot's windowed play at 1440 x 3120: 216,000 frames
// through the real SDL backend (offscreen driver), unpaced. Every cache of the backend ages by
// presented frames, not by the clock, so these frames keep and forget what an hour at sixty a
// second does, in a few minutes. Reports the resident memory after the first minute's frames,
// the most it reached after that and at the end, and the ratio of the most to the first
// minute's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "AutoPlayer.h"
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

namespace {

constexpr long long kFramesAMinute = 3600;

double ResidentMib() {
    double kib = 0.0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atof(line + 6);
        }
        std::fclose(f);
    }
    return kib / 1024.0;
}

void BM_WindowedBotMemorySdl(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const long long frameLimit = state.range(2);
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<engine::SdlBackend> device = tools::CreateOffscreenSdl(width, height, error);
        if (!device) {
            state.SkipWithError(error.c_str());
            return;
        }
        tools::BotInputBackend backend(*device);
        engine::MemoryStorage storage;
        engine::PrefsStore prefs{storage};
        engine::ScriptedPlatform platform;
        engine::SetLogQuiet(true);
        prefs.Load();
        prefs.SetInt("TipStatus", 3);
        tazzle::GameManager::GameStart = true;
        tazzle::GameManager::DeveloperShortcuts = true;
        engine::Engine e(backend, platform, prefs, 3);
        content::InstallArt(e);
        e.SetSceneBuilder(content::BuildGameScene);
        e.LoadScene();
        double firstMinute = 0.0, most = 0.0, last = 0.0;
        const bool curve = std::getenv("TAZZLE_MEMORY_CURVE") != nullptr;
        long long frames = 0;
        tools::AutoplayStyle style = tools::AutoplayStyle::InWindow();
        style.seed = 3;
        tools::AutoPlayer bot(
            e, [&](const engine::InputEvent& event) { backend.Push(event); },
            [&](bool) {
                e.Step(true);
                ++frames;
                if (frames % kFramesAMinute == 0) {
                    last = ResidentMib();
                    const long long minute = frames / kFramesAMinute;
                    if (minute == 1) firstMinute = last;
                    if (minute == 10 || minute == 30) state.counters["rss_minute_" + std::to_string(minute) + "_mib"] = last;
                    most = std::max(most, last);
                    // The whole curve, for a closer look: TAZZLE_MEMORY_CURVE=1.
                    if (curve) {
                        const engine::SdlStats st = device->Stats();
                        std::fprintf(stderr, "minute %lld: %.1f MiB; sprites %.1f MiB (%zu), halvings %.1f MiB, text %.1f MiB (%zu lines, %zu fonts)\n",
                                     minute, last, static_cast<double>(st.spriteBytes) / 1048576.0, st.cachedSprites,
                                     static_cast<double>(st.halvingBytes) / 1048576.0,
                                     static_cast<double>(st.textBytes) / 1048576.0, st.cachedTextLines, st.openFonts);
                    }
                }
                return frames < frameLimit;
            },
            style);
        const tools::AutoplayStats& stats = bot.Play(1000000);
        e.Quit();
        tazzle::GameManager::DeveloperShortcuts = false;
        engine::SetLogQuiet(false);
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["games"] = static_cast<double>(stats.games);
        state.counters["rss_first_minute_mib"] = firstMinute;
        state.counters["rss_max_mib"] = most;
        state.counters["rss_end_mib"] = last;
        state.counters["max_over_first_minute"] = firstMinute > 0.0 ? most / firstMinute : 0.0;
        state.counters["memory_trims"] = static_cast<double>(device->Stats().memoryTrims);
        state.counters["invariant_failures"] = stats.invariantFailures;
    }
}
BENCHMARK(BM_WindowedBotMemorySdl)->Args({1440, 3120, 216000})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
