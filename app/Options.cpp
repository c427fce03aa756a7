/*
 * Turns the command line into an Options value and supplies the help text, the names of the ad
 * modes and the default folders. ParseOptions walks the arguments once from left to right, writing
 * into the caller's Options as it goes, and stops at the first bad one with a message. Rules that
 * involve two options wait until the walk is over, so the order in which they were typed does not
 * matter. Defaults that depend on another option or on the environment are worked out by separate
 * functions when asked for.
 */
#include "Options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "InputFile.h"
#include "InputScript.h"

namespace app {
namespace {

// True only when the whole text is one number that fits T. from_chars skips no spaces and takes no
// leading plus sign, so " 5", "+5" and "5x" all fail. After "5x" the 5 has already been stored in
// out, so a caller must not use out when this returns false.
template <class T>
bool Number(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

// The raw string is closed and reopened around DefaultDataDir(), so the default shown is the one
// this environment gives. A closing parenthesis directly followed by a double quote ends the
// literal, so the help text itself must not contain that pair. The limits and defaults quoted here
// are typed by hand and have to be changed along with the parser.
std::string HelpText() {
    return R"(Usage: tazzle [options]
Tazzle, a hexagon merge puzzle. Drag the piece up into the board; tap it to turn it.

  --help               show this text and exit
  --data-dir DIR       keep the saved game and settings in DIR (default: )" +
           DefaultDataDir() + R"();
                       one copy of the game at a time: another exits with code 3
  --cache-dir DIR      keep the art drawn for this screen in DIR, to start faster next time
                       (default: $XDG_CACHE_HOME/tazzle or ~/.cache/tazzle); safe to delete
  --seed N             seed the random numbers, so a run can be repeated exactly
  --window WxH         size of the game surface in pixels (default 540x960)
  --headless           run without a window (fixed 1/60 s frames, as fast as possible)
  --frames N           quit cleanly after N frames
  --script FILE        play scripted input (format below)
  --screenshot FILE    write a PNG of the last frame (needs a window; any SDL video driver)
  --ads timed|instant|fail|none
                       rewarded videos: a 5 s video, 10 a day (UTC), as a network would
                       serve them (the default; the bot's is instant); or they pay at once,
                       fail, or are never ready
  --network on|off     override the network check
  --dev                development run: the key A ends the game
  --autoplay           a bot plays through the pointer, checking the board after every drop;
                       prints the seed first and, as its last line,
                       "games=N frames=F moves=M merges=K bombs=B mean_score=X max_score=Y
                       hammers=H trashes=T undos=U boxes=X invariant_failures=I", the last
                       four the power-ups that took effect (it uses them now and then, paying
                       with coins or a video as a player would, and checks the board after
                       each); exits 1 if a check failed. Saved games and settings stay in
                       memory unless --data-dir is given
  --games N            how many games the bot plays (default 1; needs --autoplay)
  --new-player         the bot starts as a fresh install would, follows the tutorial's hints
                       and plays on; with --data-dir, that folder must hold no saved data
  --frame-stats        print, as the last line, "frames=N p50_ms=A p99_ms=B max_ms=C": the CPU
                       time each frame took to update and draw, without the wait for the next
                       one (the wall-clock figures go to stderr)
  --record FILE        write every pointer and key event of this run to FILE at its frame, in
                       the script format below, headed by "# seed=S" and what else decides the
                       run (window, clock, network, videos); the preferences it starts from go
                       to FILE.prefs.json. Works for a person's game and for the bot's
  --replay FILE        play a recorded run again, frame for frame, from the same seed, clock and
                       preferences, in a window or --headless; the device's pointer and keys are
                       left out. --window may change the size, not the shape. What it saves
                       stays in memory unless --data-dir names a folder with no saved game

Script format: one command per line, "FRAME COMMAND ARGS"; frames count from 1; "#" starts a
comment. Coordinates are screen pixels from the top left ("px", the default) or world units
("world") after the two numbers.
  12 down X Y [px|world]    pointer pressed
  13 move X Y [px|world]    pointer moved
  14 up X Y [px|world]      pointer released
  20 tap X Y [px|world]     pressed on this frame, released on the next
  30 click NAME             tap the middle of the on-screen control named NAME (e.g. PlayButton)
  40 key escape|a|space|return
  50 background             the app goes to the background
  51 sleep SECONDS          the clock moves on (time spent away)
  52 foreground             the app comes back
  60 quit                   the window is closed
)";
}

// Timed leaves the switch and shares the last return, so a value outside the enum also gets a name
// instead of running off the end. The switch has no default label, which lets a compiler warn when
// a new mode is not handled.
const char* AdsModeName(engine::AdsMode ads) {
    switch (ads) {
        case engine::AdsMode::Fail:
            return "fail";
        case engine::AdsMode::None:
            return "none";
        case engine::AdsMode::Instant:
            return "instant";
        case engine::AdsMode::Timed:
            break;
    }
    return "timed";
}

// Compares with AdsModeName, so each spelling is written in one place only. A new mode must also
// join this list, or its name will not be accepted. The match is exact, case included, and out
// keeps its value when nothing matches.
bool ParseAdsMode(std::string_view name, engine::AdsMode& out) {
    for (engine::AdsMode mode :
         {engine::AdsMode::Timed, engine::AdsMode::Instant, engine::AdsMode::Fail, engine::AdsMode::None}) {
        if (name == AdsModeName(mode)) {
            out = mode;
            return true;
        }
    }
    return false;
}

// Decided on request and not while parsing, so "--ads fail --autoplay" and "--autoplay --ads fail"
// both give Fail. Only without --ads does the bot change the default.
engine::AdsMode AdsModeOf(const Options& options) {
    if (options.ads) return *options.ads;
    return options.autoplay ? engine::AdsMode::Instant : engine::AdsMode::Timed;
}

// An XDG_DATA_HOME of "/x" gives "/x/tazzle"; a relative or empty one is passed over, as the XDG
// base directory rules ask, and HOME is tried next. With neither, the folder is relative to the
// current directory, so it then depends on where the game was started.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/tazzle";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/tazzle";
    }
    return ".tazzle";
}

// The same search as DefaultDataDir but without a folder in the current directory at the end: the
// result is empty when neither variable helps, and a caller has to be ready for that.
std::string DefaultCacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/tazzle";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.cache/tazzle";
    }
    return "";
}

