// Input through the real SDL event queue (and its letterbox mapping), plus the clock.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "SdlTestSupport.h"

using namespace sdltest;
using engine::InputEvent;
using engine::KeyCode;
using Kind = engine::InputEvent::Kind;

namespace {

// Drives the backend's input path by pushing hand-built events into SDL's own queue, then polling
// the backend and checking what it turned them into. The fixture finds the backend's window,
// empties the queue, and offers helpers that fill in mouse, touch, key, window and plain events. A
// test pushes a sequence, polls once, and compares either single fields or the text that Describe
// makes of the result. The backend keeps state between polls, such as the held pointer and whether
// it is in front, so the order of pushes inside a test matters. Two further tests use the plain
// backend fixture for the clock and the local time zone.
class InputTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // code below would go on to use a null backend.
        if (HasFatalFailure()) return;
        // SDL numbers windows from 1, so this takes the first id that resolves to a window.
        for (Uint32 id = 1; id < 64 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
        // Creating the window can queue events of its own. They are thrown away here so that a
        // test sees only what it pushes.
        Drain();
    }

    void Drain() {
        std::vector<InputEvent> ignored;
        backend->Poll(ignored);
    }

    std::vector<InputEvent> Poll() {
        std::vector<InputEvent> events;
        backend->Poll(events);
        return events;
    }

    void Resize(int w, int h) {
        SDL_SetWindowSize(window, w, h);
        // The size change queues window events. Polling now lets the backend handle them before
        // the next click is mapped.
        Drain();
    }

    // SDL_PushEvent gives 1 when the event is queued, 0 when a filter drops it and a negative
    // value on error, so a dropped event fails too. The assert leaves only this helper, and the
    // test carries on.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    // The `which` argument names the source device. Passing SDL_TOUCH_MOUSEID marks the event as
    // the mouse copy that SDL makes of a touch.
    void Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.which = which;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }

    void Motion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window);
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }

    // Touch positions are normalised over the window, as the device reports them.
    void Finger(Uint32 type, SDL_FingerID finger, float windowX, float windowY, SDL_TouchID touch = 7) {
        int w = 0, h = 0;
        // The size is read on each call, so the division stays right after a Resize. At 270x480,
        // the point (27, 48) becomes (0.1, 0.1).
        SDL_GetWindowSize(window, &w, &h);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = windowX / static_cast<float>(w);
        e.tfinger.y = windowY / static_cast<float>(h);
        e.tfinger.pressure = 1.0f;
        e.tfinger.windowID = SDL_GetWindowID(window);
        Push(e);
    }

    // The symbol and the scancode are separate arguments, so a test can pair the letter a key
    // types with a different physical position.
    void Key(SDL_Keycode sym, SDL_Scancode scancode, Uint8 repeat = 0, Uint32 type = SDL_KEYDOWN) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        Push(e);
    }

    void WindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window);
        e.window.event = event;
        Push(e);
    }

    void Plain(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        Push(e);
    }

    SDL_Window* window = nullptr;
};

// Turns events into one line, such as "down(10,20) up(50,60)", so that kind, order and position
// are checked in a single comparison. Coordinates are cut toward zero, not rounded: 10.9 prints as
// 10.
std::string Describe(const std::vector<InputEvent>& events) {
    std::string s;
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case Kind::PointerDown: s += "down(" + std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)) + ") "; break;
            case Kind::PointerMove: s += "move(" + std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)) + ") "; break;
            case Kind::PointerUp: s += "up(" + std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)) + ") "; break;
            case Kind::Key: s += "key" + std::to_string(static_cast<int>(e.key)) + " "; break;
            case Kind::Background: s += "bg "; break;
            case Kind::Foreground: s += "fg "; break;
            case Kind::Quit: s += "quit "; break;
        }
    }
    // Every entry ends in a space. Dropping the last one keeps expected strings tidy, and the
    // check matters because pop_back on an empty string is undefined.
    if (!s.empty()) s.pop_back();
    return s;
}

}  // namespace

TEST_F(InputTest, MouseDragBecomesOnePointerInOrder) {
    Motion(5, 6);
    Button(SDL_MOUSEBUTTONDOWN, 10, 20);
    Motion(30, 40);
    Button(SDL_MOUSEBUTTONDOWN, 31, 41, SDL_BUTTON_RIGHT);  // other buttons are not the pointer
    Button(SDL_MOUSEBUTTONUP, 31, 41, SDL_BUTTON_RIGHT);
    Button(SDL_MOUSEBUTTONUP, 50, 60);
    Button(SDL_MOUSEBUTTONUP, 50, 60);  // a second release without a press
    // The move before the press is expected too: motion is reported with no button held. The
    // right-button pair and the second release leave nothing.
    EXPECT_EQ(Describe(Poll()), "move(5,6) down(10,20) move(30,40) up(50,60)");
    EXPECT_EQ(Describe(Poll()), "") << "events are handed out once";
}

