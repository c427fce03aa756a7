// The engine's promises to the game: the frame order, sequences and delayed calls, deferred
// destruction and handles, templates, camera conversions and user-interface presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"

namespace {

using namespace engine;

// One engine with headless parts for a single test. The engine takes references to the members
// above it, so it is declared last: they are built before it and destroyed after it. One step
// lasts 1/60 s, which the frame counts in the tests below rest on.
struct World {
    HeadlessBackend backend{1080, 1920};
    ScriptedPlatform platform;
    MemoryStorage storage;
    PrefsStore prefs{storage};
    Engine engine{backend, platform, prefs, 7};
    World() { prefs.Load(); }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Step(true);
    }
};

// Shared by the logging components of every test here, so a test that compares it clears it first.
std::vector<std::string> g_log;

// Logs each callback under its tag, so that one list shows the order across several objects. Its
// first Update also starts a sequence, which puts the sequence phases into the same list.
class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    void Awake() override { g_log.push_back(tag_ + ".Awake"); }
    void OnEnable() override { g_log.push_back(tag_ + ".OnEnable"); }
    void Start() override { g_log.push_back(tag_ + ".Start"); }
    void Update() override {
        g_log.push_back(tag_ + ".Update");
        // Without the flag every Update would start another sequence, and the log would fill with
        // overlapping ones.
        if (!startedSequence_) {
            startedSequence_ = true;
            StartSequence(Tick());
        }
    }
    void OnDisable() override { g_log.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(tag_ + ".OnDestroy"); }

private:
    // The first part runs at once, inside StartSequence, so seq0 follows directly on the Update
    // that started it. The second part runs in the next frame after the updates, and the third at
    // the end of that same frame.
    Sequence Tick() {
        g_log.push_back(tag_ + ".seq0");
        co_await NextFrame();
        g_log.push_back(tag_ + ".seq1");
        co_await EndOfFrame();
        g_log.push_back(tag_ + ".endOfFrame");
    }
    std::string tag_;
    bool startedSequence_ = false;
};

// Adds nothing of its own: delayed calls belong to a component, and this gives them one.
class Host : public Component {};

TEST(FrameOrder, CreationThenStartUpdateSequencesAndEndOfFrameInOrder) {
    World w;
    g_log.clear();
    {
        // The batch holds Awake back until it goes out of scope, so the inner braces decide when
        // the four creation entries are logged.
        Engine::AwakeBatch batch(w.engine);
        w.engine.CreateObject("a")->AddComponent<Recorder>("a");
        w.engine.CreateObject("b")->AddComponent<Recorder>("b");
        EXPECT_TRUE(g_log.empty()) << "Awake waits until the whole batch exists";
    }
    w.Step(2);
    // The order goes by phase and not by object: in frame 2 both updates come before either
    // sequence resumes, and both sequences resume before either end-of-frame part. Within a phase,
    // a goes before b, as they were created.
    std::vector<std::string> expected = {
        "a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable",                     // created
        "a.Start", "b.Start",                                                  // frame 1, step 3
        "a.Update", "a.seq0", "b.Update", "b.seq0",                            // step 4
        "a.Update", "b.Update", "a.seq1", "b.seq1", "a.endOfFrame", "b.endOfFrame"};  // frame 2
    EXPECT_EQ(g_log, expected);
}

// Takes every step from Recorder; only its class is its own.
class InheritedRecorder final : public Recorder {
public:
    using Recorder::Recorder;
};

// Overrides Start alone, so a log with this component in it shows that the callbacks it lacks
// leave no gap or disorder among the others.
class StartOnly final : public Component {
public:
    void Start() override { g_log.push_back("s.Start"); }
};

TEST(FrameOrder, InheritedUpdatesRunAndLookupsFindComponentsByClassAndBase) {
    World w;
    g_log.clear();
    GameObject* o = w.engine.CreateObject("o");
    o->AddComponent<StartOnly>();
    auto* inherited = o->AddComponent<InheritedRecorder>("i");
    w.Step();
    // Outside a batch, Awake and OnEnable run as the component is added, so they come before
    // either Start. Then s starts before i because it was added first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"i.Awake", "i.OnEnable", "s.Start", "i.Start", "i.Update", "i.seq0"}));
    EXPECT_EQ(o->GetComponent<InheritedRecorder>(), inherited);
    EXPECT_EQ(o->GetComponent<Recorder>(), inherited);
    // Both components match the base class; the lookup gives the one added first.
    EXPECT_EQ(o->GetComponent<Component>(), o->GetComponent<StartOnly>());
    EXPECT_EQ(o->GetComponent<Camera>(), nullptr);
}

