// The game with the bot playing it, in a browser (?autoplay=1): the same start as the desktop's
// headless bot (preferences in memory, past the tutorial, the same clock and device), so the
// same seed plays the same games. Paced, one logical frame per 1/60 s of animation callbacks;
// with ?fast=1 as fast as the page allows, drawn only now and then.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "AutoPlayer.h"
#include "BotInputBackend.h"
#include "FrameClock.h"
#include "WebGame.h"
#include "content/GameScene.h"
#include "game/game/GameSave.h"
#include "engine/BackendWrapper.h"
#include "engine/Engine.h"
#include "engine/FixedStep.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"
#include "engine/web/WebBackend.h"
#include "game/game/GameManager.h"
#include "game/tutorial/TipController.h"

namespace {

// The game's time moves on with its frames, as in the desktop's bot runs.
class FrameClockBackend : public engine::BackendWrapper {
public:
    FrameClockBackend(engine::Backend& inner, app::FrameClock& clock) : BackendWrapper(inner), clock_(clock) {}
    engine::Clock& GetClock() override { return clock_; }

private:
    app::FrameClock& clock_;
};

// The display's time (ms) at its next animation callback; the C++ stack waits for it.
EM_ASYNC_JS(double, tz_next_frame, (), {
    return await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});

// Fast runs still let the page breathe now and then.
EM_ASYNC_JS(void, tz_yield, (), {
    await new Promise(function(resolve) { setTimeout(resolve, 0); });
});

// Frames of a fast run between two yields.
constexpr int kFastFramesPerYield = 600;

}  // namespace

int main(int argc, char** argv) {
    app::WebOptions options;
    if (!app::TakeWebOptions(argc, argv, options)) return 2;
    mkdir("/tmp", 0755);
    static engine::WebBackend device;
    if (!device.Start()) return 1;
    // A fast run draws a few times a second, enough to watch it go.
    if (options.fast) device.LimitPresents(0.25);

    static engine::MemoryStorage storage;
    static engine::PrefsStore prefs(storage, tazzle::GameSave::EntryCheck());
    prefs.Load();
    if (!options.newPlayer) prefs.SetInt(tazzle::TipController::KeyTipStatus, 3);
    static engine::ScriptedPlatform platform;
    platform.ads = options.ads.value_or(engine::AdsMode::Instant);
    platform.internet = options.network.value_or(true);
    platform.dataPath = "/tmp";

    const engine::HeadlessClock start;
    static app::FrameClock frameClock(start.unix, start.utcOffset);
    static tools::BotInputBackend botInput(device);
    static FrameClockBackend backend(botInput, frameClock);
    const std::uint64_t seed = options.seed ? *options.seed : static_cast<std::uint64_t>(std::time(nullptr));
    tazzle::GameManager::DeveloperShortcuts = true;
    engine::SetLogQuiet(true);
    std::printf("seed=%llu\n", static_cast<unsigned long long>(seed));

    static engine::Engine e(backend, platform, prefs, seed);
    frameClock.Attach(e);
    app::InspectEngine(&e);
    content::InstallArt(e);
    e.SetSceneBuilder(content::BuildGameScene);
    e.LoadScene();
    app::TellPage("started");
    while (device.Loading()) tz_next_frame();

    tools::AutoplayStyle style = options.fast ? tools::AutoplayStyle{} : tools::AutoplayStyle::InWindow();
    style.seed = seed;
    engine::FixedStep pacing;
    app::CallbackTimes& times = app::CallbackTimes::Shared();
    int owed = 0;
    long long frames = 0;
    bool drawnOnce = false;
    times.Begin();
    auto stepper = [&](bool draw) {
        if (options.fast) {
            e.Step(draw);
            if (++frames % kFastFramesPerYield == 0) tz_yield();
        } else {
            while (owed == 0) {
                times.End();
                const double now = tz_next_frame();
                times.Begin();
                owed = pacing.StepsFor(now / 1000.0);
            }
            --owed;
            e.Step(draw || owed == 0);
        }
        if (!drawnOnce && e.FrameDrawn()) {
            drawnOnce = true;
            app::TellPage("first-frame");
        }
        return true;
    };
    tools::AutoPlayer bot(e, [](const engine::InputEvent& event) { botInput.Push(event); }, stepper, style);
    bot.OnFailure([](const std::string& report) { std::fprintf(stderr, "%s", report.c_str()); });
    const tools::AutoplayStats& stats = bot.Play(options.games);
    times.End();
    const std::string summary = stats.Summary();
    std::printf("%s\n", summary.c_str());
    app::TellPage("summary " + summary);
    return 0;
}