TEST_F(InputTest, PointerIsInGameSurfacePixelsWhenTheWindowIsLetterboxed) {
    struct Case {
        int windowW, windowH;
        int windowX, windowY;  // where the player clicks, in window pixels
        int surfaceX, surfaceY;
    } cases[] = {
        {kWidth, kHeight, 100, 50, 100, 50},
        {kWidth * 2, kHeight * 2, 200, 100, 100, 50},       // uniformly bigger
        {kWidth * 2, kHeight, kWidth / 2 + 100, 50, 100, 50},  // bars left and right
        {kWidth, kHeight * 2, 100, kHeight / 2 + 50, 100, 50},  // bars top and bottom
    };
    // The surface keeps its shape and is centred. In a 540x480 window the scale is 1 and each side
    // bar is 135 wide, so a click at x 235 lands on 100. In 270x960 the bars are 240 high, so y
    // 290 becomes 50. At 540x960 the scale is 2, so 200 becomes 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
        Resize(c.windowW, c.windowH);
        Button(SDL_MOUSEBUTTONDOWN, c.windowX, c.windowY);
        Button(SDL_MOUSEBUTTONUP, c.windowX, c.windowY);
        // The same spot is now touched. The mouse button is already up, so the two presses do not
        // overlap.
        Finger(SDL_FINGERDOWN, 1, static_cast<float>(c.windowX), static_cast<float>(c.windowY));
        Finger(SDL_FINGERUP, 1, static_cast<float>(c.windowX), static_cast<float>(c.windowY));
        std::vector<InputEvent> events = Poll();
        // Two mouse events and two finger events. The loop below holds all four to the same point,
        // so both routes must share one mapping.
        ASSERT_EQ(events.size(), 4u) << Describe(events);
        for (const InputEvent& e : events) {
            EXPECT_NEAR(e.x, static_cast<float>(c.surfaceX), 1.5f) << Describe(events);
            EXPECT_NEAR(e.y, static_cast<float>(c.surfaceY), 1.5f) << Describe(events);
        }
    }
}

TEST_F(InputTest, OnlyTheFirstFingerIsThePointerAndTouchIsNotDoubled) {
    // SDL posts its mouse copy of a touch just before the touch itself.
    Motion(27, 48, SDL_TOUCH_MOUSEID);
    Button(SDL_MOUSEBUTTONDOWN, 27, 48, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERDOWN, 11, 27, 48);
    Finger(SDL_FINGERDOWN, 12, 200, 400);  // second finger
    Finger(SDL_FINGERMOTION, 12, 210, 410);
    Motion(54, 96, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERMOTION, 11, 54, 96);
    Finger(SDL_FINGERUP, 12, 210, 410);
    Button(SDL_MOUSEBUTTONUP, 54, 96, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERUP, 11, 54, 96);
    // A finger that SDL made out of the mouse is the mouse's business.
    Finger(SDL_FINGERDOWN, 1, 10, 10, SDL_MOUSE_TOUCHID);
    Finger(SDL_FINGERDOWN, 13, 135, 240);
    std::vector<InputEvent> events = Poll();
    // What remains is finger 11 going down, moving and lifting, then finger 13 going down. The
    // mouse copies, finger 12 and the finger made from the mouse add nothing.
    ASSERT_EQ(events.size(), 4u) << Describe(events);
    EXPECT_EQ(events[0].kind, Kind::PointerDown);
    EXPECT_NEAR(events[0].x, 27.0f, 1.0f);
    EXPECT_NEAR(events[0].y, 48.0f, 1.0f);
    EXPECT_EQ(events[1].kind, Kind::PointerMove);
    EXPECT_NEAR(events[1].x, 54.0f, 1.0f);
    EXPECT_NEAR(events[1].y, 96.0f, 1.0f);
    EXPECT_EQ(events[2].kind, Kind::PointerUp);
    EXPECT_EQ(events[3].kind, Kind::PointerDown) << "once the first finger lifts, the next touch counts";
    EXPECT_NEAR(events[3].x, 135.0f, 1.0f);
}

TEST_F(InputTest, KeysMapToGameKeys) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        KeyCode expected;
    } cases[] = {
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KeyCode::Escape}, {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, KeyCode::Escape},
        {SDLK_a, SDL_SCANCODE_A, KeyCode::A},                {SDLK_a, SDL_SCANCODE_Q, KeyCode::A},  // AZERTY
        {SDLK_SPACE, SDL_SCANCODE_SPACE, KeyCode::Space},    {SDLK_RETURN, SDL_SCANCODE_RETURN, KeyCode::Return},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KeyCode::Return},
    };
    // Three events go in per key and exactly one must come out, since auto-repeat and release are
    // not reported.
    for (const Case& c : cases) {
        Key(c.sym, c.scancode);
        Key(c.sym, c.scancode, 1);                  // auto-repeat
        Key(c.sym, c.scancode, 0, SDL_KEYUP);       // release
        std::vector<InputEvent> events = Poll();
        ASSERT_EQ(events.size(), 1u) << SDL_GetKeyName(c.sym) << ": " << Describe(events);
        EXPECT_EQ(events[0].kind, Kind::Key);
        EXPECT_EQ(events[0].key, c.expected) << SDL_GetKeyName(c.sym);
    }
    Key(SDLK_b, SDL_SCANCODE_B);
    // Together with the AZERTY row in the table, this pins the mapping to the typed symbol rather
    // than the key's position.
    Key(SDLK_q, SDL_SCANCODE_A);  // the A key on an AZERTY board types q
    EXPECT_EQ(Describe(Poll()), "");
}