TEST(FrameOrder, DestructionWaitsForTheEndOfTheFrameAndHandlesThenReadEmpty) {
    World w;
    g_log.clear();
    GameObject* parent = w.engine.CreateObject("parent");
    // The second argument is the parent's transform, which makes this object a child that must go
    // when the parent goes.
    GameObject* child = w.engine.CreateObject("child", &parent->transform());
    child->AddComponent<Recorder>("c");
    Ref<GameObject> parentRef = parent;
    Ref<Recorder> childRef = child->GetComponent<Recorder>();
    // This frame uses up Start and seq0, so after the clear the log holds just the frame in which
    // the objects are destroyed.
    w.Step();
    g_log.clear();

    w.engine.Destroy(parent);
    EXPECT_TRUE(parentRef) << "still there until the frame ends";
    EXPECT_EQ(parent->childCount(), 1) << "and still counts as a parent";
    w.Step();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    // Only the parent was destroyed by name. Its child still gets its update, its resumed sequence
    // and its end-of-frame part in that frame, and only then OnDisable and OnDestroy, in that
    // order.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.Update", "c.seq1", "c.endOfFrame", "c.OnDisable", "c.OnDestroy"}))
        << "the frame runs to its end, drawing included, before the object goes";
}

TEST(Handles, ReadEmptyAfterDestructionEvenWhenTheSlotIsReused) {
    World w;
    Ref<GameObject> old = w.engine.CreateObject("old");
    w.engine.Destroy(old.get());
    w.Step();
    GameObject* fresh = w.engine.CreateObject("fresh");
    EXPECT_FALSE(old);
    EXPECT_TRUE(Ref<GameObject>(fresh));
    // The handle must not yield the new object, even if that object took over the storage of the
    // old one.
    EXPECT_NE(old.get(), fresh);
}

// Sequences of each kind of wait, with the frame they finished in kept for the test to read. The
// value -1 stands for not finished, which no real frame or time can be mistaken for.
class Waiter : public Component {
public:
    double finishedAtGameTime = -1.0;
    long long finishedAtFrame = -1;
    Sequence WaitScaled(double s) {
        co_await Seconds(s);
        finishedAtFrame = Time::frameCount();
        finishedAtGameTime = Time::time();
    }
    Sequence WaitReal(double s) {
        co_await RealSeconds(s);
        finishedAtFrame = Time::frameCount();
    }
    // Counts once when started and once for each frame after that. The counter is held by
    // reference across frames, so it must outlive every step in which the sequence still runs.
    Sequence Forever(int& steps) {
        while (true) {
            ++steps;
            co_await NextFrame();
        }
    }
    // Together with Inner it writes 1 to 4 in order, provided that the caller waits for the inner
    // sequence to end and does not run on past it.
    Sequence Outer(std::vector<int>& trace) {
        trace.push_back(1);
        co_await Inner(trace);
        trace.push_back(4);
    }
    Sequence Inner(std::vector<int>& trace) {
        trace.push_back(2);
        co_await NextFrame();
        trace.push_back(3);
    }
};

// At 1/60 s a frame, 0.1 s takes 6 frames. At scale 0.5 each frame adds only 1/120 s of game time,
// so the scaled wait takes 12, and at 0.25 it takes 24. A real wait stays at 6 whatever the scale.
TEST(Sequences, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
    struct Case {
        double timeScale;
        bool real;
        long long frames;  // frames from the start until it resumes
    } cases[] = {{1.0, false, 6}, {0.5, false, 12}, {0.25, false, 24}, {0.5, true, 6}, {0.25, true, 6}};
    for (const Case& c : cases) {
        World w;
        auto* waiter = w.engine.CreateObject("w")->AddComponent<Waiter>();
        w.engine.time().timeScale = c.timeScale;
        w.Step();
        long long start = w.engine.time().frameCount;
        waiter->StartSequence(c.real ? waiter->WaitReal(0.1) : waiter->WaitScaled(0.1));
        // Forty frames leave room for the longest case, 24; a wait that never ended would leave -1
        // and fail the comparison.
        w.Step(40);
        EXPECT_EQ(waiter->finishedAtFrame - start, c.frames) << "scale " << c.timeScale << " real " << c.real;
    }
}

