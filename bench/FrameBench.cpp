// Frame cost of a full board at rest (headless), and the start-up time to the first drawn
// frame with the real SDL backend under the offscreen driver, beside a bare SDL window: in
// this process, and as fresh processes (the game binary against a bare window program),
// which is what a player waits for: libraries loaded, art drawn, sounds made, first frame.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <time.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

extern "C" char** environ;

double MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Runs `argv` to its end; false when it could not start or failed. Adds its CPU time (user
// and system, to its end) to `cpuMs`, the time from its start to its first frame, as it
// reports it, to `firstFrameMs`, and the time from that frame to its end to `exitMs`.
bool RunProcess(const std::vector<std::string>& args, double& cpuMs, double& firstFrameMs, double& exitMs) {
    const std::string clock = (std::filesystem::temp_directory_path() / "tazzle-bench-first-frame").string();
    std::filesystem::remove(clock);
    setenv("TAZZLE_FIRST_FRAME_CLOCK", clock.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    pid_t pid = 0;
    const double started = MonotonicMs();
    const bool spawned = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
    unsetenv("TAZZLE_FIRST_FRAME_CLOCK");
    if (!spawned) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    const double ended = MonotonicMs();
    long long shown = 0;
    if (std::FILE* f = std::fopen(clock.c_str(), "r")) {
        if (std::fscanf(f, "%lld", &shown) != 1) shown = 0;
        std::fclose(f);
    }
    if (shown <= 0) return false;
    firstFrameMs += static_cast<double>(shown) * 1e-6 - started;
    exitMs += ended - static_cast<double>(shown) * 1e-6;
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; };
    cpuMs += ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The time reported is the whole process, to its end; `first_frame_ms` is what a player waits
// for, from the start of the process to its first frame on screen, and `exit_ms` what a quit
// waits for, from that frame (the last one here) to the end of the process. `beforeEach` runs
// untimed before every run.
void ColdStart(benchmark::State& state, const std::vector<std::string>& args,
               const std::function<void()>& beforeEach = {}) {
    UseOffscreenDriver();
    double cpuMs = 0.0;
    double firstFrameMs = 0.0;
    double exitMs = 0.0;
    for (auto _ : state) {
        if (beforeEach) {
            state.PauseTiming();
            beforeEach();
            state.ResumeTiming();
        }
        if (!RunProcess(args, cpuMs, firstFrameMs, exitMs)) {
            state.SkipWithError(("could not run " + args[0] + " to its first frame").c_str());
            return;
        }
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpuMs / n;
    state.counters["first_frame_ms"] = firstFrameMs / n;
    state.counters["exit_ms"] = exitMs / n;
}

std::string WindowSize(const benchmark::State& state) {
    return std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
}

std::filesystem::path BenchFolder(const std::string& name) { return std::filesystem::temp_directory_path() / name; }

bool HoldsSheet(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".tzsheet") return true;
    }
    return false;
}

// `tazzle --frames 1` on a fresh data folder: the window opens, the first frame is drawn and
// the game quits cleanly (and saves). With an empty cache folder every run paints the art (a
// fresh folder each run); with a warm one it reads what a run before it kept. Each size runs
// beside the bare window of that size, so they share the machine's load of the moment.
void BM_ColdStartEmptyCache(benchmark::State& state) {
    const std::filesystem::path dir = BenchFolder("tazzle-bench-cold-start");
    const std::filesystem::path cache = BenchFolder("tazzle-bench-cold-cache-empty");
    std::filesystem::remove_all(dir);
    ColdStart(state,
              {TAZZLE_BINARY, "--data-dir", dir.string(), "--cache-dir", cache.string(), "--frames", "1", "--seed", "1",
               "--window", WindowSize(state)},
              [&] { std::filesystem::remove_all(cache); });
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(cache);
}

void BM_ColdStartWarmCache(benchmark::State& state) {
    const std::filesystem::path dir = BenchFolder("tazzle-bench-cold-start");
    const std::filesystem::path cache = BenchFolder("tazzle-bench-cold-cache-warm");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(cache);
    // A run long enough for the art it drew to be kept: a quit gives up a write in progress.
    double unused = 0.0, alsoUnused = 0.0, stillUnused = 0.0;
    const std::vector<std::string> fill = {TAZZLE_BINARY, "--data-dir", dir.string(), "--cache-dir", cache.string(),
                                           "--frames", "180", "--seed", "1", "--window", WindowSize(state)};
    if (!RunProcess(fill, unused, alsoUnused, stillUnused) || !HoldsSheet(cache)) {
        state.SkipWithError("the cache could not be filled");
        return;
    }
    std::filesystem::remove_all(dir);
    ColdStart(state, {TAZZLE_BINARY, "--data-dir", dir.string(), "--cache-dir", cache.string(), "--frames", "1", "--seed",
                      "1", "--window", WindowSize(state)});
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(cache);
}

void BM_ColdBareSdlWindowFirstFrame(benchmark::State& state) {
    ColdStart(state, {TAZZLE_BARE_WINDOW, std::to_string(state.range(0)), std::to_string(state.range(1))});
}

void ColdSizes(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
}
BENCHMARK(BM_ColdStartEmptyCache)->Apply(ColdSizes)->Args({540, 960});
BENCHMARK(BM_ColdStartWarmCache)->Apply(ColdSizes)->Args({540, 960});
BENCHMARK(BM_ColdBareSdlWindowFirstFrame)->Apply(ColdSizes)->Args({540, 960});
BENCHMARK(BM_ColdStartEmptyCache)->Apply(ColdSizes)->Args({1080, 1920});
BENCHMARK(BM_ColdStartWarmCache)->Apply(ColdSizes)->Args({1080, 1920});
BENCHMARK(BM_ColdBareSdlWindowFirstFrame)->Apply(ColdSizes)->Args({1080, 1920});
BENCHMARK(BM_ColdStartEmptyCache)->Apply(ColdSizes)->Args({1440, 3120});
BENCHMARK(BM_ColdStartWarmCache)->Apply(ColdSizes)->Args({1440, 3120});
BENCHMARK(BM_ColdBareSdlWindowFirstFrame)->Apply(ColdSizes)->Args({1440, 3120});

}  // namespace

BENCHMARK_MAIN();
