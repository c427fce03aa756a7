// Writes down every event a game receives, at its frame, as a replay file that plays the game
// again. It sits between the engine and the backend that makes the input (a person's window,
// a script, the bot), and hands the engine the frame clock, so that time depends only on what
// it writes down.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "CrashSafeText.h"
#include "FrameClock.h"
#include "Replay.h"
#include "engine/BackendWrapper.h"

namespace engine {
class Engine;
}

namespace app {

class ReplayRecorder : public engine::BackendWrapper {
public:
    // `device` is the real clock, to notice time away that no frame ran for (a machine that
    // slept with the game in the background).
    ReplayRecorder(engine::Backend& inner, FrameClock& clock, engine::Clock& device);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    void Attach(const engine::Engine& engine) { engine_ = &engine; }

    // Starts the record. With a path, it goes to that file as it is made (a crash loses no
    // frame before it) and the preferences are written beside it; without one it stays in
    // memory for WriteCopy. False with a one-line reason.
    bool Begin(const ReplayStart& start, const std::string& prefsDocument, const std::string& path,
               std::string& error);
    // Ends the file at the frame the run stopped at.
    bool End(std::string& error);
    // Everything so far, ended at this frame, in another file (a bot's report).
    bool WriteCopy(const std::string& path, std::string& error) const;
    // From a signal handler, with write(2) only: ends the streamed file, and writes a copy with
    // its preferences when the paths are not empty.
    void EndFromCrash(int signal, const char* copyPath, const char* copyPrefsPath) const noexcept;

    void Poll(std::vector<engine::InputEvent>& events) override;
    engine::Clock& GetClock() override { return clock_; }

private:
    long long Frame() const;
    long long EndFrame() const;
    void Add(const std::string& line);

    FrameClock& clock_;
    engine::Clock& device_;
    const engine::Engine* engine_ = nullptr;
    std::string prefsDocument_;
    CrashSafeText text_;
    std::FILE* file_ = nullptr;
    std::string path_;
    size_t flushed_ = 0;  // how much of text_ the file has
    bool ended_ = false;
    long long lastFrame_ = 0;  // of the last event written
    double deviceAtBackground_ = -1.0;
    double clockAtBackground_ = 0.0;
};

}  // namespace app
