// Frame cost of a full board at rest (headless), and the start-up time to the first drawn
// frame with the real SDL backend under the offscreen driver, beside a bare SDL window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "content/GameScene.h"
#include "engine/Engine.h"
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

struct Session {
    engine::MemoryStorage storage;
    engine::PrefsStore prefs{storage};
    engine::ScriptedPlatform platform;
    std::unique_ptr<engine::Engine> engine;

    void Boot(engine::Backend& backend) {
        prefs.Load();
        tazzle::GameManager::GameStart = true;
        engine = std::make_unique<engine::Engine>(backend, platform, prefs, 1);
        content::InstallArt(*engine);
        engine->SetSceneBuilder(content::BuildGameScene);
        engine->LoadScene();
    }
};

// Every cell but a few filled, no two neighbours equal: nothing will ever move.
void FillBoard(engine::Engine& e) {
    auto* board = e.Find("HexGridManager")->GetComponent<HexGridManager>();
    for (int x = 0; x < HexGridManager::column; ++x) {
        for (int y = x % 2 == 0 ? 1 : 0; y < HexGridManager::row; y += 2) {
            if (y < 4) continue;  // room left at the bottom, so the game goes on
            engine::GameObject* tile = e.Instantiate(board->hexagonTemplate, board->transform());
            engine::Vector2 p = HexGridManager::GetPosition(tazzle::HexGridPos(x, y));
            tile->transform().SetPosition({p.x, p.y, 0.0f});
            auto* hex = tile->GetComponent<tazzle::Hex>();
            int r = (y - x - 1) / 2;
            hex->HexNumber(1 + (((x - r) % 3) + 3) % 3 + 3 * ((x / 2) % 2));
            board->hexGrid[static_cast<size_t>(x)][static_cast<size_t>(y)] = hex;
        }
    }
}

void BM_HeadlessFrameFullBoardAtRest(benchmark::State& state) {
    engine::HeadlessBackend backend(1080, 1920);
    Session s;
    s.Boot(backend);
    s.engine->Step();
    tazzle::GameManager::Instance->Play();
    FillBoard(*s.engine);
    for (int i = 0; i < 60; ++i) s.engine->Step();
    for (auto _ : state) s.engine->Step(true);
    state.counters["commands"] = static_cast<double>(s.engine->lastDrawList().commands.size());
}
BENCHMARK(BM_HeadlessFrameFullBoardAtRest)->Unit(benchmark::kMicrosecond);

void UseOffscreenDriver() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void BM_StartupToFirstDrawnFrame(benchmark::State& state) {
    UseOffscreenDriver();
    for (auto _ : state) {
        std::string error;
        auto backend = engine::SdlBackend::Create({}, error);
        if (!backend) {
            state.SkipWithError(error.c_str());
            return;
        }
        Session s;
        s.Boot(*backend);
        s.engine->Step(true);
        s.engine.reset();
    }
}
BENCHMARK(BM_StartupToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The yardstick: a window, a renderer and one presented frame, nothing else.
void BM_BareSdlWindowFirstFrame(benchmark::State& state) {
    UseOffscreenDriver();
    for (auto _ : state) {
        std::string error;
        auto backend = engine::SdlBackend::Create({}, error);
        if (!backend) {
            state.SkipWithError(error.c_str());
            return;
        }
        backend->Present(engine::DrawList{});
    }
}
BENCHMARK(BM_BareSdlWindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
