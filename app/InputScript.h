// Scripted input: commands at frame numbers, read from a text file (format in --help), and
// a backend wrapper that plays them into any backend as if a person had done them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FrameClock.h"
#include "engine/BackendWrapper.h"

namespace engine {
class Engine;
}

namespace app {

struct ScriptCommand {
    enum class Kind { Down, Move, Up, Tap, Click, Key, Background, Sleep, Foreground, Quit };
    long long frame = 0;
    Kind kind = Kind::Move;
    float x = 0.0f;
    float y = 0.0f;
    bool world = false;
    std::string name;  // Click
    engine::KeyCode key = engine::KeyCode::None;
    double seconds = 0.0;  // Sleep
};

// The names the script format gives the keys ("escape", "a", "space", "return"); nullptr for
// a key it has no name for, and None for a name it does not know.
const char* KeyName(engine::KeyCode key);
engine::KeyCode KeyNamed(const std::string& name);

// What a script or a replay may say, far beyond any real run, so that no number from a file
// takes the game's arithmetic past its range: a frame within about 190 days of play at 60
// frames a second, a sleep of up to ten years, a hundred years slept in all, and a pointer
// within a million pixels or world units of the origin.
constexpr long long kMaxScriptFrame = 1'000'000'000;
constexpr double kMaxSleepSeconds = 10.0 * 365.25 * 86400.0;
constexpr double kMaxSleptSeconds = 100.0 * 365.25 * 86400.0;
constexpr float kMaxCoordinate = 1.0e6f;

// False with "line N: reason" on the first bad line.
bool ParseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);
bool LoadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string& error);

// Passes everything through to the real backend and adds the script's events at their frames.
// The clock it hands out runs ahead by the time the script has slept. A down, move or up is that
// one event, so a recorded game plays back exactly as it came; a tap or a click moves the
// pointer there first, as a finger lands where it presses.
class ScriptedBackend : public engine::BackendWrapper, private engine::Clock {
public:
    ScriptedBackend(engine::Backend& inner, std::vector<ScriptCommand> script);
    void Attach(engine::Engine& engine) { engine_ = &engine; }
    bool Finished() const { return next_ >= script_.size() && pendingUps_.empty(); }

    // Time comes from `clock` instead of the device, and the script's sleeps move it on.
    void UseClock(FrameClock& clock) { frameClock_ = &clock; }
    // Pixel coordinates were taken on a surface of the same shape `factor` times as wide.
    void ScalePixels(float factor) { pixelScale_ = factor; }
    // The device's pointer, keys and focus changes are left out (a replay plays only what was
    // recorded); closing the window still ends the run.
    void TakeOnlyQuitFromDevice() { onlyQuitFromDevice_ = true; }

    void Poll(std::vector<engine::InputEvent>& events) override;
    engine::Clock& GetClock() override;

private:
    double MonotonicSeconds() override { return inner().GetClock().MonotonicSeconds() + slept_; }
    std::int64_t UnixSeconds() override {
        return inner().GetClock().UnixSeconds() + static_cast<std::int64_t>(slept_);
    }
    int UtcOffsetSeconds() override { return inner().GetClock().UtcOffsetSeconds(); }

    bool ToScreen(const ScriptCommand& c, float& x, float& y) const;

    std::vector<ScriptCommand> script_;
    size_t next_ = 0;
    std::vector<std::pair<long long, engine::InputEvent>> pendingUps_;
    engine::Engine* engine_ = nullptr;
    double slept_ = 0.0;
    FrameClock* frameClock_ = nullptr;
    float pixelScale_ = 1.0f;
    bool onlyQuitFromDevice_ = false;
};

}  // namespace app
