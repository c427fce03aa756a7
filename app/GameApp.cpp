#include "GameApp.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

#include "InputScript.h"
#include "content/GameScene.h"
#include "engine/DesktopPlatform.h"
#include "engine/Engine.h"
#include "engine/FileStorage.h"
#include "engine/Prefs.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/sdl/SdlBackend.h"
#include "game/game/GameManager.h"

namespace app {
namespace {

// Logical frames at 60 a second whatever the display does; when the machine falls behind, a
// few catch-up frames run (drawn only once) and the rest of the delay is dropped.
void RunPaced(engine::Engine& e, long long frames) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    constexpr int kMaxCatchUp = 4;
    auto next = Clock::now();
    while (!e.QuitRequested()) {
        auto now = Clock::now();
        if (now - next > kFrame * kMaxCatchUp) next = now - kFrame;
        int steps = 0;
        while (next <= now && steps < kMaxCatchUp && !e.QuitRequested()) {
            next += kFrame;
            ++steps;
            bool last = next > now || steps == kMaxCatchUp;
            e.Step(last);
            if (frames > 0 && e.time().frameCount >= frames) return;
        }
        std::this_thread::sleep_until(next);
    }
}

void RunUnpaced(engine::Engine& e, long long frames) {
    while (!e.QuitRequested()) {
        e.Step(false);
        if (frames > 0 && e.time().frameCount >= frames) return;
    }
}

}  // namespace

int RunGame(const Options& options) {
    std::vector<ScriptCommand> script;
    std::string error;
    if (!options.script.empty() && !LoadScript(options.script, script, error)) {
        std::fprintf(stderr, "tazzle: %s\n", error.c_str());
        return 2;
    }
    if (options.headless && !options.screenshot.empty()) {
        std::fprintf(stderr, "tazzle: --screenshot needs a window; use SDL_VIDEODRIVER=offscreen instead of --headless\n");
        return 2;
    }

    std::unique_ptr<engine::Backend> device;
    if (options.headless) {
        device = std::make_unique<engine::HeadlessBackend>(options.width, options.height);
    } else {
        engine::SdlOptions sdl;
        sdl.width = options.width;
        sdl.height = options.height;
        device = engine::SdlBackend::Create(sdl, error);
        if (!device) {
            std::fprintf(stderr, "tazzle: cannot open a window: %s\n", error.c_str());
            return 1;
        }
    }
    ScriptedBackend backend(*device, std::move(script));

    std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    engine::FileStorage storage(dataDir);
    engine::PrefsStore prefs(storage);
    prefs.Load();

    engine::DesktopPlatform platform(dataDir);
    platform.SetAds(options.ads);
    platform.SetNetworkOverride(options.network);

    std::uint64_t seed = options.seed ? *options.seed : static_cast<std::uint64_t>(std::time(nullptr));
    tazzle::GameManager::DeveloperShortcuts = options.dev;
    {
        engine::Engine e(backend, platform, prefs, seed);
        backend.Attach(e);
        content::InstallArt(e);
        e.SetSceneBuilder(content::BuildGameScene);
        e.LoadScene();
        if (options.headless) {
            RunUnpaced(e, options.frames);
        } else {
            RunPaced(e, options.frames);
        }
        if (!options.screenshot.empty() && !e.CaptureScreenshot(options.screenshot)) {
            std::fprintf(stderr, "tazzle: could not write the screenshot %s\n", options.screenshot.c_str());
            e.Quit();
            return 1;
        }
        e.Quit();
    }
    return prefs.IsDirty() ? 1 : 0;
}

}  // namespace app
