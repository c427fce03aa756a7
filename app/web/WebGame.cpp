/*
 * Connects the browser page with the running game: it reads the page's settings, sends it notices,
 * and answers its questions about timing and about what is on screen. The exported C functions
 * hand numbers back through a buffer the caller supplies. Those that look into the game use the
 * engine last given to InspectEngine and report nothing found while there is none. Callback times
 * gather in one shared CallbackTimes, filled by pairs of Begin and End and read through
 * tz_callback_times.
 */
#include "WebGame.h"

#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/UiText.h"

namespace app {
namespace {

// At 60 callbacks a second this holds about 333 seconds, in 80,000 bytes of floats.
constexpr std::size_t kTimesKept = 20000;

// Not owned: the engine must outlive the calls that look in it, or be replaced by null first.
engine::Engine* inspected = nullptr;

// The text must be a whole number from low to high, both included. out can be changed even when
// the result is false, so use it only on success.
bool ParseInt(std::string_view text, long long low, long long high, long long& out) {
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && rest == end && out >= low && out <= high;
}

}  // namespace

bool ParseWebOptions(int argc, char** argv, WebOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A setting that needs a value but stands last matches none of its branches and falls
        // through to the end: a final "--seed" is reported as an unknown setting.
        const bool hasValue = i + 1 < argc;
        long long n = 0;
        if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--fast") {
            options.fast = true;
        } else if (arg == "--new-player") {
            options.newPlayer = true;
        } else if (arg == "--dev") {
            options.dev = true;
        } else if (arg == "--seed" && hasValue) {
            std::uint64_t seed = 0;
            // Stepping i here keeps the loop from reading the value as a setting. The seed is
            // parsed apart from ParseInt because it may use all 64 unsigned bits, more than a long
            // long holds.
            const std::string_view v = argv[++i];
            auto [rest, e] = std::from_chars(v.data(), v.data() + v.size(), seed);
            if (e != std::errc() || rest != v.data() + v.size()) {
                error = "the seed must be a whole number";
                return false;
            }
            options.seed = seed;
        } else if (arg == "--games" && hasValue) {
            if (!ParseInt(argv[++i], 1, 100000, n)) {
                error = "games must be a whole number from 1 to 100000";
                return false;
            }
            options.games = static_cast<int>(n);
        } else if (arg == "--ads" && hasValue) {
            const std::string_view v = argv[++i];
            if (v == "timed") {
                options.ads = engine::AdsMode::Timed;
            } else if (v == "instant") {
                options.ads = engine::AdsMode::Instant;
            } else if (v == "fail") {
                options.ads = engine::AdsMode::Fail;
            } else if (v == "none") {
                options.ads = engine::AdsMode::None;
            } else {
                error = "ads must be timed, instant, fail or none";
                return false;
            }
        } else if (arg == "--network" && hasValue) {
            const std::string_view v = argv[++i];
            if (v != "on" && v != "off") {
                error = "network must be on or off";
                return false;
            }
            // Stored only when given, so the callers can still tell "off" from unset and choose
            // their own default.
            options.network = v == "on";
        } else {
            error = "unknown setting " + std::string(arg);
            return false;
        }
    }
    return true;
}

// The pointer is into the program's memory, so the text is made a JavaScript string before the
// page gets it. A page without the object or its notice function simply misses the notice.
EM_JS(void, tz_tell_page, (const char* what), {
    var page = Module.tazzlePage;
    if (page && page.notice) page.notice(UTF8ToString(what));
});

void TellPage(const std::string& what) { tz_tell_page(what.c_str()); }

bool TakeWebOptions(int argc, char** argv, WebOptions& options) {
    std::string error;
    if (ParseWebOptions(argc, argv, options, error)) return true;
    // The first word is the kind of notice and the rest is the reason to show.
    TellPage("failed The page's settings are wrong: " + error);
    return false;
}

void InspectEngine(engine::Engine* engine) { inspected = engine; }

CallbackTimes& CallbackTimes::Shared() {
    // Built at the first call and then kept, so the frame loop and the exported reader work on the
    // same times.
    static CallbackTimes times;
    return times;
}

void CallbackTimes::Begin() { began_ = emscripten_get_now(); }

