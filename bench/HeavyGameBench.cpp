// Frame times of heavy play, every frame drawn: the bot dropping pieces (through the pointer)
// onto nearly full boards laid out to set off long cascades and bombs, and whole bot games.
// Each runs headless and again through the real SDL backend (offscreen driver, its pixels
// drawn and sent to the window surface), and reports the time of Engine::Step(true) per frame
// as percentiles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "AutoPlayer.h"
#include "BotInputBackend.h"
#include "FrameStats.h"
#include "OffscreenSdl.h"
#include "content/GameScene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"
#include "engine/sdl/SdlBackend.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"

namespace {

using tazzle::HexGridManager;

enum class Device { Headless, Sdl };

std::unique_ptr<engine::Backend> MakeDevice(Device kind) {
    if (kind == Device::Headless) return std::make_unique<engine::HeadlessBackend>(540, 960);
    std::string error;
    return tools::CreateOffscreenSdl(540, 960, error);
}

struct HeavySession {
    std::unique_ptr<engine::Backend> device;
    std::unique_ptr<tools::BotInputBackend> backend;
    engine::MemoryStorage storage;
    engine::PrefsStore prefs{storage};
    engine::ScriptedPlatform platform;
    std::unique_ptr<engine::Engine> engine;
    tools::FrameStats frames;
    std::unique_ptr<tools::AutoPlayer> bot;

    // `frameLimit`: the bot's stepper says stop after that many frames (0: never).
    HeavySession(Device kind, std::uint64_t seed, size_t frameLimit = 0, tools::AutoplayStyle style = {})
        : device(MakeDevice(kind)) {
        if (!device) return;
        backend = std::make_unique<tools::BotInputBackend>(*device);
        engine::SetLogQuiet(true);
        prefs.Load();
        prefs.SetInt("TipStatus", 3);
        tazzle::GameManager::GameStart = true;
        tazzle::GameManager::DeveloperShortcuts = true;
        engine = std::make_unique<engine::Engine>(*backend, platform, prefs, seed);
        content::InstallArt(*engine);
        engine->SetSceneBuilder(content::BuildGameScene);
        engine->LoadScene();
        bot = std::make_unique<tools::AutoPlayer>(
            *engine, [this](const engine::InputEvent& e) { backend->Push(e); },
            [this, frameLimit](bool) {
                frames.Step(*engine, true);
                return frameLimit == 0 || frames.Count() < frameLimit;
            },
            style);
    }
    ~HeavySession() {
        if (!engine) return;
        bot.reset();
        engine->Quit();
        engine.reset();
        tazzle::GameManager::DeveloperShortcuts = false;
        engine::SetLogQuiet(false);
    }
    HexGridManager& Board() { return *engine->Find("HexGridManager")->GetComponent<HexGridManager>(); }
};

// Every column filled six deep from its top, two cells left at the bottom. Layout 0 lays rows
// of one number, 9s at the top: each row is one connected chain across the board, so the first
// drop sets off merge after merge and bomb after bomb. The others are drawn from 7, 8 and 9.
void LayHeavyBoard(HexGridManager& board, engine::Engine& e, int layout) {
    std::mt19937 random(static_cast<std::uint32_t>(layout));
    std::uniform_int_distribution<int> high(7, 9);
    for (int x = 0; x < HexGridManager::column; ++x) {
        int depth = 0;
        for (int y = HexGridManager::GetStartRowByColumn(x); y >= 4; y -= 2, ++depth) {
            engine::GameObject* tile = e.Instantiate(board.hexagonTemplate, board.transform());
            engine::Vector2 p = HexGridManager::GetPosition(tazzle::HexGridPos(x, y));
            tile->transform().SetPosition({p.x, p.y, 0.0f});
            auto* hex = tile->GetComponent<tazzle::Hex>();
            hex->HexNumber(layout == 0 ? 9 - depth : high(random));
            board.hexGrid[static_cast<size_t>(x)][static_cast<size_t>(y)] = hex;
        }
    }
}

void Report(benchmark::State& state, const tools::FrameStats& frames, const tools::AutoplayStats& stats) {
    state.counters["p50_ms"] = frames.PercentileMs(50.0);
    state.counters["p99_ms"] = frames.PercentileMs(99.0);
    state.counters["max_ms"] = frames.MaxMs();
    state.counters["frames"] = static_cast<double>(frames.Count());
    state.counters["moves"] = static_cast<double>(stats.moves);
    state.counters["merges"] = static_cast<double>(stats.merges);
    state.counters["bombs"] = static_cast<double>(stats.bombs);
    state.counters["invariant_failures"] = stats.invariantFailures;
}

// Eight heavy boards, 30 drops each (or to the game's end).
void HeavyCascadeFrames(benchmark::State& state, Device kind) {
    tools::FrameStats all;
    tools::AutoplayStats total;
    for (auto _ : state) {
        for (int layout = 0; layout < 8; ++layout) {
            HeavySession s(kind, static_cast<std::uint64_t>(100 + layout));
            if (!s.engine) {
                state.SkipWithError("no SDL window under the offscreen driver");
                return;
            }
            if (!s.bot->EnterGame()) {
                state.SkipWithError("the bot could not start a game");
                return;
            }
            LayHeavyBoard(s.Board(), *s.engine, layout);
            s.bot->Frame(true);
            for (int move = 0; move < 30; ++move) {
                if (s.bot->PlayMove() != tools::AutoPlayer::Turn::Dropped) break;
            }
            s.bot->RecordGameOver();
            const tools::AutoplayStats& st = s.bot->stats();
            total.moves += st.moves;
            total.merges += st.merges;
            total.bombs += st.bombs;
            total.invariantFailures += st.invariantFailures;
            all.Append(s.frames);
        }
    }
    Report(state, all, total);
}
void BM_HeavyCascadeFrames(benchmark::State& state) { HeavyCascadeFrames(state, Device::Headless); }
void BM_HeavyCascadeFramesSdl(benchmark::State& state) { HeavyCascadeFrames(state, Device::Sdl); }
BENCHMARK(BM_HeavyCascadeFrames)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HeavyCascadeFramesSdl)->Unit(benchmark::kMillisecond)->Iterations(1);

