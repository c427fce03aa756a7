// Frame times of the power-ups', the surprise box's and the tutorial's animations through the
// real SDL backend (offscreen driver, every frame drawn) at phone screen sizes: the hammer's
// swing and the tile it knocks out, the piece shrinking into the trash and the new one coming,
// the box's popup with the prize card flying to its counter (paid with coins throughout), and
// the tutorial's hand showing the drag and the tap.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BotInputBackend.h"
#include "FrameStats.h"
#include "OffscreenSdl.h"
#include "content/GameScene.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"
#include "engine/sdl/SdlBackend.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/rewards/SurpriseBoxController.h"
#include "game/scoring/ScoreManager.h"

namespace {

using engine::InputEvent;
using tazzle::HexGridManager;

struct PowerUpSession {
    std::unique_ptr<engine::SdlBackend> device;
    std::unique_ptr<tools::BotInputBackend> backend;
    engine::MemoryStorage storage;
    engine::PrefsStore prefs{storage};
    engine::ScriptedPlatform platform;
    std::unique_ptr<engine::Engine> engine;
    std::string error;
    tools::FrameStats* timing = nullptr;  // where the frames go, when they are timed

    // `newPlayer`: a fresh install, with the tutorial to come.
    PowerUpSession(int width, int height, bool newPlayer = false) {
        device = tools::CreateOffscreenSdl(width, height, error);
        if (!device) return;
        backend = std::make_unique<tools::BotInputBackend>(*device);
        engine::SetLogQuiet(true);
        prefs.Load();
        if (!newPlayer) prefs.SetInt("TipStatus", 3);
        prefs.SetInt("coin", 999'000'000);
        tazzle::GameManager::GameStart = true;
        engine = std::make_unique<engine::Engine>(*backend, platform, prefs, 11);
        content::InstallArt(*engine);
        engine->SetSceneBuilder(content::BuildGameScene);
        engine->LoadScene();
    }
    ~PowerUpSession() {
        if (engine) engine->Quit();
        engine.reset();
        engine::SetLogQuiet(false);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            if (timing != nullptr) {
                timing->Step(*engine, true);
            } else {
                engine->Step(true);
            }
        }
    }
    void TapScreen(float x, float y) {
        backend->Push({InputEvent::Kind::PointerMove, x, y});
        backend->Push({InputEvent::Kind::PointerDown, x, y});
        Step();
        backend->Push({InputEvent::Kind::PointerUp, x, y});
        Step();
    }
    bool Click(const std::string& name) {
        engine::GameObject* o = engine->Find(name);
        auto* rect = o != nullptr ? o->GetComponent<engine::RectTransform>() : nullptr;
        auto* canvas = o != nullptr ? o->GetComponentInParent<engine::Canvas>() : nullptr;
        if (rect == nullptr || canvas == nullptr) return false;
        const float k = canvas->ScaleFactor(engine->ScreenWidth(), engine->ScreenHeight());
        const engine::Vector2 c = rect->drawnRect.center();
        TapScreen(c.x * k, static_cast<float>(engine->ScreenHeight()) - c.y * k);
        return true;
    }
    HexGridManager& Board() { return *engine->Find("HexGridManager")->GetComponent<HexGridManager>(); }
    // The lowest tile of a column: knocking it out moves no other tile.
    tazzle::Hex* LowestTile(int column) {
        for (int y = 0; y < HexGridManager::row; ++y) {
            if (tazzle::Hex* hex = Board().GetHex(column, y)) return hex;
        }
        return nullptr;
    }
    void TapTile(const tazzle::Hex& hex) {
        const engine::Vector3 p = hex.transform()->position();
        const engine::Vector3 s = engine->mainCamera()->WorldToScreenPoint(p);
        TapScreen(s.x, static_cast<float>(engine->ScreenHeight()) - s.y);
    }
};

// Every column filled from its top down to row 6, three-coloured so that no two neighbours
// share a number and nothing merges.
void LayBoard(HexGridManager& board, engine::Engine& e) {
    for (int x = 0; x < HexGridManager::column; ++x) {
        for (int y = HexGridManager::GetStartRowByColumn(x); y >= 6; y -= 2) {
            engine::GameObject* tile = e.Instantiate(board.hexagonTemplate, board.transform());
            const engine::Vector2 p = HexGridManager::GetPosition(tazzle::HexGridPos(x, y));
            tile->transform().SetPosition({p.x, p.y, 0.0f});
            auto* hex = tile->GetComponent<tazzle::Hex>();
            const int r = (y - x - 1) / 2;
            hex->HexNumber(6 + (((x - r) % 3) + 3) % 3);
            board.hexGrid[static_cast<size_t>(x)][static_cast<size_t>(y)] = hex;
        }
    }
}

void Counters(benchmark::State& state, const std::string& prefix, const tools::FrameStats& frames) {
    state.counters[prefix + "p50_ms"] = frames.PercentileMs(50.0);
    state.counters[prefix + "p99_ms"] = frames.PercentileMs(99.0);
    state.counters[prefix + "p99.9_ms"] = frames.PercentileMs(99.9);
    state.counters[prefix + "max_ms"] = frames.MaxMs();
}

