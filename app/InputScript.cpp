/*
 * Turns script text into commands stamped with frames and plays them as input events on top of a
 * wrapped backend. LoadScript reads the file and ParseScript checks it line by line, refusing
 * frames that go backwards. ScriptedBackend relies on that order: Poll goes through the list once,
 * turns positions into screen pixels with ToScreen, and holds back the release of a tap until the
 * next frame. Clicks and world positions find their target only once an engine is attached.
 */
#include "InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "InputFile.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/RectTransform.h"

namespace app {

using engine::InputEvent;

namespace {

// The whole word must be a number: "12px" stops strtof at the p and fails. isfinite refuses "nan",
// "inf" and values too large for a float. `out` is written even on failure, so callers must look
// at the result first.
bool ToFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

bool ToDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// Read in both directions, by KeyName and KeyNamed. A name has to be a single word without '#', or
// ParseScript could not read it back.
constexpr std::pair<engine::KeyCode, const char*> kKeyNames[] = {
    {engine::KeyCode::Escape, "escape"}, {engine::KeyCode::A, "a"},
    {engine::KeyCode::Space, "space"},   {engine::KeyCode::Return, "return"}};

}  // namespace

const char* KeyName(engine::KeyCode key) {
    for (const auto& [code, name] : kKeyNames) {
        if (code == key) return name;
    }
    return nullptr;
}

engine::KeyCode KeyNamed(const std::string& name) {
    for (const auto& [code, known] : kKeyNames) {
        if (name == known) return code;
    }
    return engine::KeyCode::None;
}

// Commands are added to `out`, which is not cleared first; after a failure it still holds those
// from the lines before the bad one.
bool ParseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    using K = ScriptCommand::Kind;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    long long lastFrame = 0;
    double slept = 0.0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in an error is the line's place in the
        // text.
        ++number;
        // A '#' starts a comment even in the middle of a word, so the name given to a click can
        // hold neither '#' nor a space.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        ScriptCommand c;
        auto [ptr, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), c.frame);
        // from_chars stops at the first character that is no digit, so "12x" is caught by
        // comparing ptr with the end of the word; a number too large for the type is caught by ec.
        if (ec != std::errc() || ptr != w[0].data() + w[0].size() || c.frame < 1 || c.frame > kMaxScriptFrame) {
            return fail("a command starts with its frame number (1 to " + std::to_string(kMaxScriptFrame) +
                        "), not '" + Printable(w[0]) + "'");
        }
        // Equal frames are allowed and run in the order written. A smaller one would wait in Poll
        // behind the later command before it, and so come late.
        if (c.frame < lastFrame) return fail("frames must not go backwards");
        lastFrame = c.frame;
        if (w.size() < 2) return fail("missing command after the frame number");
        const std::string& cmd = w[1];
        if (cmd == "down" || cmd == "move" || cmd == "up" || cmd == "tap") {
            c.kind = cmd == "down" ? K::Down : cmd == "move" ? K::Move : cmd == "up" ? K::Up : K::Tap;
            // The word count is tested first, which keeps w[2] and w[3] from being read when they
            // are missing.
            if (w.size() < 4 || w.size() > 5 || !ToFloat(w[2], c.x) || !ToFloat(w[3], c.y) ||
                std::fabs(c.x) > kMaxCoordinate || std::fabs(c.y) > kMaxCoordinate) {
                return fail(cmd + " takes X Y (each within 1000000 of 0) and optionally px or world");
            }
            if (w.size() == 5) {
                if (w[4] != "px" && w[4] != "world") return fail("coordinates are px or world, not '" + Printable(w[4]) + "'");
                c.world = w[4] == "world";
            }
        } else if (cmd == "click") {
            if (w.size() != 3) return fail("click takes the name of a control");
            c.kind = K::Click;
            c.name = w[2];
        } else if (cmd == "key") {
            if (w.size() != 3) return fail("key takes escape, a, space or return");
            c.kind = K::Key;
            c.key = KeyNamed(w[2]);
            if (c.key == engine::KeyCode::None) return fail("unknown key '" + Printable(w[2]) + "'");
        } else if (cmd == "sleep") {
            // Whole double precision: a recorded time away plays back to the microsecond.
            double s = 0.0;
            if (w.size() != 3 || !ToDouble(w[2], s) || s < 0.0 || s > kMaxSleepSeconds) {
                return fail("sleep takes seconds from 0 to 315576000 (ten years)");
            }
            slept += s;
            // Sleeps that each pass the limit above can still add up too far: of eleven lines of
            // ten years each, the last is refused.
            if (slept > kMaxSleptSeconds) return fail("the sleeps add up to more than a hundred years");
            c.kind = K::Sleep;
            c.seconds = s;
        } else if (cmd == "background" || cmd == "foreground" || cmd == "quit") {
            if (w.size() != 2) return fail(cmd + " takes nothing more");
            c.kind = cmd == "background" ? K::Background : cmd == "foreground" ? K::Foreground : K::Quit;
        } else {
            return fail("unknown command '" + Printable(cmd) + "'");
        }
        out.push_back(std::move(c));
    }
    return true;
}

bool LoadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string& error) {
    std::string text;
    if (!ReadInputFile(path, text, error)) {
        // ReadInputFile has already named the file, so only the option is put in front;
        // ParseScript knows just the line number, so its errors get the path below.
        error = "--script: " + error;
        return false;
    }
    if (!ParseScript(text, out, error)) {
        error = Printable(path, 200) + ": " + error;
        return false;
    }
    return true;
}

