#include "GameApp.h"

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "AutoPlayer.h"
#include "BotInputBackend.h"
#include "FrameStats.h"
#include "InputScript.h"
#include "content/GameScene.h"
#include "engine/DesktopPlatform.h"
#include "engine/Engine.h"
#include "engine/FileStorage.h"
#include "engine/Prefs.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"
#include "engine/sdl/SdlAlert.h"
#include "engine/sdl/SdlBackend.h"
#include "game/game/GameManager.h"
#include "game/tutorial/TipController.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
constexpr int kMaxCatchUp = 4;

// One frame of the engine, timed when the run reports frame times.
using StepFn = std::function<void(bool draw)>;

// Logical frames at 60 a second whatever the display does; when the machine falls behind, a
// few catch-up frames run (drawn only once) and the rest of the delay is dropped.
void RunPaced(engine::Engine& e, long long frames, const StepFn& step) {
    auto next = Clock::now();
    while (!e.QuitRequested()) {
        auto now = Clock::now();
        if (now - next > kFrame * kMaxCatchUp) next = now - kFrame;
        int steps = 0;
        while (next <= now && steps < kMaxCatchUp && !e.QuitRequested()) {
            next += kFrame;
            ++steps;
            bool last = next > now || steps == kMaxCatchUp;
            step(last);
            if (frames > 0 && e.time().frameCount >= frames) return;
        }
        std::this_thread::sleep_until(next);
    }
}

// Headless frames are not drawn, except while a script still has input to give: what a click
// can hit is what was last drawn.
void RunUnpaced(engine::Engine& e, long long frames, const ScriptedBackend& script, const StepFn& step) {
    while (!e.QuitRequested()) {
        step(!script.Finished());
        if (frames > 0 && e.time().frameCount >= frames) return;
    }
}

// The bot's frames in a window: one logical frame per call at 60 a second, so a person can
// watch; a frame that is late is not drawn unless the bot needs it drawn.
class Pacer {
public:
    void Step(const StepFn& step, bool drawWanted) {
        auto now = Clock::now();
        if (now - next_ > kFrame * kMaxCatchUp) next_ = now;
        if (next_ > now) std::this_thread::sleep_until(next_);
        next_ += kFrame;
        step(drawWanted || Clock::now() <= next_);
    }

private:
    Clock::time_point next_ = Clock::now();
};

