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
#include <unistd.h>

#include "AutoPlayer.h"
#include "BotInputBackend.h"
#include "CrashReport.h"
#include "FrameClock.h"
#include "FrameStats.h"
#include "GameAddress.h"
#include "InputFile.h"
#include "InputScript.h"
#include "Replay.h"
#include "ReplayRecorder.h"
#include "content/GameScene.h"
#include "content/art/SheetCache.h"
#include "game/game/GameSave.h"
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
#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"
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

// What a recorded run and its replay can be compared by: the saved game's score, the best,
// the coins, and a digest of every stored preference.
std::string EndState(const engine::PrefsStore& prefs, long long frames) {
    const std::string doc = prefs.Serialized();
    std::uint64_t digest = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : doc) digest = (digest ^ c) * 1099511628211ull;
    char line[160];
    std::snprintf(line, sizeof line, "frames=%lld score=%d best=%d coins=%d prefs=%016llx", frames,
                  prefs.GetInt(tazzle::ScoreManager::PrefsLastScore), prefs.GetInt(tazzle::ScoreManager::PrefsBestScore),
                  prefs.GetInt(tazzle::CoinManager::CoinKey), static_cast<unsigned long long>(digest));
    return line;
}

// Where the bot leaves the report of a broken rule or a crash and the replay that shows it: the
// folder it was started in, or the temporary folder when that cannot be written.
std::string BotReportStem(std::uint64_t seed) {
    const std::string name = "tazzle-autoplay-" + std::to_string(seed);
    if (::access(".", W_OK) == 0) return name;
    return (std::filesystem::temp_directory_path() / name).string();
}

