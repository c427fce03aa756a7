// The real game scene in the headless backend, for tests: boot it, step frames, press things,
// put tiles on the board, read what it shows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/DesktopPlatform.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"
#include "engine/sdl/SdlBackend.h"
#include "AutoPlayer.h"

namespace tazzle {
class GameManager;
class HexGridManager;
class PanelManager;
class ScoreManager;
class Hex;
}  // namespace tazzle

namespace testing_support {

// Everything that outlives one run of the game on a device: the stored preferences.
struct Device {
    engine::MemoryStorage storage;
    bool soundDevice = true;
    // A player new to the game meets the tutorial; every other run starts past it (unless its
    // stored progress says otherwise), as the game does once it has been played a little.
    bool newPlayer = false;
    // A screen that draws every frame as the window would (SDL's offscreen driver), so that a
    // capture gives what the player saw; without one nothing is drawn.
    bool screen = false;
    // When set, the desktop's own platform services on this data folder instead of scripted
    // ones, with a network whatever the machine has, and `opener` in place of the desktop's
    // opener of folders and web addresses.
    std::string desktopFolder;
    std::vector<std::string> opener;
    std::string gameAddress;  // the game's public page, as a build may name it; none by default
    bool keepSheets = false;  // the backend keeps the sprite sheets, for tests of what sprites show
    // How its rewarded videos behave (the scripted services only): at once, unless a test is
    // about the videos themselves.
    engine::AdsMode ads = engine::AdsMode::Instant;
    // With a screen: a picture of it asked for as a PNG is taken at once and written this many
    // frames later, as a browser encodes it away from the frames; 0 writes it at once.
    int pictureFrames = 0;
};

// Writes what an earlier run of the game would have left on the device.
void Stored(Device& device, const std::function<void(engine::PrefsStore&)>& write);
// A player short of the tutorial's end, past its hints: only 1, 2 and 3 are dealt, with what
// reaches the board.
Device& BeforeTheTutorialsEnd(Device& device);

// A game in progress, as a run quit in the middle of it leaves it: this board and piece, and
// whatever else `more` writes.
void StoredGameInProgress(Device& device, const std::string& board, const std::string& piece,
                          const std::function<void(engine::PrefsStore&)>& more = {});

// A stored board text with these tiles (column, row, number) and every other cell empty.
std::string BoardText(std::initializer_list<std::tuple<int, int, int>> tiles);

class GameRun {
public:
    // A cold start of the app when `coldStart`; the scene is built and its first frame run.
    // The day's bonus is taken beforehand unless `dailyBonusDue`, so the home screen is free.
    // `firstFrame` is what the device reports before the first frame (focus lost at start-up).
    explicit GameRun(Device& device, std::uint64_t seed = 1, bool coldStart = true, int width = 1080,
                     int height = 1920, bool dailyBonusDue = false,
                     const std::vector<engine::InputEvent>& firstFrame = {});
    ~GameRun();

    void Step(int frames = 1);
    // Steps until `done` holds, at most `limit` frames; false if it never did.
    bool StepUntil(const std::function<bool()>& done, int limit = 600);
    // Presses and releases the middle of the named control, then lets a frame pass.
    bool Click(const std::string& controlName);
    // Steps until the game-over screen's card has come in over the full board and takes taps.
    bool WaitForGameOverCard(int limit = 180);
    // A key pressed between two frames, then a frame.
    void PressKey(engine::KeyCode key);
    void Background();
    void Foreground(double secondsAway);

    // The pointer at a world point (converted through the main camera), for one frame each.
    void PressAt(engine::Vector2 world);
    void MoveTo(engine::Vector2 world);
    void ReleaseAt(engine::Vector2 world);
    // A press and its release between the same two frames, as a quick click gives, then a frame.
    void TapAt(engine::Vector2 world);
    // Grabs the waiting piece and drags the finger in `steps` frames to `finger`; no release.
    void DragFingerTo(engine::Vector2 finger, int steps = 6);
    // Lets the waiting piece's turns and slides finish, and the board settle.
    bool StepUntilSettled(int limit = 1200);
    engine::Vector2 RestingSpot() const;

    // A board tile with this number in this cell, grown in at its first frame.
    tazzle::Hex* Place(int x, int y, int number);
    // Fills every existing cell except those listed, with numbers that never form a group.
    void FillBoardExcept(std::initializer_list<std::pair<int, int>> freeCells);

    engine::Engine& engine() { return *engine_; }
    engine::HeadlessBackend& backend() { return backend_; }
    engine::ScriptedPlatform& platform() { return platform_; }
    engine::PrefsStore& prefs() { return prefs_; }
    tazzle::GameManager& game() const;
    tazzle::HexGridManager& board() const;
    tazzle::PanelManager& panels() const;
    tazzle::ScoreManager& score() const;
    bool Shown(const std::string& objectName) const;

private:
    engine::HeadlessBackend backend_;
    engine::ScriptedPlatform platform_;
    engine::PrefsStore prefs_;
    std::unique_ptr<engine::SdlBackend> screen_;
    std::unique_ptr<engine::Backend> drawnBackend_;
    std::unique_ptr<engine::DesktopPlatform> desktop_;
    std::unique_ptr<engine::Engine> engine_;
};

// The bot, playing the run frame by frame through the headless backend.
tools::AutoPlayer BotFor(GameRun& run, tools::AutoplayStyle style = {});

}  // namespace testing_support