// The bot's own game from seed 1, its first 40000 frames (eleven minutes of play), as the
// board fills and empties.
void BotGameFrames(benchmark::State& state, Device kind) {
    for (auto _ : state) {
        HeavySession s(kind, 1, 40000);
        if (!s.engine) {
            state.SkipWithError("no SDL window under the offscreen driver");
            return;
        }
        const tools::AutoplayStats& stats = s.bot->Play(100);
        Report(state, s.frames, stats);
    }
}
// `tazzle --autoplay --games 3 --seed 3 --frame-stats` in a window: the same games at the
// bot's watchable pace, but each frame straight after the last instead of sixty a second, so
// the 182,560 frames take ten seconds instead of 51 minutes. A thread that sleeps until the
// next frame wakes to cold caches, often on another core, so a paced run's frames cost three
// to five times these.
void BM_WindowedBotGamesSdl(benchmark::State& state) {
    for (auto _ : state) {
        HeavySession s(Device::Sdl, 3, 0, tools::AutoplayStyle::InWindow());
        if (!s.engine) {
            state.SkipWithError("no SDL window under the offscreen driver");
            return;
        }
        const tools::AutoplayStats& stats = s.bot->Play(3);
        Report(state, s.frames, stats);
    }
}
BENCHMARK(BM_WindowedBotGamesSdl)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BotGameFrames(benchmark::State& state) { BotGameFrames(state, Device::Headless); }
void BM_BotGameFramesSdl(benchmark::State& state) { BotGameFrames(state, Device::Sdl); }
BENCHMARK(BM_BotGameFrames)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BotGameFramesSdl)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
