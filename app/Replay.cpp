/*
 * Writes the lines that open and close a replay and reads a whole replay back. The header gives
 * the seed on its first line and the other starting conditions on its second, and ParseReplay
 * finds both by position. The events go through ParseScript, after which the rest of the text is
 * searched for end lines. LoadReplay adds the file reading and the preferences kept beside the
 * replay. A failure returns false with the reason in the error string, and the output may by then
 * be partly filled.
 */
#include "Replay.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "InputFile.h"
#include "Options.h"

namespace app {
namespace {

// ReplayHeader and ReplayEndLine write these and ParseReplay matches them, so a changed text would
// no longer match files already recorded.
constexpr std::string_view kSeedPrefix = "# seed=";
constexpr std::string_view kEndPrefix = "# end frame=";

// True only when the entire text is one number that fits T. from_chars stops quietly at the first
// character it cannot use, so "12x" would pass as 12 without the check on ptr; out may hold that
// 12 even though the result is false.
template <class T>
bool Whole(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// The wall clock a replay may start from: from the year 1 to the end of the year 9999, where
// every date the game writes is an ordinary one.
constexpr std::int64_t kMinClock = -62135596800;
constexpr std::int64_t kMaxClock = 253402300799;
// Local time is at most 14 hours from UTC anywhere; a little more is left for odd clocks.
constexpr int kMaxUtcOffset = 18 * 3600;

// "window=540x960 clock=... " into the start; every key must be there, unknown ones are left
// for newer versions of the game.
bool ParseStartLine(std::string_view line, ReplayStart& start, std::string& error) {
    // One flag for each required key, because a missing key cannot be told from the default value
    // it leaves in start. If a key comes twice, the later value stands.
    bool window = false, clock = false, offset = false, network = false, ads = false, dev = false;
    std::istringstream words{std::string(line)};
    for (std::string word; words >> word;) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        const std::string_view key = std::string_view(word).substr(0, eq);
        const std::string_view value = std::string_view(word).substr(eq + 1);
        bool ok = true;
        std::string expected;
        if (key == "window") {
            const size_t x = value.find('x');
            // The test for npos must come first: npos + 1 wraps to 0, and the height would then be
            // read from the start of the value. A second 'x' ends up in the height's text and
            // makes Whole fail.
            ok = x != std::string_view::npos && Whole(value.substr(0, x), start.width) &&
                 Whole(value.substr(x + 1), start.height) && start.width >= 64 && start.height >= 64 &&
                 start.width <= 8192 && start.height <= 8192;
            window = ok;
            expected = "WIDTHxHEIGHT in pixels (64 to 8192)";
        } else if (key == "clock") {
            // Both flags get the result of the entire condition, so a number that parses but lies
            // out of range still counts as bad.
            ok = clock = Whole(value, start.unixSeconds) && start.unixSeconds >= kMinClock &&
                         start.unixSeconds <= kMaxClock;
            expected = "seconds since 1970 (" + std::to_string(kMinClock) + " to " + std::to_string(kMaxClock) + ")";
        } else if (key == "utc_offset") {
            ok = offset = Whole(value, start.utcOffsetSeconds) && start.utcOffsetSeconds >= -kMaxUtcOffset &&
                          start.utcOffsetSeconds <= kMaxUtcOffset;
            expected = "seconds from UTC (-64800 to 64800)";
        } else if (key == "network") {
            ok = network = value == "on" || value == "off";
            start.network = value == "on";
            expected = "on or off";
        } else if (key == "ads") {
            ok = ads = ParseAdsMode(value, start.ads);
            expected = "timed, instant, fail or none";
        } else if (key == "dev") {
            ok = dev = value == "on" || value == "off";
            start.dev = value == "on";
            expected = "on or off";
        }
        // An unknown key leaves ok true and passes; a known key with a bad value ends the parse
        // here, so the reason names the first bad one.
        if (!ok) {
            error = "line 2: " + std::string(key) + " takes " + expected + ", not '" + Printable(value) + "'";
            return false;
        }
    }
    if (!(window && clock && offset && network && ads && dev)) {
        error = "line 2 must give window, clock, utc_offset, network, ads and dev";
        return false;
    }
    return true;
}

}  // namespace

std::string ReplayPrefsPath(const std::string& replayPath) { return replayPath + ".prefs.json"; }

std::string ReplayHeader(const ReplayStart& s) {
    // With each number at its longest the line takes little more than 100 characters, so it fits;
    // snprintf would cut a longer one rather than write past the end.
    char line[256];
    std::snprintf(line, sizeof line, "window=%dx%d clock=%lld utc_offset=%d network=%s ads=%s dev=%s", s.width,
                  s.height, static_cast<long long>(s.unixSeconds), s.utcOffsetSeconds, s.network ? "on" : "off",
                  AdsModeName(s.ads), s.dev ? "on" : "off");
    // The order matters: ParseReplay takes the seed from the first line and the start from the
    // second. The third is a remark for people, which its search for end lines skips.
    return std::string(kSeedPrefix) + std::to_string(s.seed) + "\n# " + line +
           "\n# A game of Tazzle: tazzle --replay FILE plays it again, from the preferences in FILE.prefs.json\n";
}

std::string ReplayEndLine(long long frame, int signal) {
    // Frame 1200 with signal 11 gives "# end frame=1200 signal=11"; signal 0 means no fault and
    // adds nothing.
    std::string line = std::string(kEndPrefix) + std::to_string(frame);
    if (signal != 0) line += " signal=" + std::to_string(signal);
    return line + "\n";
}

bool ParseReplay(const std::string& text, Replay& out, std::string& error) {
    out = Replay{};
    std::istringstream lines(text);
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    // rfind at position 0 asks whether the line begins with the prefix. It has to succeed before
    // substr, which throws when its start lies beyond the end of a short line.
    if (first.rfind(kSeedPrefix, 0) != 0 || !Whole(std::string_view(first).substr(kSeedPrefix.size()), out.start.seed)) {
        error = "not a replay: its first line is not \"# seed=S\"";
        return false;
    }
    if (second.rfind("# ", 0) != 0 || !ParseStartLine(std::string_view(second).substr(2), out.start, error)) {
        // ParseStartLine leaves a more exact reason when it is the one that failed. The test
        // relies on error being empty when ParseReplay is called.
        if (error.empty()) error = "line 2 must say what the run started from";
        return false;
    }
    // This takes the full text, header included, and leaves the stream above standing just after
    // the second line for the search below.
    if (!ParseScript(text, out.commands, error)) return false;
    // The last end line counts: a file that was ended, then taken up again, is not.
    int number = 2;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.rfind(kEndPrefix, 0) != 0) continue;
        std::string_view rest = std::string_view(line).substr(kEndPrefix.size());
        const size_t space = rest.find(' ');
        long long frame = 0;
        // Without a space, substr(0, npos) is everything after the prefix. Frame 0 is refused
        // because endFrame uses 0 for a file that does not say where it ended.
        if (!Whole(rest.substr(0, space), frame) || frame < 1 || frame > kMaxScriptFrame) {
            error = "line " + std::to_string(number) + ": the end line takes a frame number (1 to " +
                    std::to_string(kMaxScriptFrame) + "), not '" + Printable(line) + "'";
            return false;
        }
        out.endFrame = frame;
        // Cleared for each end line, so an earlier fault does not stick: "# end frame=90
        // signal=11" followed by "# end frame=200" gives frame 200 and signal 0.
        out.signal = 0;
        if (space != std::string_view::npos) {
            std::string_view tail = rest.substr(space + 1);
            if (tail.rfind("signal=", 0) == 0) Whole(tail.substr(7), out.signal);
        }
    }
    // Looking at the last command alone is enough only while the commands are in frame order. An
    // event on the end frame itself is allowed, and without an end line there is nothing to
    // compare.
    if (out.endFrame > 0 && !out.commands.empty() && out.commands.back().frame > out.endFrame) {
        error = "events after the end frame " + std::to_string(out.endFrame);
        return false;
    }
    return true;
}

bool LoadReplay(const std::string& path, Replay& out, std::string& error) {
    std::string text;
    if (!ReadInputFile(path, text, error)) {
        error = "--replay: " + error;
        return false;
    }
    if (!ParseReplay(text, out, error)) {
        error = Printable(path, 200) + ": " + error;
        return false;
    }
    const std::string prefsPath = ReplayPrefsPath(path);
    // There is no falling back to default preferences: the same events from another starting state
    // could play a different game.
    if (!ReadInputFile(prefsPath, out.prefsDocument, error)) {
        error = "the preferences the replay starts from: " + error;
        return false;
    }
    // accept checks the JSON syntax without throwing or building a document; which keys and values
    // are inside is not looked at here.
    if (!nlohmann::json::accept(out.prefsDocument)) {
        error = Printable(prefsPath, 200) + " is not a preferences document";
        return false;
    }
    return true;
}

}  // namespace app
