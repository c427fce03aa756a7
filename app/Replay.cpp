/*
 * Writes and reads the parts of a replay file that surround its input events: two lines saying
 * what the run started from, and an end line. All of them begin with "#", which the script format
 * treats as a comment, so the same file is also a script and ParseScript reads its events.
 * LoadReplay is the way in from disk: it hands the text to ParseReplay, then reads the preferences
 * stored beside the file, and fails if either is missing or malformed.
 */
#include "Replay.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Options.h"

namespace app {
namespace {

// Both prefixes are used for writing and for reading, so changing one keeps the two sides in step
// but makes existing recordings unreadable.
constexpr std::string_view kSeedPrefix = "# seed=";
constexpr std::string_view kEndPrefix = "# end frame=";

// Accepts only text that is one number from end to end, so trailing characters or a value too
// large for T make it false.
template <class T>
bool Whole(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// Opened as binary so the bytes arrive unchanged. An empty file counts as read: inserting nothing
// sets the fail bit on text, not on in, and out becomes empty.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

// "window=540x960 clock=... " into the start; every key must be there, unknown ones are left
// for newer versions of the game.
bool ParseStartLine(std::string_view line, ReplayStart& start, std::string& error) {
    // One flag for each required key, so a missing key can be told from one that was given with
    // its default value.
    bool window = false, clock = false, offset = false, network = false, ads = false, dev = false;
    std::istringstream words{std::string(line)};
    for (std::string word; words >> word;) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        const std::string_view key = std::string_view(word).substr(0, eq);
        const std::string_view value = std::string_view(word).substr(eq + 1);
        bool ok = true;
        if (key == "window") {
            const size_t x = value.find('x');
            ok = x != std::string_view::npos && Whole(value.substr(0, x), start.width) &&
                 Whole(value.substr(x + 1), start.height) && start.width >= 64 && start.height >= 64 &&
                 start.width <= 8192 && start.height <= 8192;
            window = ok;
        } else if (key == "clock") {
            // The double assignment records two things at once: that this value is good, and that
            // the key has been seen. An unknown key touches neither, so ok stays true and the word
            // is passed over.
            ok = clock = Whole(value, start.unixSeconds);
        } else if (key == "utc_offset") {
            ok = offset = Whole(value, start.utcOffsetSeconds);
        } else if (key == "network") {
            ok = network = value == "on" || value == "off";
            start.network = value == "on";
        } else if (key == "ads") {
            ok = ads = ParseAdsMode(value, start.ads);
        } else if (key == "dev") {
            ok = dev = value == "on" || value == "off";
            start.dev = value == "on";
        }
        if (!ok) {
            error = "line 2: bad " + std::string(key) + " '" + std::string(value) + "'";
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

// The order is fixed: ParseReplay expects the seed on the first line and the start values on the
// second. The buffer has room for the widest numbers these fields can hold. The third line is for
// people and is skipped when read.
std::string ReplayHeader(const ReplayStart& s) {
    char line[256];
    std::snprintf(line, sizeof line, "window=%dx%d clock=%lld utc_offset=%d network=%s ads=%s dev=%s", s.width,
                  s.height, static_cast<long long>(s.unixSeconds), s.utcOffsetSeconds, s.network ? "on" : "off",
                  AdsModeName(s.ads), s.dev ? "on" : "off");
    return std::string(kSeedPrefix) + std::to_string(s.seed) + "\n# " + line +
           "\n# A game of Tazzle: tazzle --replay FILE plays it again, from the preferences in FILE.prefs.json\n";
}

// A signal of 0 means there was none and is left out; frame 120 with signal 2 gives "# end
// frame=120 signal=2".
std::string ReplayEndLine(long long frame, int signal) {
    std::string line = std::string(kEndPrefix) + std::to_string(frame);
    if (signal != 0) line += " signal=" + std::to_string(signal);
    return line + "\n";
}

// Clears out first, so nothing from an earlier replay survives. The stream reads the two header
// lines here and carries on from the third in the loop below.
bool ParseReplay(const std::string& text, Replay& out, std::string& error) {
    out = Replay{};
    std::istringstream lines(text);
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    // rfind with position 0 can match only at the start, so this tests for a prefix without
    // searching the line.
    if (first.rfind(kSeedPrefix, 0) != 0 || !Whole(std::string_view(first).substr(kSeedPrefix.size()), out.start.seed)) {
        error = "not a replay: its first line is not \"# seed=S\"";
        return false;
    }
    // ParseStartLine gives its own reason; the general one is for a line without "# ", where it
    // never ran.
    if (second.rfind("# ", 0) != 0 || !ParseStartLine(std::string_view(second).substr(2), out.start, error)) {
        if (error.empty()) error = "line 2 must say what the run started from";
        return false;
    }
    if (!ParseScript(text, out.commands, error)) return false;
    // The last end line counts: a file that was ended, then taken up again, is not.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kEndPrefix, 0) != 0) continue;
        std::string_view rest = std::string_view(line).substr(kEndPrefix.size());
        const size_t space = rest.find(' ');
        long long frame = 0;
        // Without a space, substr takes all that is left. From "120 signal=2" the space is at 3,
        // so frame is 120 and the tail is "signal=2".
        if (!Whole(rest.substr(0, space), frame) || frame < 1) {
            error = "bad end line '" + line + "'";
            return false;
        }
        out.endFrame = frame;
        // Cleared for each end line, so a signal from an earlier one does not stick to a later one
        // that has none.
        out.signal = 0;
        if (space != std::string_view::npos) {
            std::string_view tail = rest.substr(space + 1);
            if (tail.rfind("signal=", 0) == 0) Whole(tail.substr(7), out.signal);
        }
    }
    // Looking at the last command alone relies on the commands being in frame order. An event on
    // the end frame itself is allowed.
    if (out.endFrame > 0 && !out.commands.empty() && out.commands.back().frame > out.endFrame) {
        error = "events after the end frame " + std::to_string(out.endFrame);
        return false;
    }
    return true;
}

bool LoadReplay(const std::string& path, Replay& out, std::string& error) {
    std::string text;
    if (!ReadFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    if (!ParseReplay(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    const std::string prefsPath = ReplayPrefsPath(path);
    if (!ReadFile(prefsPath, out.prefsDocument)) {
        error = "cannot read " + prefsPath + ", the preferences the replay starts from";
        return false;
    }
    // Checks only that the text is well-formed JSON, without throwing; the document is kept as
    // text and its contents are not looked at here.
    if (!nlohmann::json::accept(out.prefsDocument)) {
        error = prefsPath + " is not a preferences document";
        return false;
    }
    return true;
}

}  // namespace app