// 20 rounds of a strike, a throw and a box opened with its card's flight.
void BM_PowerUpFramesSdl(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    tools::FrameStats strike, trash, box, all;
    int strikes = 0, throws = 0, boxes = 0;
    for (auto _ : state) {
        PowerUpSession s(width, height);
        if (!s.engine) {
            state.SkipWithError(s.error.c_str());
            return;
        }
        s.Step(20);
        s.Click("CloseButton");  // the day's bonus
        s.Step(20);
        if (!s.Click("PlayButton")) {
            state.SkipWithError("no game to play");
            return;
        }
        s.Step(30);
        LayBoard(s.Board(), *s.engine);
        s.Board().Spawn(nullptr);  // the buttons see the tiles
        s.Step(30);
        auto* boxController = s.engine->Find("Canvas")->GetComponentInChildren<tazzle::SurpriseBoxController>();
        auto* score = s.engine->Find("Canvas")->GetComponent<tazzle::ScoreManager>();
        for (int round = 0; round < 20; ++round) {
            tazzle::Hex* target = s.LowestTile(round % HexGridManager::column);
            if (target == nullptr) target = s.LowestTile((round + 3) % HexGridManager::column);
            s.timing = &strike;
            s.Click("HammerButton");
            s.Step(5);
            if (target != nullptr) s.TapTile(*target);
            s.Step(60);
            s.timing = &trash;
            s.Click("TrashButton");
            s.Step(60);
            s.timing = &box;
            score->Score(500 * (round + 1));
            boxController->Refresh(score->Score());
            s.Click("SurpriseBox");
            s.Step(20);
            s.Click("RVideoButton");
            s.Step(10);
            s.Click("GetButton");
            s.Step(40);
            s.timing = nullptr;
            boxes += boxController->SurpriseBoxScore() == score->Score() ? 1 : 0;
        }
        // Each use that took effect doubled its price.
        for (int p = s.prefs.GetInt("HammerPrice", 20); p > 20; p /= 2) ++strikes;
        for (int p = s.prefs.GetInt("TrashPrice", 20); p > 20; p /= 2) ++throws;
        all.Append(strike);
        all.Append(trash);
        all.Append(box);
    }
    Counters(state, "", all);
    Counters(state, "strike_", strike);
    Counters(state, "throw_", trash);
    Counters(state, "box_", box);
    state.counters["frames"] = static_cast<double>(all.Count());
    state.counters["strikes"] = strikes;
    state.counters["throws"] = throws;
    state.counters["boxes"] = boxes;
    state.counters["over_16.7ms"] = static_cast<double>(all.CountOverMs(1000.0 / 60.0));
}
// The tutorial's first two stages, ten seconds of each hint: the hand carrying the piece up
// again and again, then tapping the four-tile piece.
void BM_TutorialHintFramesSdl(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    tools::FrameStats drag, tap, all;
    for (auto _ : state) {
        PowerUpSession s(width, height, true);
        if (!s.engine) {
            state.SkipWithError(s.error.c_str());
            return;
        }
        s.Step(20);
        s.Click("CloseButton");
        s.Step(20);
        if (!s.Click("PlayButton")) {
            state.SkipWithError("no game to play");
            return;
        }
        s.Step(10);
        s.timing = &drag;
        s.Step(600);
        // Up into the board and let go.
        const engine::Vector3 rest = s.Board().rotator->transform().position();
        const engine::Vector3 at = s.engine->mainCamera()->WorldToScreenPoint(rest);
        const float y0 = static_cast<float>(s.engine->ScreenHeight()) - at.y;
        s.backend->Push({InputEvent::Kind::PointerMove, at.x, y0});
        s.backend->Push({InputEvent::Kind::PointerDown, at.x, y0});
        for (int i = 1; i <= 8; ++i) {
            s.Step();
            s.backend->Push({InputEvent::Kind::PointerMove, at.x, y0 - static_cast<float>(i) * 0.04f * y0});
        }
        s.backend->Push({InputEvent::Kind::PointerUp, at.x, y0 - 0.32f * y0});
        s.Step(60);
        s.timing = &tap;
        s.Step(600);
        s.timing = nullptr;
        state.counters["tip_status"] = s.prefs.GetInt("TipStatus", 0);  // 1: the tap stage ran
        all.Append(drag);
        all.Append(tap);
    }
    Counters(state, "", all);
    Counters(state, "drag_", drag);
    Counters(state, "tap_", tap);
    state.counters["frames"] = static_cast<double>(all.Count());
    state.counters["over_16.7ms"] = static_cast<double>(all.CountOverMs(1000.0 / 60.0));
}
BENCHMARK(BM_TutorialHintFramesSdl)
    ->Args({1080, 1920})
    ->Args({1440, 3120})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_PowerUpFramesSdl)
    ->Args({1080, 1920})
    ->Args({1440, 3120})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
