// A replay file (--replay), its header, its events and its end line. Whatever the text,
// ParseReplay must not throw or fault; a replay it reads must write out, as the recorder writes
// one, to a file that reads back to the same run; and the clock it starts from, moved on by its
// sleeps, must tell the time without faulting.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FrameClock.h"
#include "FuzzCheck.h"
#include "Replay.h"
#include "ScriptText.h"

namespace {

bool SameStart(const app::ReplayStart& a, const app::ReplayStart& b) {
    return a.seed == b.seed && a.width == b.width && a.height == b.height && a.unixSeconds == b.unixSeconds &&
           a.utcOffsetSeconds == b.utcOffsetSeconds && a.network == b.network && a.ads == b.ads && a.dev == b.dev;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::Replay replay;
    std::string error;
    if (!app::ParseReplay(text, replay, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    std::string written = app::ReplayHeader(replay.start);
    for (const app::ScriptCommand& c : replay.commands) written += fuzz::Line(c);
    if (replay.endFrame > 0) written += app::ReplayEndLine(replay.endFrame, replay.signal);

    app::Replay again;
    FUZZ_CHECK(app::ParseReplay(written, again, error));
    FUZZ_CHECK(SameStart(again.start, replay.start));
    FUZZ_CHECK(again.endFrame == replay.endFrame);
    FUZZ_CHECK(again.signal == replay.signal);
    FUZZ_CHECK(again.commands.size() == replay.commands.size());
    for (std::size_t i = 0; i < replay.commands.size(); ++i) FUZZ_CHECK(fuzz::Same(again.commands[i], replay.commands[i]));

    app::FrameClock clock(replay.start.unixSeconds, replay.start.utcOffsetSeconds);
    for (const app::ScriptCommand& c : replay.commands) {
        if (c.kind == app::ScriptCommand::Kind::Sleep) clock.Sleep(c.seconds);
    }
    FUZZ_CHECK(clock.UnixSeconds() >= replay.start.unixSeconds);
    return 0;
}