TEST(Sequences, StopWithTheirObjectWhenDeactivatedOrDestroyed) {
    for (bool destroy : {false, true}) {
        World w;
        GameObject* o = w.engine.CreateObject("w");
        auto* waiter = o->AddComponent<Waiter>();
        int steps = 0;
        waiter->StartSequence(waiter->Forever(steps));
        w.Step(3);
        // One count comes from StartSequence itself and three from the frames stepped.
        EXPECT_EQ(steps, 4);
        if (destroy) {
            w.engine.Destroy(o);
        } else {
            o->SetActive(false);
        }
        w.Step(5);
        EXPECT_EQ(steps, 4) << (destroy ? "destroyed" : "deactivated");
        // Only the deactivated object can be brought back; after the destruction the pointer o
        // must not be used.
        if (!destroy) {
            o->SetActive(true);
            w.Step(2);
            EXPECT_EQ(steps, 4) << "a stopped sequence does not come back with its object";
        }
    }
}

TEST(Sequences, AnAwaitedSequenceRunsInsideItsCaller) {
    World w;
    auto* waiter = w.engine.CreateObject("w")->AddComponent<Waiter>();
    std::vector<int> trace;
    SequenceId id = waiter->StartSequence(waiter->Outer(trace));
    // No frame has been stepped yet: starting the outer sequence runs straight into the inner one,
    // up to its first wait.
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
    EXPECT_TRUE(waiter->IsSequenceRunning(id));
    w.Step();
    // One frame is enough for both: the inner sequence ends after 3, and the outer one goes on to
    // 4 in the same frame without waiting for another.
    EXPECT_EQ(trace, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(waiter->IsSequenceRunning(id));
}

TEST(DelayedCalls, RunOnceAfterScaledTimeAndCanBeCancelledByName) {
    World w;
    auto* host = w.engine.CreateObject("h")->AddComponent<Host>();
    int unclicks = 0;
    int spawns = 0;
    host->Invoke("Unclick", 0.1f, [&] { ++unclicks; });
    // Has the same delay as the call above, so if the cancelling failed, it would show in the
    // count by the time Unclick has run.
    host->Invoke("Spawn", 0.1f, [&] { ++spawns; });
    EXPECT_TRUE(host->IsInvoking("Spawn"));
    host->CancelInvoke("Spawn");
    EXPECT_FALSE(host->IsInvoking("Spawn"));
    // A delay of 0.1 s is six frames of 1/60 s: nothing may run after five, and the sixth brings
    // the call.
    w.Step(5);
    EXPECT_EQ(unclicks, 0);
    w.Step(1);
    EXPECT_EQ(unclicks, 1);
    // Twenty more frames, over three times the delay, show that the call does not repeat.
    w.Step(20);
    EXPECT_EQ(unclicks, 1);
    EXPECT_EQ(spawns, 0);

    // They die with their component.
    GameObject* o = w.engine.CreateObject("doomed");
    // Due after three frames, but its object goes at the end of the first, so the count must stay
    // at 0.
    o->AddComponent<Host>()->Invoke("Late", 0.05f, [&] { ++spawns; });
    w.engine.Destroy(o);
    w.Step(10);
    EXPECT_EQ(spawns, 0);
}

TEST(Templates, InstancesAreNamedCloneAndWakeAfterTheWholeTreeIsBuilt) {
    World w;
    g_log.clear();
    Template t;
    t.name = "HexGroup3";
    t.position = {1.0f, 2.0f, 0.0f};
    size_t logAtBuild = 0;
    // Runs once for each Instantiate, on the new root. The log's length is taken on entry and not
    // assumed to be 0, because the second copy begins with the first copy's four entries already
    // there.
    t.build = [&](GameObject& root) {
        logAtBuild = g_log.size();
        root.AddComponent<Recorder>("root");
        EXPECT_EQ(g_log.size(), logAtBuild) << "no Awake while the copy is still being built";
        root.engine().CreateObject("child", &root.transform())->AddComponent<Recorder>("child");
    };
    GameObject* a = w.engine.Instantiate(t);
    GameObject* b = w.engine.Instantiate(t);
    EXPECT_EQ(a->name, "HexGroup3(Clone)");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(a->transform().position(), (Vector3{1.0f, 2.0f, 0.0f}));
    EXPECT_EQ(g_log.front(), "root.Awake");
    // Two copies with two recorders each, and two entries, Awake and OnEnable, for each recorder.
    // No frame is stepped, so no Start is among them.
    EXPECT_EQ(g_log.size(), 8u);
}

TEST(Transforms, ReparentingKeepsTheWorldPlaceAndChildrenFollowRotation) {
    World w;
    GameObject* parent = w.engine.CreateObject("p");
    parent->transform().localPosition = {2.0f, 1.0f, 0.0f};
    parent->transform().localRotation = Quaternion::Euler(0, 0, 90.0f);
    GameObject* child = w.engine.CreateObject("c");
    child->transform().SetPosition({3.0f, 1.0f, 0.0f});
    // The child stands one unit to the right of the parent, in world terms. Under the parent's
    // quarter turn that becomes the local place (0, -1), and this is what must be stored for the
    // child to stay where it is.
    child->transform().SetParent(&parent->transform());
    Vector3 p = child->transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-5);
    EXPECT_NEAR(p.y, 1.0f, 1e-5);
    // At a half turn the local (0, -1) points up as (0, 1), and added to the parent's (2, 1) it
    // gives (2, 2).
    parent->transform().localRotation = Quaternion::Euler(0, 0, 180.0f);
    p = child->transform().position();
    EXPECT_NEAR(p.x, 2.0f, 1e-5);
    EXPECT_NEAR(p.y, 2.0f, 1e-5);
}