// A replay may be played at another size of the same shape: everything in the game is laid out
// by the surface's shape, so only then is it the same game.
bool SameShape(int w, int h, int recordedW, int recordedH) {
    return static_cast<long long>(w) * recordedH == static_cast<long long>(h) * recordedW;
}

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
    const bool replaying = !options.replay.empty();
    Replay replay;
    int width = options.width;
    int height = options.height;
    if (replaying) {
        if (!LoadReplay(options.replay, replay, error)) {
            std::fprintf(stderr, "tazzle: %s\n", error.c_str());
            return 2;
        }
        const ReplayStart& r = replay.start;
        if (!options.windowGiven) {
            width = r.width;
            height = r.height;
        } else if (!SameShape(width, height, r.width, r.height)) {
            std::fprintf(stderr, "tazzle: %s was recorded at %dx%d; --window may change its size, not its shape (e.g. %dx%d)\n",
                         Printable(options.replay, 200).c_str(), r.width, r.height, r.width * 2, r.height * 2);
            return 2;
        }
        script = replay.commands;
    }
    // The bot always keeps a record, so that a broken rule or a crash comes with its replay.
    const bool recording = !options.record.empty() || options.autoplay;

    // Bot games and replays keep their preferences and analytics in memory unless a folder is
    // named, so that they never touch the player's saved game.
    const bool inMemory = (options.autoplay || replaying) && options.dataDir.empty();
    std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    if (options.newPlayer && !inMemory) {
        std::error_code ec;
        for (const char* name : {"prefs.json", "prefs.json.bak"}) {
            if (std::filesystem::exists(std::filesystem::path(dataDir) / name, ec)) {
                std::fprintf(stderr, "tazzle: --new-player starts as a fresh install, but %s holds saved data\n",
                             dataDir.c_str());
                return 2;
            }
        }
    }
    std::unique_ptr<engine::PrefsStorage> storage;
    if (inMemory) {
        auto memory = std::make_unique<engine::MemoryStorage>();
        if (replaying) memory->primary = replay.prefsDocument;
        storage = std::move(memory);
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
        if (replaying) {
            // A replay starts from its own preferences; it must not play over a saved game.
            if (files->ReadPrimary().status != engine::PrefsReadStatus::Missing ||
                files->ReadBackup().status != engine::PrefsReadStatus::Missing) {
                std::fprintf(stderr,
                             "tazzle: %s already holds a saved game; a replay starts from its own preferences, so "
                             "give it an empty folder or no --data-dir\n",
                             dataDir.c_str());
                return 2;
            }
            if (!files->Commit(replay.prefsDocument, error)) {
                std::fprintf(stderr, "tazzle: cannot start the replay in %s: %s\n", dataDir.c_str(), error.c_str());
                return 1;
            }
        }
        storage = std::move(files);
    }

    std::unique_ptr<engine::Backend> device;
    if (options.headless) {
        device = std::make_unique<engine::HeadlessBackend>(width, height);
    } else {
        engine::SdlOptions sdl;
        sdl.width = width;
        sdl.height = height;
        device = engine::SdlBackend::Create(sdl, error);
        if (!device) {
            std::fprintf(stderr, "tazzle: cannot open a window: %s\n", error.c_str());
            return 1;
        }
    }
    // A recorded or replayed run's time moves on with its frames only.
    engine::Clock& deviceClock = device->GetClock();
    FrameClock frameClock = replaying ? FrameClock(replay.start.unixSeconds, replay.start.utcOffsetSeconds)
                                      : FrameClock(deviceClock.UnixSeconds(), deviceClock.UtcOffsetSeconds());
    ScriptedBackend scripted(*device, std::move(script));
    tools::BotInputBackend botInput(*device);
    engine::Backend& input = options.autoplay ? static_cast<engine::Backend&>(botInput) : scripted;
    ReplayRecorder recorder(input, frameClock, deviceClock);
    if (recording || replaying) scripted.UseClock(frameClock);
    if (replaying) {
        scripted.ScalePixels(static_cast<float>(width) / static_cast<float>(replay.start.width));
        scripted.TakeOnlyQuitFromDevice();
    }
    engine::Backend& backend = recording ? static_cast<engine::Backend&>(recorder) : input;

    engine::PrefsStore prefs(*storage, tazzle::GameSave::EntryCheck());
    prefs.Load();
    // The bot plays the full game: past the tutorial, every number can be dealt. A new player
    // starts as a fresh install, with the tutorial to follow.
    if (options.autoplay && !options.newPlayer) prefs.SetInt(tazzle::TipController::KeyTipStatus, 3);

    const engine::AdsMode ads = replaying ? replay.start.ads : AdsModeOf(options);
    std::optional<bool> network = replaying ? std::optional<bool>(replay.start.network) : options.network;
    std::unique_ptr<engine::Platform> platform;
    if (inMemory) {
        auto scriptedPlatform = std::make_unique<engine::ScriptedPlatform>();
        scriptedPlatform->ads = ads;
        scriptedPlatform->internet = network.value_or(true);
        scriptedPlatform->dataPath = std::filesystem::temp_directory_path().string();
        scriptedPlatform->ratingPage = TAZZLE_GAME_URL;
        scriptedPlatform->shareAddress = TAZZLE_GAME_URL;
        platform = std::move(scriptedPlatform);
    } else {
        auto desktop = std::make_unique<engine::DesktopPlatform>(dataDir);
        desktop->SetAds(ads);
        desktop->SetGameAddress(TAZZLE_GAME_URL);
        // A recorded game takes the network as it found it: a change half way would be a
        // change the replay cannot know of.
        if (recording && !network) network = desktop->IsInternetReachable();
        desktop->SetNetworkOverride(network);
        platform = std::move(desktop);
    }

    std::uint64_t seed = replaying      ? replay.start.seed
                         : options.seed ? *options.seed
                                        : static_cast<std::uint64_t>(std::time(nullptr));
    // A stuck game can only be ended with the developer key, so the bot's runs have it.
    const bool dev = replaying ? replay.start.dev : options.dev || options.autoplay;
    tazzle::GameManager::DeveloperShortcuts = dev;

    const std::string botStem = options.autoplay ? BotReportStem(seed) : std::string();
    const std::string botReport = options.autoplay ? botStem + ".txt" : std::string();
    const std::string botReplay = options.autoplay ? botStem + ".replay" : std::string();
    if (recording) {
        ReplayStart start;
        start.seed = seed;
        start.width = width;
        start.height = height;
        start.unixSeconds = frameClock.UnixSeconds();
        start.utcOffsetSeconds = frameClock.UtcOffsetSeconds();
        start.network = platform->IsInternetReachable();
        start.ads = ads;
        start.dev = dev;
        if (!recorder.Begin(start, prefs.Serialized(), options.record, error)) {
            std::fprintf(stderr, "tazzle: cannot record the game: %s\n", error.c_str());
            return 1;
        }
        InstallCrashReport(recorder, botReport, botReplay);
    }
    long long frames = options.frames;
    if (replaying) {
        long long end = replay.endFrame > 0 ? replay.endFrame
                        : replay.commands.empty() ? 1
                                                  : replay.commands.back().frame;
        frames = frames > 0 ? std::min(frames, end) : end;
    }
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
        frameClock.Attach(e);
        recorder.Attach(e);
        content::KeepSheetsIn(options.cacheDir.empty() ? DefaultCacheDir() : options.cacheDir);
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
            tools::AutoplayStyle style = options.headless ? tools::AutoplayStyle{} : tools::AutoplayStyle::InWindow();
            style.seed = seed;
            Pacer pacer;
            auto stepper = [&](bool draw) {
                if (e.QuitRequested()) return false;
                if (options.headless) {
                    step(draw);
                } else {
                    pacer.Step(step, draw);
                }
                return !e.QuitRequested() && (frames < 0 || e.time().frameCount < frames);
            };
            tools::AutoPlayer bot(e, [&](const engine::InputEvent& event) { botInput.Push(event); }, stepper, style);
            bool told = false;
            bot.OnFailure([&](const std::string& report) {
                if (std::FILE* f = std::fopen(botReport.c_str(), told ? "a" : "w")) {
                    std::fputs(report.c_str(), f);
                    std::fclose(f);
                }
                std::string why;
                if (!recorder.WriteCopy(botReplay, why)) std::fprintf(stderr, "autoplay: %s\n", why.c_str());
                if (!told) {
                    std::fprintf(stderr, "autoplay: the report is in %s; tazzle --replay %s shows the run again\n",
                                 botReport.c_str(), botReplay.c_str());
                }
                told = true;
            });
            const tools::AutoplayStats& stats = bot.Play(options.games);
            summary = stats.Summary();
            std::fprintf(stderr,
                         "autoplay: %d releases refused, %d surprises for the bot's model, %d games stuck, %d power-up "
                         "presses let pass, %d popups closed\n",
                         stats.refusedReleases, stats.modelMisses, stats.stuckGames, stats.unusedPresses,
                         stats.popupsClosed);
            if (stats.invariantFailures > 0) exitCode = 1;
            // The replay beside the report covers the whole run, every broken rule in it.
            if (told && !recorder.WriteCopy(botReplay, error)) std::fprintf(stderr, "autoplay: %s\n", error.c_str());
        } else if (options.headless) {
            RunUnpaced(e, frames, scripted, step);
        } else {
            RunPaced(e, frames, step);
        }
        engine::WriteError shotError;
        const bool shot =
            options.screenshot.empty() || e.CaptureScreenshot(options.screenshot, engine::PngColours::Rgba, shotError);
        if (!shot) std::fprintf(stderr, "tazzle: could not write the screenshot: %s\n", shotError.detail.c_str());
        // The record ends where the run chose to stop; the quit that follows (a move let
        // finish first) is the same quit when the replay stops there.
        if (recording && !recorder.End(error)) {
            std::fprintf(stderr, "tazzle: %s\n", error.c_str());
            exitCode = 1;
        }
        e.Quit();
        // The art being kept for the next start is not worth a wait at the quit, nor is the
        // sound device's draining: everything the game keeps is written by now.
        content::StopKeepingSheets();
        if (auto* window = dynamic_cast<engine::SdlBackend*>(device.get())) window->EndWithProcess();
        if (recording) RemoveCrashReport();
        if (!shot) return 1;
        if (!options.record.empty()) {
            std::printf("recorded: %s %s\n", options.record.c_str(), EndState(prefs, e.time().frameCount).c_str());
        }
        if (replaying) {
            std::printf("replayed: %s %s\n", options.replay.c_str(), EndState(prefs, e.time().frameCount).c_str());
        }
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