ScriptedBackend::ScriptedBackend(engine::Backend& inner, std::vector<ScriptCommand> script)
    : BackendWrapper(inner), script_(std::move(script)) {}

// Poll's sleep branch makes the same choice between the frame clock and this object, so that time
// away reaches the clock handed out here.
engine::Clock& ScriptedBackend::GetClock() {
    if (frameClock_ != nullptr) return *frameClock_;
    return *this;
}

// Gives a position in screen pixels with y counted down from the top. False means there is nothing
// to aim at: no such control, no canvas above it, or no camera; x and y are then not to be used.
bool ScriptedBackend::ToScreen(const ScriptCommand& c, float& x, float& y) const {
    x = c.x;
    y = c.y;
    if (c.kind == ScriptCommand::Kind::Click) {
        engine::GameObject* target = engine_ != nullptr ? engine_->Find(c.name) : nullptr;
        auto* rect = target != nullptr ? target->GetComponent<engine::RectTransform>() : nullptr;
        auto* canvas = target != nullptr ? target->GetComponentInParent<engine::Canvas>() : nullptr;
        if (rect == nullptr || canvas == nullptr) return false;
        float k = canvas->ScaleFactor(ScreenWidth(), ScreenHeight());
        engine::Vector2 centre = rect->drawnRect.center();
        x = centre.x * k;
        // The canvas counts y upwards, so it is flipped after scaling: on a screen 1280 high, with
        // k = 2 and a centre at y = 100, the press lands at 1280 - 200 = 1080.
        y = static_cast<float>(ScreenHeight()) - centre.y * k;
        return true;
    }
    if (!c.world) {
        // Only plain pixels are scaled, because the other two kinds are worked out from the
        // present screen. With a pixelScale_ of 2, a recorded (100, 200) becomes (200, 400).
        x *= pixelScale_;
        y *= pixelScale_;
        return true;
    }
    engine::Camera* camera = engine_ != nullptr ? engine_->mainCamera() : nullptr;
    if (camera == nullptr) return false;
    engine::Vector3 s = camera->WorldToScreenPoint({c.x, c.y, 0.0f});
    x = s.x;
    y = static_cast<float>(ScreenHeight()) - s.y;
    return true;
}

// The order of events within a frame is fixed: the device's first, then releases that have come
// due, then this frame's commands.
void ScriptedBackend::Poll(std::vector<InputEvent>& events) {
    using K = ScriptCommand::Kind;
    // The device is still polled, but its presses and keys are dropped, as they would change a
    // game that is being replayed; closing the window keeps working.
    if (onlyQuitFromDevice_) {
        std::vector<InputEvent> device;
        inner().Poll(device);
        for (const InputEvent& e : device) {
            if (e.kind == InputEvent::Kind::Quit) events.push_back(e);
        }
    } else {
        inner().Poll(events);
    }
    // The frame after the last one counted: at frameCount 0, commands for frame 1 are due.
    long long frame = engine_ != nullptr ? engine_->time().frameCount + 1 : 1;
    // In one pass, kept in order: a script may tap a hundred thousand times on one frame.
    size_t kept = 0;
    // Due releases go out ahead of new commands, so that with taps on frames 5 and 6 the first is
    // let go before the second goes down.
    for (auto& up : pendingUps_) {
        if (up.first <= frame) {
            events.push_back(up.second);
        } else {
            pendingUps_[kept++] = up;
        }
    }
    pendingUps_.erase(pendingUps_.begin() + static_cast<std::ptrdiff_t>(kept), pendingUps_.end());
    // Takes every command that is due, also one whose frame has already passed, so that a late one
    // cannot block the rest of the list.
    while (next_ < script_.size() && script_[next_].frame <= frame) {
        const ScriptCommand& c = script_[next_++];
        float x = 0.0f;
        float y = 0.0f;
        switch (c.kind) {
            case K::Down:
            case K::Move:
            case K::Up:
            case K::Tap:
            case K::Click: {
                // next_ has already moved on, so a command without a target is dropped with a
                // warning and not tried again; the break leaves the switch and the script
                // continues.
                if (!ToScreen(c, x, y)) {
                    std::fprintf(stderr, "warning: script frame %lld: nothing to press for '%s'\n", c.frame,
                                 Printable(c.name).c_str());
                    break;
                }
                InputEvent::Kind kind = c.kind == K::Move ? InputEvent::Kind::PointerMove
                                        : c.kind == K::Up ? InputEvent::Kind::PointerUp
                                                          : InputEvent::Kind::PointerDown;
                // A tap on frame 5 gives a move and a press on frame 5 and the release on frame 6.
                // The release keeps the place of the press, even if the control has moved by then.
                if (c.kind == K::Tap || c.kind == K::Click) {
                    events.push_back({InputEvent::Kind::PointerMove, x, y});
                    pendingUps_.push_back({frame + 1, {InputEvent::Kind::PointerUp, x, y}});
                }
                events.push_back({kind, x, y});
                break;
            }
            case K::Key:
                events.push_back({InputEvent::Kind::Key, 0.0f, 0.0f, c.key});
                break;
            case K::Background:
                events.push_back({InputEvent::Kind::Background});
                break;
            case K::Foreground:
                events.push_back({InputEvent::Kind::Foreground});
                break;
            case K::Quit:
                events.push_back({InputEvent::Kind::Quit});
                break;
            case K::Sleep:
                // The time goes to one clock only; adding it to both would leave slept_ holding
                // time that the frame clock has already counted.
                if (frameClock_ != nullptr) {
                    frameClock_->Sleep(c.seconds);
                } else {
                    slept_ += c.seconds;
                }
                break;
        }
    }
}

}  // namespace app