TEST(Camera, WorldAndScreenRoundTrip) {
    World w;
    GameObject* o = w.engine.CreateObject("Main Camera");
    o->tag = "MainCamera";
    o->transform().localPosition = {1.925f, 1.8f, -10.0f};
    auto* camera = o->AddComponent<Camera>();
    camera->orthographicSize = 5.4f;
    ASSERT_EQ(Camera::main(), camera);
    // The point right in front of the camera must fall in the middle of the 1080 x 1920 screen,
    // whatever the camera's own place.
    Vector3 centre = camera->WorldToScreenPoint({1.925f, 1.8f, 0.0f});
    EXPECT_NEAR(centre.x, 540.0f, 1e-3);
    EXPECT_NEAR(centre.y, 960.0f, 1e-3);
    // The points lie on both sides of the camera's centre, so that a wrong sign or a forgotten
    // offset would show on the way back.
    for (Vector3 world : {Vector3{0, 0, 0}, Vector3{3.85f, 5.56f, 0}, Vector3{-1.0f, -3.6f, 0}}) {
        Vector3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(world));
        EXPECT_NEAR(back.x, world.x, 1e-4);
        EXPECT_NEAR(back.y, world.y, 1e-4);
    }
    // Half the height is 5.4 units, so a point that far above the centre is on the upper edge.
    // Screen points count y upwards here, while the pointer places in the tests below count it
    // downwards.
    Vector3 top = camera->WorldToScreenPoint({1.925f, 1.8f + 5.4f, 0.0f});
    EXPECT_NEAR(top.y, 1920.0f, 1e-2) << "the orthographic size is half the visible height";
}

TEST(UserInterface, ThePressGoesToTheTopmostElementAndAClickNeedsPressAndReleaseInside) {
    World w;
    GameObject* canvas = w.engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    // Each box is placed from the middle of the canvas, and a later one lies above an earlier one.
    // That is why Below is made before Button.
    auto box = [&](const char* name, Vector2 pos, Vector2 size) {
        GameObject* o = w.engine.CreateObject(name, &canvas->transform());
        o->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, pos, size);
        o->AddComponent<ui::Image>();
        return o;
    };
    int below = 0;
    int clicks = 0;
    box("Below", {0, 0}, {400, 400})->AddComponent<ui::Button>()->AddListener([&] { ++below; });
    box("Button", {0, 0}, {200, 100})->AddComponent<ui::Button>()->AddListener([&] { ++clicks; });
    w.Step();  // drawn once, so there is something to press

    // Press and release fall in separate frames, and the release may be elsewhere, which is what
    // tells a click from a mere press.
    auto tap = [&](float x, float y, float upX, float upY) {
        w.backend.PointerDown(x, y);
        w.Step();
        w.backend.PointerUp(upX, upY);
        w.Step();
    };
    tap(540, 960, 540, 960);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(below, 0) << "the element on top takes the press";
    tap(540, 960, 900, 300);
    EXPECT_EQ(clicks, 1) << "released outside: no click";
    // This is 140 pixels below the centre: outside Button, which reaches 50, and inside Below,
    // which reaches 200.
    tap(540, 1100, 540, 1100);
    EXPECT_EQ(below, 1);
    w.engine.Find("Button")->GetComponent<ui::Button>()->interactable = false;
    tap(540, 960, 540, 960);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(below, 1) << "a disabled button still covers what is below it";

    // A press and release inside one frame still clicks.
    w.engine.Find("Button")->GetComponent<ui::Button>()->interactable = true;
    w.backend.PointerDown(540, 960);
    w.backend.PointerUp(540, 960);
    w.Step(2);
    EXPECT_EQ(clicks, 2);
}