// On false, out holds whatever was set before the bad argument, so it must be thrown away. When an
// option with a value is repeated, the last one wins.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
    bool gamesGiven = false;
    // What a replay takes from its file may not be given again.
    std::string decidedByReplay;
    // Keeps only the first such option, for the message: "--seed 3 --script f --replay g"
    // complains about --seed. It cannot refuse at once, since --replay may still follow.
    auto decided = [&](std::string_view arg) {
        if (decidedByReplay.empty()) decidedByReplay = arg;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Moves i on, so the loop does not read the value as an option. The next argument is taken
        // whatever it looks like: "--script --headless" names a file called "--headless".
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument later in the line still makes the
            // whole parse fail.
            out.help = true;
        } else if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--dev") {
            out.dev = true;
            decided(arg);
        } else if (arg == "--autoplay") {
            out.autoplay = true;
            decided(arg);
        } else if (arg == "--new-player") {
            out.newPlayer = true;
        } else if (arg == "--record" || arg == "--replay") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = std::string(arg) + " needs a file";
                return false;
            }
            (arg == "--record" ? out.record : out.replay) = v;
            // Recording a replay is refused by the check after the loop, while --replay itself
            // must not be noted here or it would conflict with itself.
            if (arg == "--record") decided(arg);
        } else if (arg == "--frame-stats") {
            out.frameStats = true;
        } else if (arg == "--games") {
            if (!value(v)) return false;
            if (!Number(v, out.games) || out.games < 1) {
                error = "--games takes a positive whole number, not '" + Printable(v) + "'";
                return false;
            }
            // The value cannot show whether the option was given, since "--games 1" may equal the
            // default, so the check after the loop needs this flag.
            gamesGiven = true;
        } else if (arg == "--data-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            out.dataDir = v;
        } else if (arg == "--cache-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--cache-dir needs a folder";
                return false;
            }
            out.cacheDir = v;
        } else if (arg == "--script") {
            if (!value(v)) return false;
            // An empty path has to be refused here, because the checks after the loop read an
            // empty script or replay as not given.
            if (v.empty()) {
                error = "--script needs a file";
                return false;
            }
            out.script = v;
            decided(arg);
        } else if (arg == "--screenshot") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--screenshot needs a file";
                return false;
            }
            out.screenshot = v;
        } else if (arg == "--seed") {
            std::uint64_t seed = 0;
            if (!value(v)) return false;
            // The type is unsigned, so "-1" is refused and not wrapped round to a huge seed; 0 is
            // a valid seed.
            if (!Number(v, seed)) {
                error = "--seed takes a whole number, not '" + Printable(v) + "'";
                return false;
            }
            out.seed = seed;
            decided(arg);
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            // The upper limit is the one for frame numbers in a script, so a run can be as long as
            // any script reaches.
            if (!Number(v, out.frames) || out.frames < 1 || out.frames > kMaxScriptFrame) {
                error = "--frames takes a whole number from 1 to " + std::to_string(kMaxScriptFrame) + ", not '" +
                        Printable(v) + "'";
                return false;
            }
        } else if (arg == "--window") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            int w = 0;
            int h = 0;
            // For "540x960" x is 3 and the halves are "540" and "960". "540x" leaves an empty
            // second half and "540x960x2" leaves "960x2", and Number refuses both. The sizes are
            // compared last, once both halves have parsed.
            if (x == std::string_view::npos || !Number(v.substr(0, x), w) || !Number(v.substr(x + 1), h) || w < 64 ||
                h < 64 || w > 8192 || h > 8192) {
                error = "--window takes WIDTHxHEIGHT in pixels (64 to 8192), not '" + Printable(v) + "'";
                return false;
            }
            out.width = w;
            out.height = h;
            // Tells a size that was asked for from the default. It is not passed to decided, since
            // a replay may be shown at another size.
            out.windowGiven = true;
        } else if (arg == "--ads") {
            if (!value(v)) return false;
            decided(arg);
            engine::AdsMode mode = engine::AdsMode::Timed;
            if (!ParseAdsMode(v, mode)) {
                error = "--ads takes timed, instant, fail or none, not '" + Printable(v) + "'";
                return false;
            }
            out.ads = mode;
        } else if (arg == "--network") {
            if (!value(v)) return false;
            decided(arg);
            if (v == "on") {
                out.network = true;
            } else if (v == "off") {
                out.network = false;
            } else {
                error = "--network takes on or off, not '" + Printable(v) + "'";
                return false;
            }
        } else {
            // Bare words end up here too, and so does "--frames=5", as a value must be an argument
            // of its own.
            error = "unknown option '" + Printable(arg) + "' (try --help)";
            return false;
        }
    }
    if (gamesGiven && !out.autoplay) {
        error = "--games needs --autoplay";
        return false;
    }
    if (out.newPlayer && !out.autoplay) {
        error = "--new-player needs --autoplay";
        return false;
    }
    // --games and --new-player need no entry of their own in decided: the checks above tie them to
    // --autoplay, which has one.
    if (!out.replay.empty() && !decidedByReplay.empty()) {
        error = "--replay plays the run as it was recorded, so " + decidedByReplay +
                " cannot be given with it; leave " + decidedByReplay + " out";
        return false;
    }
    if (out.autoplay && !out.script.empty()) {
        error = "--autoplay and --script both drive the input; give one of them";
        return false;
    }
    return true;
}

}  // namespace app