void CallbackTimes::End() {
    const auto ms = static_cast<float>(emscripten_get_now() - began_);
    // Once the list is full, next_ marks the oldest entry: callback 20001 replaces slot 0,
    // callback 20002 slot 1, and after the last slot it returns to 0.
    if (times_.size() < kTimesKept) {
        times_.push_back(ms);
    } else {
        times_[next_] = ms;
        next_ = (next_ + 1) % kTimesKept;
    }
}

std::vector<double> CallbackTimes::Summary() const {
    // Sorts a copy, since sorting times_ itself would break the link between next_ and the oldest
    // entry.
    std::vector<float> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
        // This must come before the index is worked out: size() - 1 wraps to a huge number when
        // there are no times.
        if (sorted.empty()) return 0.0;
        // Takes the nearest entry and does not interpolate. With 4 times, q = 0.5 gives 0.5 * 3 +
        // 0.5 = 2, the third smallest, and q = 0.99 gives 3.47, cut to 3, the largest.
        const auto i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
        return static_cast<double>(sorted[std::min(i, sorted.size() - 1)]);
    };
    return {static_cast<double>(sorted.size()), at(0.5), at(0.99), sorted.empty() ? 0.0 : sorted.back()};
}

}  // namespace app

// Writes count, p50, p99 and max (milliseconds) of the callbacks so far.
extern "C" EMSCRIPTEN_KEEPALIVE void tz_callback_times(double* out) {
    // out needs room for four doubles. Each call copies and sorts all the times kept, so it is
    // better not made every frame.
    const std::vector<double> s = app::CallbackTimes::Shared().Summary();
    std::copy(s.begin(), s.end(), out);
}

// The centre of the active control called `name`, in canvas pixels from the top left; 0 when
// there is none.
extern "C" EMSCRIPTEN_KEEPALIVE int tz_locate(const char* name, float* out) {
    engine::GameObject* target = app::inspected != nullptr ? app::inspected->Find(name) : nullptr;
    auto* rect = target != nullptr ? target->GetComponent<engine::RectTransform>() : nullptr;
    auto* canvas = target != nullptr ? target->GetComponentInParent<engine::Canvas>() : nullptr;
    // A missing engine, object, rectangle or canvas all end here, with out left untouched.
    if (rect == nullptr || canvas == nullptr) return 0;
    const float k = canvas->ScaleFactor(app::inspected->ScreenWidth(), app::inspected->ScreenHeight());
    const engine::Vector2 centre = rect->drawnRect.center();
    out[0] = centre.x * k;
    // The canvas measures y upwards and the page downwards, so y is turned over after scaling:
    // with height 960, centre y 100 and k = 2, the result is 760.
    out[1] = static_cast<float>(app::inspected->ScreenHeight()) - centre.y * k;
    return 1;
}

// A point of the world (the board's units) in canvas pixels from the top left.
extern "C" EMSCRIPTEN_KEEPALIVE int tz_world_point(float x, float y, float* out) {
    engine::Camera* camera = app::inspected != nullptr ? app::inspected->mainCamera() : nullptr;
    if (camera == nullptr) return 0;
    // The point is taken on the plane z = 0. The result needs only the flip of y, with no canvas
    // scale.
    const engine::Vector3 s = camera->WorldToScreenPoint({x, y, 0.0f});
    out[0] = s.x;
    out[1] = static_cast<float>(app::inspected->ScreenHeight()) - s.y;
    return 1;
}

// What the active label called `name` says, as a new string the caller frees; null when
// there is none.
extern "C" EMSCRIPTEN_KEEPALIVE char* tz_label(const char* name) {
    engine::GameObject* target = app::inspected != nullptr ? app::inspected->Find(name) : nullptr;
    auto* text = target != nullptr ? target->GetComponent<engine::ui::Text>() : nullptr;
    if (text == nullptr) return nullptr;
    // One byte more than size() holds the closing zero, which the copy below includes. When malloc
    // fails the caller gets null, the same answer as for a missing label.
    char* out = static_cast<char*>(std::malloc(text->text.size() + 1));
    if (out != nullptr) std::memcpy(out, text->text.c_str(), text->text.size() + 1);
    return out;
}
