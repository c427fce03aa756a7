// The game in a browser: one engine frame per 1/60 s of the page's animation callbacks, the
// saved game in local storage, written whenever the page is hidden or left.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "GameAddress.h"
#include "WebGame.h"
#include "content/GameScene.h"
#include "game/game/GameSave.h"
#include "engine/Engine.h"
#include "engine/FixedStep.h"
#include "engine/Prefs.h"
#include "engine/web/WebBackend.h"
#include "engine/web/WebPlatform.h"
#include "engine/web/WebStorage.h"
#include "game/game/GameManager.h"

namespace {

struct Game {
    engine::WebBackend backend;
    engine::WebStorage storage;
    engine::WebPlatform platform;
    std::unique_ptr<engine::PrefsStore> prefs;
    std::unique_ptr<engine::Engine> engine;
    engine::FixedStep pacing;
    bool drawn = false;
    bool touched = false;
    bool stepping = false;
};

Game* game = nullptr;

EM_BOOL OnAnimationFrame(double timeMs, void*) {
    Game& g = *game;
    // Nothing is drawn until the sheets have come: the first frame shown is the game's first.
    if (g.backend.Loading()) return EM_TRUE;
    app::CallbackTimes::Shared().Begin();
    const int steps = g.pacing.StepsFor(timeMs / 1000.0);
    g.stepping = true;
    for (int i = 0; i < steps; ++i) {
        g.engine->Step(i + 1 == steps);
        if (!g.touched && g.engine->input().pointerDown) {
            g.touched = true;
            app::TellPage("first-input");
        }
    }
    g.stepping = false;
    if (steps > 0 && !g.drawn && g.engine->FrameDrawn()) {
        g.drawn = true;
        app::TellPage("first-frame");
    }
    app::CallbackTimes::Shared().End();
    return EM_TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    app::WebOptions options;
    if (!app::TakeWebOptions(argc, argv, options)) return 2;
    mkdir(engine::WebPlatform::kDataPath, 0755);
    game = new Game();
    if (!game->backend.Start()) return 1;
    tazzle::GameManager::DeveloperShortcuts = options.dev;
    game->platform.SetAds(options.ads.value_or(engine::AdsMode::Timed));
    game->platform.SetNetworkOverride(options.network);
    game->platform.SetRatingPage(TAZZLE_GAME_URL);
    game->prefs = std::make_unique<engine::PrefsStore>(game->storage, tazzle::GameSave::EntryCheck());
    game->prefs->Load();
    const std::uint64_t seed = options.seed ? *options.seed : static_cast<std::uint64_t>(std::time(nullptr));
    game->engine = std::make_unique<engine::Engine>(game->backend, game->platform, *game->prefs, seed);
    app::InspectEngine(game->engine.get());
    content::InstallArt(*game->engine);
    game->engine->SetSceneBuilder(content::BuildGameScene);
    game->engine->LoadScene();
    // A hidden page may be thrown away without another frame: the background notice (and the
    // save it brings) is taken at once.
    // A frame still running when the page hides takes the notice at the next one.
    game->backend.OnHidden([] {
        if (game->stepping) return;
        game->engine->Step(false);
        game->pacing.Restart();
    });
    app::TellPage("started");
    emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
    return 0;
}