// A held input (a full-screen advert over the game) reaches nothing, and is not kept for later:
// neither a tap, nor a key, nor the release of a press that began before the hold.
TEST(UserInterface, WhileTheInputIsHeldNoPressOrKeyReachesAnythingNowOrLater) {
    World w;
    GameObject* canvas = w.engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* o = w.engine.CreateObject("Button", &canvas->transform());
    o->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {200, 100});
    o->AddComponent<ui::Image>();
    int clicks = 0;
    o->AddComponent<ui::Button>()->AddListener([&] { ++clicks; });
    w.Step();
    int keys = 0;
    // A key counts as down for one frame only, so it is looked at after each single step; a look
    // after several steps at once could miss it.
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            w.Step();
            if (Input::GetKeyDown(KeyCode::Escape)) ++keys;
        }
    };

    w.backend.PointerDown(540, 960);
    step(1);
    // The press went through in the frame before, so its release now falls inside the hold and
    // must not complete a click.
    w.engine.HoldInput(true);
    w.backend.PointerUp(540, 960);
    step(1);
    w.backend.PointerDown(540, 960);
    w.backend.PointerUp(540, 960);
    w.backend.Key(KeyCode::Escape);
    step(3);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(keys, 0);
    // The pointer must read as up, or the press from before the hold would seem to go on for ever.
    EXPECT_FALSE(Input::GetMouseButton(0));
    w.engine.HoldInput(false);
    step(3);
    EXPECT_EQ(clicks, 0) << "nothing taken during the hold comes through after it";
    EXPECT_EQ(keys, 0);
    // The same press and key now count once each, which shows that the zeros above came from the
    // hold and not from a button or key that never worked.
    w.backend.PointerDown(540, 960);
    w.backend.PointerUp(540, 960);
    w.backend.Key(KeyCode::Escape);
    step(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(keys, 1);
}

TEST(UserInterface, WhatAPressHitsDoesNotDependOnWhichFramesWereDrawn) {
    // A replay may draw other frames than the run it shows, a headless one none at all: a
    // press must land on what the frame before it left, drawn or not.
    World w;
    GameObject* canvas = w.engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* button = w.engine.CreateObject("Button", &canvas->transform());
    auto* rect = button->AddComponent<RectTransform>();
    rect->Place({0.5f, 0.5f}, {0, 0}, {200, 100});
    button->AddComponent<ui::Image>();
    int clicks = 0;
    button->AddComponent<ui::Button>()->AddListener([&] { ++clicks; });
    // Both steps pass false, so neither the press nor the release has a freshly drawn frame to go
    // by.
    auto undrawnTap = [&](float x, float y) {
        w.backend.PointerDown(x, y);
        w.engine.Step(false);
        w.backend.PointerUp(x, y);
        w.engine.Step(false);
    };
    undrawnTap(540, 960);
    EXPECT_EQ(clicks, 1) << "never drawn, still pressed";
    w.Step();
    rect->anchoredPosition = {0, 600};  // moved after the last drawn frame, by 600 px on this canvas
    // A press is judged by what the frame before it left, so one undrawn frame must pass for the
    // new place to count.
    w.engine.Step(false);
    undrawnTap(540, 960);
    EXPECT_EQ(clicks, 1) << "the last drawn place is gone";
    // The canvas counts y upwards and the pointer counts it downwards, so a move of +600 puts the
    // button at 360.
    undrawnTap(540, 960 - 600);
    EXPECT_EQ(clicks, 2) << "pressed where the frame before left it";
}

