// A replay file: a script of every event a game received, at its frame, headed by what else
// decided the run (seed, window, clock, network, videos, developer keys) and ended by the frame
// it stopped at. The preferences it started from are kept beside it, in FILE.prefs.json.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "InputScript.h"
#include "engine/Platform.h"

namespace app {

// Everything besides the input that a run depends on.
struct ReplayStart {
    std::uint64_t seed = 0;
    int width = 0;
    int height = 0;
    std::int64_t unixSeconds = 0;  // the wall clock at the first frame
    int utcOffsetSeconds = 0;
    bool network = true;
    engine::AdsMode ads = engine::AdsMode::Instant;
    bool dev = false;  // the developer keys were on
};

struct Replay {
    ReplayStart start;
    std::vector<ScriptCommand> commands;
    // The frame the run stopped at; 0 when the file ends without saying (the process was
    // killed): it then plays to its last event.
    long long endFrame = 0;
    int signal = 0;  // the fault the run died of, if it did
    std::string prefsDocument;
};

std::string ReplayPrefsPath(const std::string& replayPath);
// The first lines of a replay file, "# seed=S" first.
std::string ReplayHeader(const ReplayStart& start);
// The last line: where the run stopped, and of what fault if it died of one.
std::string ReplayEndLine(long long frame, int signal = 0);

// False with a one-line reason when the text is not a replay.
bool ParseReplay(const std::string& text, Replay& out, std::string& error);
// The file and the preferences beside it.
bool LoadReplay(const std::string& path, Replay& out, std::string& error);

}  // namespace app
