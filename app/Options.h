// The command line of the tazzle binary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Platform.h"

namespace app {

struct Options {
    bool help = false;
    bool headless = false;
    bool dev = false;
    std::string dataDir;  // empty: the user's data folder
    std::string cacheDir;  // empty: the user's cache folder
    std::string script;
    std::string screenshot;
    std::optional<std::uint64_t> seed;
    int width = 540;
    int height = 960;
    bool windowGiven = false;
    long long frames = -1;  // run until quit
    // Rewarded videos: timed and capped for a player; at once for the bot, which checks what
    // each power-up did the moment it was paid for. Unset until given.
    std::optional<engine::AdsMode> ads;
    std::optional<bool> network;
    bool autoplay = false;
    bool newPlayer = false;  // with autoplay: from a fresh install, through the tutorial
    int games = 1;  // with autoplay
    bool frameStats = false;
    std::string record;  // write the game's input here, to play it again
    std::string replay;  // play a recorded game again
};

// "timed", "instant", "fail" and "none", as the command line and a replay's first lines write
// them.
const char* AdsModeName(engine::AdsMode ads);
bool ParseAdsMode(std::string_view name, engine::AdsMode& out);
// What a run gets when --ads is not given.
engine::AdsMode AdsModeOf(const Options& options);

// False with a one-line reason on a bad command line.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error);
std::string HelpText();
// $XDG_DATA_HOME/tazzle, or ~/.local/share/tazzle.
std::string DefaultDataDir();
// $XDG_CACHE_HOME/tazzle, or ~/.cache/tazzle when that is unset or not absolute; empty
// without a home.
std::string DefaultCacheDir();

}  // namespace app