TEST_F(InputTest, BackgroundAndForegroundOnlyReportChanges) {
    struct Case {
        std::vector<Uint8> windowEvents;
        std::string expected;
    } cases[] = {
        {{SDL_WINDOWEVENT_FOCUS_GAINED}, ""},  // already in front at start
        {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}, "bg"},
        {{SDL_WINDOWEVENT_MINIMIZED}, ""},
        {{SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}, "fg"},
        {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_LOST}, "bg fg bg"},
        {{SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESIZED}, "fg"},
    };
    // The cases run on one backend, and each starts in the state the last one left. The second
    // ends in the background, so the lone minimise after it reports nothing, and the fourth gives
    // one "fg" for two events. Reordering the rows would change the expected strings.
    for (const Case& c : cases) {
        for (Uint8 e : c.windowEvents) WindowEvent(e);
        EXPECT_EQ(Describe(Poll()), c.expected);
    }
    // The last case left the app in front. The two background events count as one change.
    Plain(SDL_APP_WILLENTERBACKGROUND);
    Plain(SDL_APP_DIDENTERBACKGROUND);
    Plain(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_EQ(Describe(Poll()), "bg fg");
}

TEST_F(InputTest, GoingToTheBackgroundEndsADrag) {
    Button(SDL_MOUSEBUTTONDOWN, 10, 20);
    Motion(40, 50);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Button(SDL_MOUSEBUTTONUP, 60, 70);  // arrives late, after the drag was ended
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The release is made up at the last known position (40,50) and comes before "bg". The real
    // one at (60,70) then has no drag to end.
    EXPECT_EQ(Describe(Poll()), "down(10,20) move(40,50) up(40,50) bg fg");

    Finger(SDL_FINGERDOWN, 3, 27, 48);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Finger(SDL_FINGERUP, 3, 27, 48);
    Finger(SDL_FINGERDOWN, 4, 54, 96);
    std::vector<InputEvent> events = Poll();
    // The events are down, the made-up up, background, and finger 4 going down. The late lift of
    // finger 3 is dropped. No foreground event was pushed, so the new press is reported while
    // still in the background.
    ASSERT_EQ(events.size(), 4u) << Describe(events);
    EXPECT_EQ(events[1].kind, Kind::PointerUp);
    EXPECT_EQ(events[2].kind, Kind::Background);
    EXPECT_EQ(events[3].kind, Kind::PointerDown) << "a new finger works after the cancelled one";
}

TEST_F(InputTest, CloseIsOneQuit) {
    // SDL follows the close of its last window with SDL_QUIT, so both arrive for one click on the
    // close button and must merge within a poll.
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    Plain(SDL_QUIT);
    EXPECT_EQ(Describe(Poll()), "quit");
    // The game may have asked "really quit?": a second close must get through.
    Plain(SDL_QUIT);
    EXPECT_EQ(Describe(Poll()), "quit");
}

TEST_F(InputTest, PollAppendsToWhatTheCallerHas) {
    // One entry is in the vector beforehand, with a kind the key press cannot produce, so clearing
    // or overwriting it would show.
    std::vector<InputEvent> events(1);
    events[0].kind = Kind::Foreground;
    Key(SDLK_SPACE, SDL_SCANCODE_SPACE);
    backend->Poll(events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Foreground);
    EXPECT_EQ(events[1].key, KeyCode::Space);
}

TEST_F(BackendTest, MonotonicClockAdvancesWithRealTime) {
    engine::Clock& clock = backend->GetClock();
    double a = clock.MonotonicSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    double b = clock.MonotonicSeconds();
    EXPECT_GE(b - a, 0.029);
    // The upper bound also catches a wrong unit: a clock counting milliseconds would differ by
    // about 30 here.
    EXPECT_LT(b - a, 0.5);
    EXPECT_NEAR(static_cast<double>(clock.UnixSeconds()), static_cast<double>(std::time(nullptr)), 2.0);
    EXPECT_GT(clock.UnixSeconds(), 1700000000);
}

TEST_F(BackendTest, UtcOffsetFollowsTheLocalZone) {
    const char* saved = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    // Afterwards `saved` is only compared with null.
    std::string previous = saved != nullptr ? saved : "";
    struct Case {
        const char* tz;
        int offset;
    } cases[] = {{"UTC0", 0}, {"EAT-3", 3 * 3600}, {"IST-5:30", 5 * 3600 + 1800}, {"NST+3:30", -(3 * 3600 + 1800)}};
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        // A failed EXPECT lets the loop finish, so the zone is still restored below. An ASSERT
        // would return early and leave TZ changed for later tests.
        EXPECT_EQ(backend->GetClock().UtcOffsetSeconds(), c.offset) << c.tz;
    }
    // A variable that was unset is removed again rather than set to an empty string, which is a
    // different state.
    if (saved != nullptr) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}