// A box that fills from the bottom: a mask over a sprite shows, and lets be pressed, only the
// part inside it; the sprite is cut with its source region, so what shows is not squeezed.
TEST(UserInterface, AMaskCutsTheImagesBelowItAndThePressesOnThem) {
    World w;  // 1080 x 1920: one canvas unit is one pixel
    GameObject* canvas = w.engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* mask = w.engine.CreateObject("Mask", &canvas->transform());
    auto* maskRect = mask->AddComponent<RectTransform>();
    // On screen the mask covers y from 960 to 1160, because the canvas's -100 lies below the
    // centre.
    maskRect->Place({0.5f, 0.5f}, {0, -100}, {200, 200});  // the lower half of the picture
    mask->AddComponent<ui::RectMask>();
    GameObject* picture = w.engine.CreateObject("Picture", &mask->transform());
    auto* pictureRect = picture->AddComponent<RectTransform>();
    // The place is relative to the mask, so +100 undoes the mask's -100 and the picture covers y
    // from 860 to 1060. What it shares with the mask is 960 to 1060.
    pictureRect->Place({0.5f, 0.5f}, {0, 100}, {200, 200});  // kept in place on screen
    Sprite sprite;
    sprite.texture = 3;
    sprite.region.x = 10;
    sprite.region.y = 20;
    sprite.region.w = 100;
    sprite.region.h = 100;
    // The image is given the sprite's address, so the sprite has to live through every step that
    // draws it.
    picture->AddComponent<ui::Image>()->sprite = &sprite;
    int clicks = 0;
    picture->AddComponent<ui::Button>()->AddListener([&] { ++clicks; });
    // Picks the sprites out of the last frame's draw list and leaves the other kinds of command
    // aside, so the counts below speak of this picture alone.
    auto drawn = [&] {
        std::vector<DrawSprite> out;
        for (const DrawCommand& c : w.engine.lastDrawList().commands) {
            if (const auto* d = std::get_if<DrawSprite>(&c)) out.push_back(*d);
        }
        return out;
    };

    w.Step();
    std::vector<DrawSprite> half = drawn();
    ASSERT_EQ(half.size(), 1u);
    EXPECT_FLOAT_EQ(half[0].height, 100.0f);
    EXPECT_FLOAT_EQ(half[0].width, 200.0f);
    EXPECT_FLOAT_EQ(half[0].centerY, 960.0f + 50.0f) << "the lower half, on screen";
    // Of 100 source rows drawn 200 pixels high, the visible half is 50 rows, and these begin at 20
    // + 50 = 70. Cutting only the target would squeeze all 100 rows into half the height.
    EXPECT_EQ(half[0].srcY, 70) << "and the lower half of the source";
    EXPECT_EQ(half[0].srcH, 50);
    EXPECT_EQ(half[0].srcX, 10);
    EXPECT_EQ(half[0].srcW, 100);
    auto tap = [&](float x, float y) {
        w.backend.PointerDown(x, y);
        w.Step();
        w.backend.PointerUp(x, y);
        w.Step();
    };
    // At 910 the pointer is inside the picture's own rectangle but above the mask's upper edge at
    // 960.
    tap(540, 960 - 50);
    EXPECT_EQ(clicks, 0) << "the masked-off half takes no press";
    tap(540, 960 + 50);
    EXPECT_EQ(clicks, 1);

    // The mask now begins at 1060, just where the picture ends. They share an edge but no area,
    // and then no sprite may be drawn, not even one of zero height.
    maskRect->anchoredPosition = {0, -200};  // all below the picture
    pictureRect->anchoredPosition = {0, 200};
    w.Step();
    EXPECT_TRUE(drawn().empty());
    maskRect->anchoredPosition = {0, 0};  // over all of it
    pictureRect->anchoredPosition = {0, 0};
    w.Step();
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].srcH, 100);
    EXPECT_FLOAT_EQ(drawn()[0].height, 200.0f);
}

TEST(AppNotices, RealTimeCountsTheTimeAwayAndGameTimeDoesNot) {
    World w;
    w.Step(60);
    double real = w.engine.time().realtimeSinceStartup;
    double game = w.engine.time().time;
    w.backend.Push({InputEvent::Kind::Background});
    w.Step();
    // The clock moves on between two steps, as it does while an app is in the background and gets
    // no frames.
    w.backend.clock().Advance(299.0);
    w.backend.Push({InputEvent::Kind::Foreground});
    w.Step();
    EXPECT_NEAR(w.engine.time().realtimeSinceStartup - real, 299.0 + 3.0 / 60.0, 1e-6);
    // Of the 299 s away none may enter game time, which gains only its two stepped frames;
    // otherwise scaled waits and delayed calls would all fall due on the return.
    EXPECT_NEAR(w.engine.time().time - game, 2.0 / 60.0, 1e-9);
}