void WriteClock(const char* path) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(f);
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

    // Bot games keep their preferences and analytics in memory unless a folder is named, so
    // that they never touch the player's saved game.
    const bool inMemory = options.autoplay && options.dataDir.empty();
    std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::unique_ptr<engine::PrefsStorage> storage;
    if (inMemory) {
        storage = std::make_unique<engine::MemoryStorage>();
    } else {
        // Before anything else that could be seen or written: a second copy on the folder
        // would save over the first one's coins and scores, so it leaves without a window.
        auto files = std::make_unique<engine::FileStorage>(dataDir);
        std::string lockError;
        switch (files->TryLock(lockError)) {
            case engine::FileStorage::LockResult::Locked:
                break;
            case engine::FileStorage::LockResult::HeldElsewhere: {
                const std::string line = "Tazzle is already open with this data folder (" + dataDir + ")";
                std::fprintf(stderr, "%s\n", line.c_str());
                if (!options.headless) {
                    engine::ShowAlert("Tazzle is already open",
                                      line + ".\n\nSwitch to the open game, or close it first.");
                }
                return kExitAlreadyOpen;
            }
            case engine::FileStorage::LockResult::Unavailable:
                std::fprintf(stderr,
                             "tazzle: warning: %s; another copy of the game on this folder could save over "
                             "this one\n",
                             lockError.c_str());
                break;
        }
        storage = std::move(files);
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
    ScriptedBackend scripted(*device, std::move(script));
    tools::BotInputBackend botInput(*device);
    engine::Backend& backend = options.autoplay ? static_cast<engine::Backend&>(botInput) : scripted;

    engine::PrefsStore prefs(*storage);
    prefs.Load();
    // The bot plays the full game: past the tutorial, every number can be dealt.
    if (options.autoplay) prefs.SetInt(tazzle::TipController::KeyTipStatus, 3);

    std::unique_ptr<engine::Platform> platform;
    if (inMemory) {
        auto scriptedPlatform = std::make_unique<engine::ScriptedPlatform>();
        scriptedPlatform->ads = options.ads;
        scriptedPlatform->internet = options.network.value_or(true);
        scriptedPlatform->dataPath = std::filesystem::temp_directory_path().string();
        platform = std::move(scriptedPlatform);
    } else {
        auto desktop = std::make_unique<engine::DesktopPlatform>(dataDir);
        desktop->SetAds(options.ads);
        desktop->SetNetworkOverride(options.network);
        platform = std::move(desktop);
    }

    std::uint64_t seed = options.seed ? *options.seed : static_cast<std::uint64_t>(std::time(nullptr));
    // A stuck game can only be ended with the developer key, so the bot's runs have it.
    tazzle::GameManager::DeveloperShortcuts = options.dev || options.autoplay;
    if (options.autoplay) {
        engine::SetLogQuiet(true);
        std::printf("seed=%llu\n", static_cast<unsigned long long>(seed));
        std::fflush(stdout);
    }

    int exitCode = 0;
    tools::FrameStats frameStats;
    std::string summary;
    {
        engine::Engine e(backend, *platform, prefs, seed);
        scripted.Attach(e);
        content::InstallArt(e);
        e.SetSceneBuilder(content::BuildGameScene);
        e.LoadScene();
        // Benchmarks time a fresh process to its first drawn frame: with this variable naming a
        // file, the moment that frame was shown is written there (CLOCK_MONOTONIC, in ns).
        const char* firstFrameClock = std::getenv("TAZZLE_FIRST_FRAME_CLOCK");
        StepFn step = [&](bool draw) {
            if (options.frameStats) {
                frameStats.Step(e, draw);
            } else {
                e.Step(draw);
            }
            if (draw && firstFrameClock != nullptr) {
                WriteClock(firstFrameClock);
                firstFrameClock = nullptr;
            }
        };
        if (options.autoplay) {
            const tools::AutoplayStyle style =
                options.headless ? tools::AutoplayStyle{} : tools::AutoplayStyle::InWindow();
            Pacer pacer;
            auto stepper = [&](bool draw) {
                if (e.QuitRequested()) return false;
                if (options.headless) {
                    step(draw);
                } else {
                    pacer.Step(step, draw);
                }
                return !e.QuitRequested() && (options.frames < 0 || e.time().frameCount < options.frames);
            };
            tools::AutoPlayer bot(e, [&](const engine::InputEvent& event) { botInput.Push(event); }, stepper, style);
            const tools::AutoplayStats& stats = bot.Play(options.games);
            summary = stats.Summary();
            std::fprintf(stderr, "autoplay: %d releases refused, %d surprises for the bot's model, %d games stuck\n",
                         stats.refusedReleases, stats.modelMisses, stats.stuckGames);
            if (stats.invariantFailures > 0) exitCode = 1;
        } else if (options.headless) {
            RunUnpaced(e, options.frames, scripted, step);
        } else {
            RunPaced(e, options.frames, step);
        }
        if (!options.screenshot.empty() && !e.CaptureScreenshot(options.screenshot)) {
            std::fprintf(stderr, "tazzle: could not write the screenshot %s\n", options.screenshot.c_str());
            e.Quit();
            return 1;
        }
        e.Quit();
    }
    if (!summary.empty()) std::printf("%s\n", summary.c_str());
    if (options.frameStats) {
        std::fprintf(stderr, "%s\n", frameStats.WallLine().c_str());
        // The frame figures are this thread's; what the drawing helper spent comes beside them.
        if (const auto* window = dynamic_cast<const engine::SdlBackend*>(device.get())) {
            const engine::SdlStats stats = window->Stats();
            std::fprintf(stderr, "helper thread: shared_redraws=%llu parts=%llu cpu_ms=%.1f\n",
                         static_cast<unsigned long long>(stats.sharedRedraws),
                         static_cast<unsigned long long>(stats.helperParts), stats.helperCpuSeconds * 1000.0);
        }
        std::printf("%s\n", frameStats.Line().c_str());
    }
    std::fflush(stdout);
    // A run fails when something it meant to keep did not reach the disk. A run without saving
    // (the saved game could not be read) meant to keep nothing, and said so at its start.
    if (prefs.IsDirty() && !prefs.SavingDisabled()) return 1;
    return exitCode;
}

}  // namespace app
