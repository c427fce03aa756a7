// What the two browser builds (the game, and the game with the bot) share: the options the page
// passes on from its address, the notices the page shows or measures, and the times of the
// animation callbacks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Platform.h"

namespace engine {
class Engine;
}

namespace app {

// From the page's address: ?seed=S&autoplay=1&fast=1&games=N&newplayer=1&dev=1&ads=...&network=...
struct WebOptions {
    std::optional<std::uint64_t> seed;
    bool autoplay = false;
    bool fast = false;  // the bot unpaced, drawing only now and then
    int games = 3;
    bool newPlayer = false;
    bool dev = false;  // the developer's keys (A ends the game), as the desktop's --dev
    // Unset: timed and capped for a player, at once for the bot (as on the desktop).
    std::optional<engine::AdsMode> ads;
    std::optional<bool> network;
};

// The page hands the options over as arguments: --seed S --autoplay --fast --games N
// --new-player --dev --ads timed|instant|fail|none --network on|off.
bool ParseWebOptions(int argc, char** argv, WebOptions& options, std::string& error);
// The same, telling the page what is wrong when something is.
bool TakeWebOptions(int argc, char** argv, WebOptions& options);

// Tells the page's script: "started", "first-frame", "first-input", "summary <line>",
// "failed <why>".
void TellPage(const std::string& what);

// What tests may ask the page (tz_locate, tz_world_point, tz_label): where a named control is
// shown, where a point of the board is, what a named label says. The engine they look in:
void InspectEngine(engine::Engine* engine);

// Main-thread time of each animation callback, for the page to read (tz_callback_times).
class CallbackTimes {
public:
    void Begin();
    void End();
    // Milliseconds: count, p50, p99, max; a window of the last few thousand callbacks.
    std::vector<double> Summary() const;
    static CallbackTimes& Shared();

private:
    double began_ = 0.0;
    std::vector<float> times_;
    std::size_t next_ = 0;
};

}  // namespace app