// A notice in the very first frame of a scene (the window losing focus during start-up) must
// find the scene started: a save before its Start would write what it has not restored yet.
class NoticeLog : public Component {
public:
    void Start() override { g_log.push_back("Start"); }
    void OnApplicationPause(bool paused) override { g_log.push_back(paused ? "Background" : "Foreground"); }
    void OnApplicationQuit() override { g_log.push_back("Quit"); }
};

TEST(AppNotices, InTheFirstFrameOfASceneTheyComeAfterItsStart) {
    for (InputEvent::Kind kind : {InputEvent::Kind::Background, InputEvent::Kind::Quit}) {
        g_log.clear();
        World w;
        w.engine.SetSceneBuilder([](Engine& e) { e.CreateObject("Log")->AddComponent<NoticeLog>(); });
        w.engine.LoadScene();
        w.backend.Push({kind});
        // Scene start and notice both wait for this one frame, so the log shows which of them the
        // engine puts first.
        w.Step();
        EXPECT_EQ(g_log.at(0), "Start");
        EXPECT_EQ(g_log.size(), 2u);
        // After a reload the same holds for the new scene.
        if (kind == InputEvent::Kind::Quit) continue;
        g_log.clear();
        w.backend.Push({InputEvent::Kind::Foreground});
        // Foreground still goes to the old scene, as its entry ahead of the new Start shows.
        // Background must then find the new scene started.
        w.engine.RequestSceneReload();
        w.Step();
        w.backend.Push({InputEvent::Kind::Background});
        w.Step();
        EXPECT_EQ(g_log, (std::vector<std::string>{"Foreground", "Start", "Background"}));
    }
}

// Something under way asks to finish before the app quits: it gets frames, undrawn and
// without input, up to a bound.
class Busy : public Component {
public:
    int framesLeft = 0;
    int updates = 0;
    bool sawPointer = false;
    void Update() override {
        ++updates;
        sawPointer = sawPointer || Input::GetMouseButton(0);
        if (framesLeft > 0) --framesLeft;
    }
    void OnApplicationQuit() override { quitWith = framesLeft; }
    // Update counts the frames down, so this turns false by itself once the work is done; if the
    // work outlasts the bound, the engine has to stop asking.
    bool WantsFramesBeforeQuit() const override { return framesLeft > 0; }
    // Holds the frames still owed when the quit came; -1 means that no quit notice has arrived,
    // which sets it apart from a quit with the work finished.
    int quitWith = -1;
};

// The three cases are no work, work that fits, and work 50 frames over the bound. They give 0, 30
// and the bound's number of updates, and the quit finds 0, 0 and 50 frames still owed.
TEST(AppNotices, AQuitWaitsUndrawnForWhatIsUnderWayUpToABound) {
    for (int needed : {0, 30, Engine::kMaxFramesBeforeQuit + 50}) {
        SCOPED_TRACE(needed);
        World w;
        Busy* busy = w.engine.CreateObject("Busy")->AddComponent<Busy>();
        w.Step();
        busy->framesLeft = needed;
        int presents = w.backend.presentCount();
        int before = busy->updates;
        // Left waiting on purpose: if the frames before the quit took input, this press would set
        // sawPointer, which stays set once it is true.
        w.backend.PointerDown(10.0f, 10.0f);
        // The waiting frames run inside this call, with no Step from the test, so all the results
        // can be read as soon as it returns.
        w.engine.Quit();
        EXPECT_EQ(busy->updates - before, std::min(needed, Engine::kMaxFramesBeforeQuit));
        EXPECT_EQ(busy->quitWith, std::max(0, needed - Engine::kMaxFramesBeforeQuit)) << "then the quit";
        EXPECT_EQ(w.backend.presentCount(), presents) << "nothing drawn";
        EXPECT_FALSE(busy->sawPointer) << "no input taken";
        EXPECT_TRUE(w.engine.QuitRequested());
    }
}

}  // namespace
