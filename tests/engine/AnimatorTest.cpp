// The animator's promises to screens and effects: values at exact frame times, triggers that
// latch and are used once, bool and exit-time transitions, events per loop, scaled and unscaled
// clocks, a fresh start when switched on again, and no harm from missing or vanishing targets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"

namespace {

using namespace engine;
using Kind = AnimCondition::Kind;

// An absolute tolerance for values that come out of added frame times. Floats near 60 lie about
// 4e-6 apart, so 1e-4 leaves room for rounding, while being one frame off moves Ramp's x by a
// whole unit and still fails. Where the animator should write a key's own value, or leave a value
// alone, the tests mostly compare with EXPECT_EQ instead.
constexpr float kNear = 1e-4f;

// A complete headless engine with its own backend, storage and preferences, so no test or table
// case inherits state from the one before. The member order matters: prefs is built on storage,
// and engine on backend, platform and prefs. C++ constructs members in this order and destroys
// them in reverse, so the engine goes first and never outlives what it refers to.
struct World {
    HeadlessBackend backend{1080, 1920};
    ScriptedPlatform platform;
    MemoryStorage storage;
    PrefsStore prefs{storage};
    Engine engine{backend, platform, prefs, 7};
    World() { prefs.Load(); }
    void Step(int n = 1) {
        // Passing false runs the frame without drawing it; the animator has to give the same
        // values either way. The tests count a frame as 1/60 s, so Step(30) moves a clip on by
        // half a second.
        for (int i = 0; i < n; ++i) engine.Step(false);
    }
};

AnimTrack Track(std::string path, AnimProperty property, std::vector<Keyframe> keys) {
    return AnimTrack{std::move(path), property, std::move(keys)};
}

// The clip is handed out as const, so several states or controllers can share it without one
// changing it for the others. The length stands apart from the keys and events: nothing here
// checks that they lie within it, and one test places an event at 9 s in a clip of 0.5 s on
// purpose.
std::shared_ptr<const AnimationClip> Clip(float length, std::vector<AnimTrack> tracks, bool loop = false,
                                          std::vector<AnimEvent> events = {}) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "clip";
    clip->length = length;
    clip->loop = loop;
    clip->tracks = std::move(tracks);
    clip->events = std::move(events);
    return clip;
}

// Mistakes the animator reports on purpose here would only clutter the test output.
struct QuietLog {
    // The switch is global, and the destructor turns logging back on whatever it was before, so
    // use one guard at a time. The tests declare it ahead of World or Rig; being destroyed last,
    // it also covers what their teardown reports.
    QuietLog() { SetLogQuiet(true); }
    ~QuietLog() { SetLogQuiet(false); }
    // A copy would have a destructor of its own and turn the log back on while the first guard
    // still stands.
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

AnimCondition Trigger(std::string name) { return {Kind::Trigger, std::move(name)}; }
// The wanted value goes into the kind, because the condition itself holds just a kind and a name.
// BoolIs("Hint", false) therefore becomes BoolFalse on "Hint", which also holds while nobody has
// set Hint, since an unset bool reads false.
AnimCondition BoolIs(std::string name, bool value) {
    return {value ? Kind::BoolTrue : Kind::BoolFalse, std::move(name)};
}

// A sprite with an animator, built in one batch so that the animator is switched on with its
// controller already in place, as a scene or a template copy does it.
struct Rig {
    World w;
    GameObject* object = nullptr;
    SpriteRenderer* sprite = nullptr;
    Animator* animator = nullptr;
    std::vector<std::string> events;

    // The batch lasts until the constructor body ends, and components wake when it closes. By then
    // the controller, the clock choice and the event callback are in place, so when the
    // constructor returns the entry state is current and its values at time 0 are already on the
    // object, with no Step taken.
    explicit Rig(std::shared_ptr<const AnimatorController> controller, bool unscaled = false) {
        Engine::AwakeBatch batch(w.engine);
        object = w.engine.CreateObject("thing");
        sprite = object->AddComponent<SpriteRenderer>();
        animator = object->AddComponent<Animator>();
        animator->controller = std::move(controller);
        animator->useUnscaledTime = unscaled;
        // The callback keeps a pointer to this Rig, so a Rig must stay where it was built; a
        // copy's animator would go on reporting into the old one's list.
        animator->onEvent = [this](const std::string& name) {
            // Stamps the event with the frame in which it is delivered, as in "mid@15". The count
            // starts afresh with a new World, so the numbers can be read as frames since the Rig
            // was built.
            events.push_back(name + "@" + std::to_string(Time::frameCount()));
        };
    }
    float x() const { return object->transform().localPosition.x; }
};

// The entry state is not set here, and the tests expect the first listed state to be entered then.
// The controller comes back non-const, so a test can still rename its state or add to it before
// handing it over.
std::shared_ptr<AnimatorController> OneState(std::shared_ptr<const AnimationClip> clip, float speed = 1.0f) {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Only", std::move(clip), speed}};
    return c;
}

// x runs 0 -> 60 over a second: after n frames x reads n.
std::shared_ptr<const AnimationClip> Ramp(float length = 1.0f, bool loop = false) {
    // The end value grows with the length, which keeps the slope at 60 units per second:
    // Ramp(0.1f) ends at 6 and Ramp(0.5f) at 30. That is why x can be read as a number of frames
    // since the state was entered, whichever length a test picks.
    return Clip(length, {Track("", AnimProperty::PositionX, {{0.0f, 0.0f}, {length, 60.0f * length}})}, loop);
}

// ---- sampling -------------------------------------------------------------------------------

struct SampleCase {
    const char* what;
    AnimProperty property;
    std::vector<Keyframe> keys;
    float time;
    float expected;
};

// Calls Sample directly, without an engine, so a failure here lies in the key lookup and not in
// clocks or state changes. Where two keys share a time, the later one in the list wins at that
// time: the jump case reads 9 at 1.0, while 0.5 still blends towards the first of the pair and
// reads 2.5. The last case asks Active to take a key a hair early, since a sum of frame times can
// fall that little short of it.
TEST(AnimatorSampling, LinearBetweenKeysHeldOutsideAndActiveStepsWithoutBlending) {
    // At 0.25 the first segment gives 0 + 10 * 0.25 = 2.5, and at 1.5 the second gives 10 + (4 -
    // 10) * 0.5 = 7. The last value differs from the first, so the read at 5.0 tells holding (4)
    // from starting over.
    const std::vector<Keyframe> three = {{0.0f, 0.0f}, {1.0f, 10.0f}, {2.0f, 4.0f}};
    const std::vector<SampleCase> cases = {
        {"first segment", AnimProperty::PositionX, three, 0.25f, 2.5f},
        {"second segment", AnimProperty::PositionX, three, 1.5f, 7.0f},
        {"on a key", AnimProperty::PositionX, three, 1.0f, 10.0f},
        {"held after the last key", AnimProperty::PositionX, three, 5.0f, 4.0f},
        {"held before the first key", AnimProperty::Alpha, {{0.5f, 0.3f}, {1.0f, 1.0f}}, 0.1f, 0.3f},
        {"a single key holds", AnimProperty::Alpha, {{0.2f, 0.7f}}, 3.0f, 0.7f},
        {"two keys at one time jump", AnimProperty::PositionY, {{0.0f, 0.0f}, {1.0f, 5.0f}, {1.0f, 9.0f}, {2.0f, 9.0f}},
         1.0f, 9.0f},
        {"just before the jump", AnimProperty::PositionY, {{0.0f, 0.0f}, {1.0f, 5.0f}, {1.0f, 9.0f}, {2.0f, 9.0f}},
         0.5f, 2.5f},
        {"active holds until its next key", AnimProperty::Active, {{0.0f, 1.0f}, {0.5f, 0.0f}}, 0.49f, 1.0f},
        {"active takes its key at the key", AnimProperty::Active, {{0.0f, 1.0f}, {0.5f, 0.0f}}, 0.5f, 0.0f},
        {"active on a hair before the key", AnimProperty::Active, {{0.0f, 0.0f}, {0.5f, 1.0f}}, 0.4999999f, 1.0f},
    };
    for (const SampleCase& c : cases) {
        AnimTrack t = Track("", c.property, c.keys);
        EXPECT_NEAR(t.Sample(c.time), c.expected, kNear) << c.what;
    }
}

// ---- writing properties ---------------------------------------------------------------------

struct PropertyCase {
    const char* what;
    AnimProperty property;
    // The values of the two keys at 0 s and 1 s; the loop expects their mean after 30 frames.
    float from, to;
    // Null asks the loop for a SpriteRenderer. A case with a build of its own gets just the
    // components it adds, so an alpha track cannot land on a sprite by accident.
    std::function<void(GameObject&)> build;
    std::function<float(GameObject&)> read;
    std::function<void(GameObject&)> untouched;  // what must stay as it was
};

// Runs a one-state controller for 30 frames per property and reads the value back from the
// component itself. The rotation case goes from 0 to 90 and expects 45, so localRotation.z holds
// degrees. The untouched checks catch a track that also writes a neighbouring axis or colour
// channel.
TEST(AnimatorProperties, EachPropertyReachesItsComponentHalfwayAtHalfTime) {
    auto colorOf = [](GameObject& o) { return o.GetComponent<SpriteRenderer>()->color; };
    const std::vector<PropertyCase> cases = {
        {"position x", AnimProperty::PositionX, 0, 10, nullptr,
         [](GameObject& o) { return o.transform().localPosition.x; },
         [](GameObject& o) { EXPECT_EQ(o.transform().localPosition.y, 0.0f); }},
        {"position y", AnimProperty::PositionY, -4, 4, nullptr,
         [](GameObject& o) { return o.transform().localPosition.y; },
         nullptr},
        {"scale x and y together", AnimProperty::LocalScale, 0, 2, nullptr,
         [](GameObject& o) { return o.transform().localScale.y; },
         [](GameObject& o) {
             EXPECT_NEAR(o.transform().localScale.x, 1.0f, kNear);
             EXPECT_EQ(o.transform().localScale.z, 3.0f) << "z is left alone";
         }},
        {"scale x", AnimProperty::ScaleX, 1, 3, nullptr, [](GameObject& o) { return o.transform().localScale.x; },
         [](GameObject& o) { EXPECT_EQ(o.transform().localScale.y, 1.0f); }},
        {"scale y", AnimProperty::ScaleY, 1, 3, nullptr, [](GameObject& o) { return o.transform().localScale.y; },
         nullptr},
        {"rotation", AnimProperty::RotationZ, 0, 90, nullptr,
         [](GameObject& o) { return o.transform().localRotation.z; },
         nullptr},
        {"sprite red", AnimProperty::ColorR, 0, 1, nullptr, [=](GameObject& o) { return colorOf(o).r; },
         [=](GameObject& o) { EXPECT_EQ(colorOf(o).g, 1.0f); }},
        {"sprite green", AnimProperty::ColorG, 0, 1, nullptr, [=](GameObject& o) { return colorOf(o).g; }, nullptr},
        {"sprite blue", AnimProperty::ColorB, 0, 1, nullptr, [=](GameObject& o) { return colorOf(o).b; }, nullptr},
        {"sprite alpha", AnimProperty::Alpha, 0, 1, nullptr, [=](GameObject& o) { return colorOf(o).a; }, nullptr},
        {"image alpha", AnimProperty::Alpha, 1, 0, [](GameObject& o) { o.AddComponent<ui::Image>(); },
         [](GameObject& o) { return o.GetComponent<ui::Image>()->color.a; }, nullptr},
        {"text alpha", AnimProperty::Alpha, 1, 0, [](GameObject& o) { o.AddComponent<ui::Text>(); },
         [](GameObject& o) { return o.GetComponent<ui::Text>()->color.a; }, nullptr},
        {"canvas group before image", AnimProperty::Alpha, 1, 0,
         [](GameObject& o) {
             o.AddComponent<ui::Image>();
             o.AddComponent<ui::CanvasGroup>();
         },
         [](GameObject& o) { return o.GetComponent<ui::CanvasGroup>()->alpha; },
         [](GameObject& o) {
             // With both components on the object the group takes the alpha and the image keeps
             // its 1. Writing both would fade the image twice, once by itself and once through its
             // group.
             EXPECT_EQ(o.GetComponent<ui::Image>()->color.a, 1.0f) << "the group fades, not the image";
         }},
        {"anchored x", AnimProperty::AnchoredX, -100, 100, [](GameObject& o) { o.AddComponent<RectTransform>(); },
         [](GameObject& o) { return o.GetComponent<RectTransform>()->anchoredPosition.x; }, nullptr},
        {"anchored y", AnimProperty::AnchoredY, 0, 300, [](GameObject& o) { o.AddComponent<RectTransform>(); },
         [](GameObject& o) { return o.GetComponent<RectTransform>()->anchoredPosition.y; }, nullptr},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameObject* o = w.engine.CreateObject("o");
        // A z of 3 gives away a LocalScale track that writes all three axes: halfway from 0 to 2
        // it would leave 1 there.
        o->transform().localScale = {1.0f, 1.0f, 3.0f};
        if (c.property == AnimProperty::ScaleX || c.property == AnimProperty::ScaleY) {
            o->transform().localScale = Vector3::one();
        }
        bool sprite = c.build == nullptr;
        if (sprite) o->AddComponent<SpriteRenderer>();
        if (c.build) c.build(*o);
        auto* a = o->AddComponent<Animator>();
        // The animator is already switched on, without a batch, when it gets its controller. The
        // midpoint after exactly 30 frames therefore also relies on a late controller losing no
        // frame.
        a->controller = OneState(Clip(1.0f, {Track("", c.property, {{0.0f, c.from}, {1.0f, c.to}})}));
        w.Step(30);
        EXPECT_NEAR(c.read(*o), (c.from + c.to) * 0.5f, kNear);
        if (c.untouched) c.untouched(*o);
    }
}

// ---- playback over frames ---------------------------------------------------------------------

TEST(AnimatorPlayback, ValuesAtTimeZeroAreWrittenWhenSwitchedOnBeforeAnyFrameIsDrawn) {
    // Both tracks start away from the values a new object has, alpha 1 and scale 1, so the checks
    // below fail if the switch-on writes nothing. No Step is called: Rig's constructor alone has
    // to bring the values.
    auto clip = Clip(1.0f, {Track("", AnimProperty::Alpha, {{0.0f, 0.0f}, {1.0f, 1.0f}}),
                            Track("", AnimProperty::LocalScale, {{0.0f, 0.2f}, {1.0f, 1.0f}})});
    Rig r(OneState(clip));
    EXPECT_EQ(r.sprite->color.a, 0.0f) << "a fade-in must not show a fully opaque first frame";
    EXPECT_EQ(r.object->transform().localScale.x, 0.2f);
    EXPECT_EQ(r.animator->CurrentStateName(), "Only");
}

// Checks 60 frames one by one, so an error that builds up shows at the frame where it first passes
// the tolerance. Afterwards the clip's value and its clock part ways: at frame 90 x is held at 60,
// yet NormalizedTime reads 1.5, elapsed time over length. Clamping the clock at the end would
// break that.
TEST(AnimatorPlayback, FollowsTheKeysAtEveryFrameTimeAndHoldsTheLastValue) {
    Rig r(OneState(Ramp()));
    for (int frame = 1; frame <= 60; ++frame) {
        r.w.Step();
        ASSERT_NEAR(r.x(), static_cast<float>(frame), kNear) << "frame " << frame;
    }
    EXPECT_NEAR(r.animator->NormalizedTime(), 1.0f, kNear);
    r.w.Step(30);
    EXPECT_NEAR(r.x(), 60.0f, kNear) << "held once the clip is over";
    EXPECT_NEAR(r.animator->NormalizedTime(), 1.5f, kNear) << "normalized time keeps counting";
}

TEST(AnimatorPlayback, AControllerGivenAfterTheComponentWasAddedStillStartsAtTheEntryState) {
    World w;
    GameObject* o = w.engine.CreateObject("late");
    auto* a = o->AddComponent<Animator>();  // switched on at once, with nothing to play yet
    EXPECT_EQ(a->CurrentStateName(), "");
    a->controller = OneState(Ramp());
    // The first of these frames both notices the controller and moves it on, so x reads 10 and not
    // 9.
    w.Step(10);
    EXPECT_EQ(a->CurrentStateName(), "Only");
    EXPECT_NEAR(o->transform().localPosition.x, 10.0f, kNear) << "as if it had started when switched on";

    // Animates y instead of x, so progress of the new controller cannot be confused with what the
    // old one left behind. Replacing the pointer is enough; no restart is asked for, and five
    // frames later y reads 5.
    auto other = OneState(Clip(1.0f, {Track("", AnimProperty::PositionY, {{0.0f, 0.0f}, {1.0f, 60.0f}})}));
    other->states[0].name = "Other";
    a->controller = other;
    w.Step(5);
    EXPECT_EQ(a->CurrentStateName(), "Other") << "a new controller starts at its own entry";
    EXPECT_NEAR(o->transform().localPosition.y, 5.0f, kNear);
}

TEST(AnimatorPlayback, WithoutAControllerNothingHappens) {
    QuietLog quiet;
    World w;
    GameObject* o = w.engine.CreateObject("bare");
    auto* a = o->AddComponent<Animator>();
    // Both calls come from code that may not know whether an animator has anything to play, so
    // they must be harmless with no controller. Neither may leave a current state behind.
    a->SetTrigger("Close");
    a->Play("Close");
    w.Step(3);
    EXPECT_EQ(a->CurrentStateName(), "");
    // With no state current, IsInState answers false even when asked for the very text that
    // CurrentStateName returns.
    EXPECT_FALSE(a->IsInState(""));
    EXPECT_EQ(a->NormalizedTime(), 0.0f);

    // A controller without states is the other way to have nothing to enter; looking up a first
    // state must cope with the empty list.
    a->controller = std::make_shared<AnimatorController>();  // no states at all
    w.Step(3);
    EXPECT_EQ(a->CurrentStateName(), "");
}

struct ClockCase {
    const char* what;
    bool unscaled;
    float timeScale;
    float speed;
    float expectedX;  // after 60 frames of a 0 -> 60 ramp over 2 s of clip
};

// The ramp climbs 30 units per second of clip time and 60 frames are one real second, so x should
// be 30 * speed * scale, with the scale left out for an unscaled animator. Double speed in a game
// slowed to 0.25 gives 30 * 2 * 0.25 = 15. A negative speed does not play backwards: the clip
// stays at its start.
TEST(AnimatorPlayback, ScaledTimeFollowsTheTimeScaleUnscaledTimeIgnoresItAndSpeedMultiplies) {
    const std::vector<ClockCase> cases = {
        {"scaled, normal speed", false, 1.0f, 1.0f, 30.0f},
        {"scaled, slowed game", false, 0.25f, 1.0f, 7.5f},
        {"unscaled, slowed game", true, 0.25f, 1.0f, 30.0f},
        {"unscaled, paused game", true, 0.0f, 1.0f, 30.0f},
        {"scaled, paused game", false, 0.0f, 1.0f, 0.0f},
        {"double speed", false, 1.0f, 2.0f, 60.0f},
        {"double speed, slowed game", false, 0.25f, 2.0f, 15.0f},
        {"negative speed stands still", false, 1.0f, -1.0f, 0.0f},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = Clip(2.0f, {Track("", AnimProperty::PositionX, {{0.0f, 0.0f}, {2.0f, 60.0f}})});
        Rig r(OneState(clip, c.speed), c.unscaled);
        // The scale is set in each case, 1 included, so a case does not depend on what the one
        // before it left. It comes after the Rig is built and before its first frame.
        Time::SetTimeScale(c.timeScale);
        r.w.Step(60);
        EXPECT_NEAR(r.x(), c.expectedX, kNear);
    }
}

// ---- a popup: idle, then a close animation that switches the panel off ------------------------

std::shared_ptr<AnimatorController> Popup() {
    // Idle holds alpha at 0.9 and Close starts at 1.0, so a read of the sprite tells which of the
    // two wrote last. Close lasts 0.5 s, or 30 frames, and its Active key and its event both sit
    // at the very end: the frame that switches the object off must also deliver "Closed". No
    // transition leaves Close, so the popup returns to Idle by being switched on again.
    auto c = std::make_shared<AnimatorController>();
    auto idle = Clip(1.0f, {Track("", AnimProperty::Alpha, {{0.0f, 0.9f}})}, true);
    auto close = Clip(0.5f,
                      {Track("", AnimProperty::Alpha, {{0.0f, 1.0f}, {0.5f, 0.0f}}),
                       Track("", AnimProperty::Active, {{0.0f, 1.0f}, {0.5f, 0.0f}})},
                      false, {{0.5f, "Closed"}});
    c->states = {{"Idle", idle}, {"Close", close}};
    c->entryState = "Idle";
    c->transitions = {{"Idle", "Close", {Trigger("Close")}}};
    return c;
}

// Entry happens in frame 6 and counts as time 0 of Close, so its end falls 30 frames later, in
// frame 36. The checks at 29 and 30 frames pin the switch-off to that one frame.
TEST(AnimatorPopup, ATriggerPlaysTheCloseAnimationWhichSwitchesThePanelOffAtItsEnd) {
    Rig r(Popup());
    r.w.Step(5);
    EXPECT_EQ(r.animator->CurrentStateName(), "Idle");

    r.animator->SetTrigger("Close");
    r.w.Step();  // frame 6 takes the transition
    EXPECT_TRUE(r.animator->IsInState("Close"));
    EXPECT_FALSE(r.animator->IsTriggerSet("Close")) << "used by the transition";
    EXPECT_EQ(r.sprite->color.a, 1.0f) << "Close is written at its time 0 in the frame it is entered, over Idle's 0.9";

    // Alpha falls from 1 to 0 over 30 frames and is at 0.5 after 15. A blended Active track would
    // be at 0.5 here as well, which is why activeSelf is checked at this point.
    r.w.Step(15);  // 0.25 s into Close
    EXPECT_NEAR(r.sprite->color.a, 0.5f, kNear);
    EXPECT_TRUE(r.object->activeSelf()) << "switching off is not blended: still on halfway";
    r.w.Step(14);  // 29 frames
    EXPECT_TRUE(r.object->activeSelf());
    EXPECT_TRUE(r.events.empty());
    r.w.Step();  // the 30th frame is 0.5 s
    EXPECT_FALSE(r.object->activeSelf()) << "off exactly at the end of the clip";
    EXPECT_NEAR(r.sprite->color.a, 0.0f, kNear);
    EXPECT_EQ(r.events, (std::vector<std::string>{"Closed@36"})) << "the last event still reaches the owner";
    EXPECT_EQ(r.animator->CurrentStateName(), "Close");

    // The object being off stops the clock too; the clip is not replayed and the event is not sent
    // a second time.
    r.w.Step(10);
    EXPECT_EQ(r.events.size(), 1u) << "an off panel plays nothing";
}

TEST(AnimatorPopup, ShownAgainItStartsFromTheEntryStateAndAStaleTriggerDoesNotCloseIt) {
    Rig r(Popup());
    r.w.Step();
    r.animator->SetTrigger("Close");
    r.w.Step(10);
    // Close has no way out that could use this trigger, so it stays latched while the panel
    // switches itself off. Unless the next showing drops it, Idle would take it in its first frame
    // and close again.
    r.animator->SetTrigger("Close");  // a second tap while it is closing: nothing uses it now
    r.w.Step(30);
    ASSERT_FALSE(r.object->activeSelf());

    // Switching on restarts the animator inside this call, so the checks that follow need no Step.
    r.object->SetActive(true);
    EXPECT_EQ(r.animator->CurrentStateName(), "Idle");
    EXPECT_EQ(r.sprite->color.a, 0.9f) << "Idle is written at once, not a frame later";
    r.w.Step(5);
    EXPECT_EQ(r.animator->CurrentStateName(), "Idle") << "the tap made during the last close is gone";
    EXPECT_TRUE(r.object->activeSelf());

    // A close fired at the hidden popup (the game closes popups it never showed) must not end
    // its next showing at once.
    r.object->SetActive(false);
    // This trigger is set after the switch-off. Clearing triggers when the object goes off would
    // therefore miss it; they have to be dropped when it comes on.
    r.animator->SetTrigger("Close");
    r.object->SetActive(true);
    r.w.Step(5);
    EXPECT_EQ(r.animator->CurrentStateName(), "Idle");
    EXPECT_TRUE(r.object->activeSelf());

    r.animator->SetTrigger("Close");  // one made once it is shown still counts
    r.w.Step();
    EXPECT_EQ(r.animator->CurrentStateName(), "Close");
}

// Covers a restart through the component alone, with the object staying active. Close is entered
// in frame 2 and is 9 frames in when the animator is disabled, with alpha about 0.7; 21 more
// frames would have switched the object off.
TEST(AnimatorPopup, DisablingAndEnablingTheAnimatorRestartsAtTheEntryStateAndKeepsBools) {
    Rig r(Popup());
    r.animator->SetBool("Sound", true);
    r.w.Step();
    r.animator->SetTrigger("Close");
    r.w.Step(10);
    ASSERT_EQ(r.animator->CurrentStateName(), "Close");

    r.animator->SetEnabled(false);
    // Forty frames are enough to finish Close, so an animator that kept running would have
    // switched the object off by now. Disabling leaves the half-faded alpha as it is and does not
    // put it back.
    r.w.Step(40);
    EXPECT_TRUE(r.object->activeSelf()) << "a disabled animator writes nothing";
    EXPECT_LT(r.sprite->color.a, 1.0f);

    r.animator->SetEnabled(true);
    EXPECT_EQ(r.animator->CurrentStateName(), "Idle");
    EXPECT_EQ(r.sprite->color.a, 0.9f);
    EXPECT_NEAR(r.animator->NormalizedTime(), 0.0f, kNear);
    EXPECT_TRUE(r.animator->GetBool("Sound")) << "bools describe the game and outlive a restart";
}

// ---- triggers and bools ------------------------------------------------------------------------

// Idle -> Pulse on the trigger; Pulse plays 0.1 s and goes back by itself.
std::shared_ptr<AnimatorController> Pulser() {
    // Idle has no clip, which is allowed: the state writes nothing and waits. The last value in
    // the second transition asks for exit time; with no conditions listed, the end of the 0.1 s
    // clip, six frames, is all it waits for.
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Idle", nullptr}, {"Pulse", Ramp(0.1f)}};
    c->transitions = {{"Idle", "Pulse", {Trigger("Pulse")}}, {"Pulse", "Idle", {}, true}};
    return c;
}

// Counts the changes from outside the state to inside it, as seen after each Step. A state that is
// already current at the call is not counted, and leaving and re-entering within one Step would go
// unseen.
int CountEntries(Rig& r, const std::string& state, int frames) {
    int entries = 0;
    bool was = r.animator->IsInState(state);
    for (int i = 0; i < frames; ++i) {
        r.w.Step();
        bool now = r.animator->IsInState(state);
        if (now && !was) ++entries;
        was = now;
    }
    return entries;
}

TEST(AnimatorTriggers, ATriggerSetTwiceBeforeUseIsUsedOnce) {
    Rig r(Pulser());
    r.w.Step();
    r.animator->SetTrigger("Pulse");
    r.animator->SetTrigger("Pulse");
    // One pulse takes about six frames, so 40 frames leave room for a second one if the trigger
    // had been counted twice.
    EXPECT_EQ(CountEntries(r, "Pulse", 40), 1);
    EXPECT_EQ(r.animator->CurrentStateName(), "Idle");
}

TEST(AnimatorTriggers, ATriggerWaitsUntilATransitionCanUseItOrItIsReset) {
    Rig r(Pulser());
    r.w.Step();
    r.animator->SetTrigger("Pulse");
    r.w.Step(2);
    ASSERT_TRUE(r.animator->IsInState("Pulse"));
    // Pulse is current and its one transition has no trigger condition, so the trigger outlives
    // the rest of the clip and starts a second pulse from Idle. The count of 1 also shows that at
    // least one Step ends in Idle between the two.
    r.animator->SetTrigger("Pulse");  // nothing leaves Pulse on a trigger: it waits
    EXPECT_EQ(CountEntries(r, "Pulse", 30), 1) << "taken again once back in Idle";

    r.animator->SetTrigger("Pulse");
    r.animator->ResetTrigger("Pulse");
    EXPECT_EQ(CountEntries(r, "Pulse", 20), 0);
}

// The trigger's condition holds from the start while the bool's does not, so for five frames the
// transition is examined and refused. A trigger used up while conditions are still being tested
// would be lost by the time Unlocked turns true, and the door would stay closed.
TEST(AnimatorTriggers, ATransitionNotTakenLeavesItsTriggerSet) {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Closed", nullptr}, {"Open", nullptr}};
    c->transitions = {{"Closed", "Open", {Trigger("Open"), BoolIs("Unlocked", true)}}};
    Rig r(c);
    r.animator->SetTrigger("Open");
    r.w.Step(5);
    EXPECT_EQ(r.animator->CurrentStateName(), "Closed");
    EXPECT_TRUE(r.animator->IsTriggerSet("Open"));
    r.animator->SetBool("Unlocked", true);
    r.w.Step();
    EXPECT_EQ(r.animator->CurrentStateName(), "Open");
    EXPECT_FALSE(r.animator->IsTriggerSet("Open"));
}

TEST(AnimatorBools, BoolConditionsMoveBothWaysAndAnAnyStateTransitionDoesNotRestartItsTarget) {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Normal", nullptr}, {"Glow", Ramp(1.0f)}};
    // Any also matches while Glow is current, and Hint stays true for many frames. The transition
    // must therefore be passed over when its target is already playing; otherwise x would stick at
    // 0 instead of reaching 20.
    c->transitions = {{"Any", "Glow", {BoolIs("Hint", true)}}, {"Glow", "Normal", {BoolIs("Hint", false)}}};
    Rig r(c);
    r.w.Step(3);
    EXPECT_EQ(r.animator->CurrentStateName(), "Normal");
    EXPECT_FALSE(r.animator->GetBool("Hint")) << "an unset bool reads false";

    r.animator->SetBool("Hint", true);
    r.w.Step();
    EXPECT_EQ(r.animator->CurrentStateName(), "Glow");
    r.w.Step(20);
    EXPECT_NEAR(r.x(), 20.0f, kNear) << "the any-state transition must not restart Glow every frame";

    r.animator->SetBool("Hint", false);
    r.w.Step();
    EXPECT_EQ(r.animator->CurrentStateName(), "Normal");
}

// The counterpart of the bool case: here the target is current as well, but the transition is
// taken. The trigger is used up by it, so the restart happens once and the ramp then climbs again
// from 0.
TEST(AnimatorTriggers, ATriggeredAnyStateTransitionRestartsItsTarget) {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Bounce", Ramp(1.0f)}};
    c->transitions = {{"", "Bounce", {Trigger("Hit")}}};
    Rig r(c);
    r.w.Step(20);
    r.animator->SetTrigger("Hit");
    r.w.Step();
    EXPECT_EQ(r.x(), 0.0f) << "restarted at its time 0";
    r.w.Step(5);
    EXPECT_NEAR(r.x(), 5.0f, kNear);
}

TEST(AnimatorTransitions, TheFirstMatchingTransitionInListOrderWins) {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"A", nullptr}, {"B", nullptr}, {"C", nullptr}};
    c->transitions = {{"A", "Nowhere", {Trigger("Go")}},  // an unknown target is skipped, trigger kept
                      {"A", "B", {Trigger("Go")}},
                      {"Any", "C", {Trigger("Go")}}};
    Rig r(c);
    // In one frame the list is tried from the top: the first entry has no target to go to, the
    // second takes the trigger, and the third finds nothing left. If the trigger survived, the Any
    // transition would move B on to C during the three extra frames below.
    r.animator->SetTrigger("Go");
    r.w.Step();
    EXPECT_EQ(r.animator->CurrentStateName(), "B");
    EXPECT_FALSE(r.animator->IsTriggerSet("Go"));
    r.w.Step(3);
    EXPECT_EQ(r.animator->CurrentStateName(), "B") << "one use, one transition";
}

// ---- exit time -----------------------------------------------------------------------------

struct ExitCase {
    const char* what;
    std::shared_ptr<const AnimationClip> clip;
    int framesInIntro;  // frames after which Idle is current
};

TEST(AnimatorExitTime, WaitsForTheEndOfTheClipAndAnEmptyOrZeroLengthClipEndsAtOnce) {
    // The expected frame is the length times 60: 0.5 s gives 30 and 0.1 s gives 6. Six frames make
    // 0.1 s, while 0.1f lies slightly above 0.1, so the end must be recognised despite a tiny
    // shortfall. A looping clip leaves at its first end and does not run on for ever. The two
    // clips without duration end in the first frame.
    const std::vector<ExitCase> cases = {
        {"half a second", Ramp(0.5f), 30},
        {"a tenth of a second", Ramp(0.1f), 6},
        {"looping clip: its first end", Ramp(0.5f, true), 30},
        {"length zero", Clip(0.0f, {}), 1},
        {"no clip", nullptr, 1},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto ctrl = std::make_shared<AnimatorController>();
        ctrl->states = {{"Intro", c.clip}, {"Idle", nullptr}};
        ctrl->transitions = {{"Intro", "Idle", {}, true}};
        Rig r(ctrl);
        // For the cases of one frame this is Step(0), which runs nothing: the check then shows
        // that Intro is current straight after the switch-on and is not skipped over.
        r.w.Step(c.framesInIntro - 1);
        EXPECT_EQ(r.animator->CurrentStateName(), "Intro");
        r.w.Step();
        EXPECT_EQ(r.animator->CurrentStateName(), "Idle");
    }
}

TEST(AnimatorExitTime, ATriggerSetEarlyIsKeptUntilTheClipEnds) {
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->states = {{"Spin", Ramp(0.5f)}, {"Stop", nullptr}};
    // Needs both the end of the clip and the trigger. Set after frame 2, the trigger has to last
    // through frame 29 and is used in frame 30, when the 0.5 s are over.
    ctrl->transitions = {{"Spin", "Stop", {Trigger("Stop")}, true}};
    Rig r(ctrl);
    r.w.Step(2);
    r.animator->SetTrigger("Stop");
    r.w.Step(27);
    EXPECT_EQ(r.animator->CurrentStateName(), "Spin");
    EXPECT_TRUE(r.animator->IsTriggerSet("Stop"));
    r.w.Step();
    EXPECT_EQ(r.animator->CurrentStateName(), "Stop");
    EXPECT_FALSE(r.animator->IsTriggerSet("Stop"));
}

// ---- events and loops ----------------------------------------------------------------------

TEST(AnimatorEvents, ALoopWrapsAndFiresItsEventsEveryLoopAndAOneShotFiresThemOnce) {
    // The events are listed out of order on purpose; delivery must follow their times. One at time
    // 0 fires in the first frame played and not during the switch-on, hence "start@1". Later it
    // fires in the frame that completes a loop, so 30 and 60 belong to the loops beginning there.
    // At frame 60 x must read 0: a clock left just short of the wrap would give nearly 10.
    auto loop = Clip(0.5f, {Track("", AnimProperty::PositionX, {{0.0f, 0.0f}, {0.5f, 10.0f}})}, true,
                     {{0.25f, "mid"}, {0.0f, "start"}});
    Rig r(OneState(loop));
    r.w.Step(45);
    EXPECT_NEAR(r.x(), 5.0f, kNear) << "0.75 s is halfway through the second loop";
    r.w.Step(15);
    EXPECT_NEAR(r.x(), 0.0f, kNear) << "1 s is the start of the third loop";
    EXPECT_EQ(r.events, (std::vector<std::string>{"start@1", "mid@15", "start@30", "mid@45", "start@60"}));
    EXPECT_NEAR(r.animator->NormalizedTime(), 2.0f, kNear);

    // The event at 9 s lies beyond the clip and is pulled in to its end, after the one that
    // belongs there. Running 120 frames, four times the length, shows that a finished one-shot
    // does not send its events again.
    auto once = Clip(0.5f, {Track("", AnimProperty::PositionX, {{0.0f, 0.0f}, {0.5f, 10.0f}})}, false,
                     {{0.25f, "mid"}, {0.0f, "start"}, {0.5f, "end"}, {9.0f, "late"}});
    Rig s(OneState(once));
    s.w.Step(120);
    EXPECT_EQ(s.events, (std::vector<std::string>{"start@1", "mid@15", "end@30", "late@30"}))
        << "an event past the end fires at the end";
}

TEST(AnimatorEvents, AFrameThatCrossesSeveralLoopsFiresEachOnceInOrder) {
    // The loop is shorter than a frame, so looking at the position within the loop alone would
    // miss ticks. The range of time passed has to be walked: 0 to 0.0167 s holds 0.005 and 0.015,
    // and up to 0.0333 s adds 0.025. With no tracks at all, a clip still sends its events.
    auto loop = Clip(0.01f, {}, true, {{0.005f, "tick"}});
    Rig r(OneState(loop));
    r.w.Step();  // 1/60 s is 1.67 loops: ticks at 0.005 and 0.015
    EXPECT_EQ(r.events.size(), 2u);
    r.w.Step();  // up to 3.33 loops: 0.025
    EXPECT_EQ(r.events.size(), 3u);
}

// Being a component puts it on the animated object, and the listener interface is what lets the
// animator reach it. Nobody registers it anywhere.
class EventListener : public Component, public AnimationEventListener {
public:
    std::vector<std::string> heard;
    void OnAnimationEvent(const std::string& name) override { heard.push_back(name); }
};

TEST(AnimatorEvents, ListenersOnTheObjectHearEventsAndACallbackMayChangeTheState) {
    auto ctrl = std::make_shared<AnimatorController>();
    // Both events share one time, so they come in list order, a before b, in frame 3.
    ctrl->states = {{"Burst", Clip(0.1f, {}, false, {{0.05f, "a"}, {0.05f, "b"}})}, {"Done", Ramp(1.0f)}};
    Rig r(ctrl);
    auto* listener = r.object->AddComponent<EventListener>();
    // Replaces Rig's recorder, so these names carry no frame number. The callback runs before the
    // listeners: when it changes the state on "a", the listener does not hear even that event, and
    // "b" is dropped altogether. Code that calls Play from here must count on that.
    r.animator->onEvent = [&](const std::string& name) {
        r.events.push_back(name);
        if (name == "a") r.animator->Play("Done");
    };
    r.w.Step(10);
    EXPECT_EQ(r.events, (std::vector<std::string>{"a"})) << "the old state's remaining events stop with it";
    EXPECT_TRUE(listener->heard.empty()) << "nor are they delivered to anybody else";
    EXPECT_EQ(r.animator->CurrentStateName(), "Done");
    EXPECT_NEAR(r.x(), 7.0f, kNear) << "Done entered at frame 3, played 7 frames";

    // Without a callback the listener gets both events, although it was added after the animator
    // had been switched on.
    r.animator->onEvent = nullptr;
    r.animator->Play("Burst");
    r.w.Step(10);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"a", "b"}));
}

// ---- Play -----------------------------------------------------------------------------------

TEST(AnimatorPlay, JumpsNowAndWritesTimeZeroAndIgnoresUnknownStates) {
    QuietLog quiet;
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->states = {{"Idle", nullptr}, {"Show", Ramp(1.0f)}};
    Rig r(ctrl);
    // Idle has no clip, so this value stays until Show writes its own. Play has to overwrite it
    // within the call, before a frame runs, or one frame would show the old place.
    r.object->transform().localPosition.x = 42.0f;
    r.animator->Play("Show");
    EXPECT_EQ(r.animator->CurrentStateName(), "Show");
    EXPECT_EQ(r.x(), 0.0f);
    r.w.Step(12);
    EXPECT_NEAR(r.x(), 12.0f, kNear);

    // An unknown name must leave both the state and its clock alone. One more frame takes x from
    // 12 to 13; a restart would read 0 or 1.
    r.animator->Play("Nope");
    EXPECT_EQ(r.animator->CurrentStateName(), "Show");
    r.w.Step();
    EXPECT_NEAR(r.x(), 13.0f, kNear) << "an unknown name leaves playback alone";
}

// ---- targets that are missing or going away ---------------------------------------------------

TEST(AnimatorTargets, ChildPathsWorkAndMissingTargetsOrComponentsAreSkipped) {
    World w;
    Animator* a = nullptr;
    GameObject *panel = nullptr, *icon = nullptr;
    {
        // The whole tree is built inside the batch, so when the animator wakes and writes its
        // first values the children its paths name already exist.
        Engine::AwakeBatch batch(w.engine);
        GameObject* root = w.engine.CreateObject("root");
        panel = w.engine.CreateObject("Panel", &root->transform());
        icon = w.engine.CreateObject("Icon", &panel->transform());
        icon->AddComponent<ui::Image>();
        icon->SetActive(false);
        a = root->AddComponent<Animator>();
        // Good and bad tracks are mixed in one clip to show that a failed lookup skips that track
        // and nothing else. "Panel/Nope" must not fall back to Panel, or its Active key would
        // switch the panel off. Panel exists but has nothing that takes alpha or an anchored
        // position, and the last track has no keys, so these write nothing.
        a->controller = OneState(Clip(1.0f, {
                                                Track("Nope/Icon", AnimProperty::PositionX, {{0.0f, 5.0f}}),
                                                Track("Panel/Nope", AnimProperty::Active, {{0.0f, 0.0f}}),
                                                Track("Panel", AnimProperty::Alpha, {{0.0f, 0.5f}}),
                                                Track("Panel", AnimProperty::AnchoredX, {{0.0f, 5.0f}}),
                                                Track("Panel/Icon", AnimProperty::Active, {{0.0f, 0.0f}, {0.5f, 1.0f}}),
                                                Track("Panel/Icon", AnimProperty::Alpha, {{0.0f, 0.0f}, {1.0f, 1.0f}}),
                                                Track("/Panel//Icon/", AnimProperty::ScaleX, {{0.0f, 2.0f}}),
                                                Track("", AnimProperty::PositionY, {}),
                                            }));
    }
    EXPECT_FALSE(icon->activeSelf());
    EXPECT_EQ(icon->GetComponent<ui::Image>()->color.a, 0.0f) << "inactive children are still animated";
    // Thirty frames are 0.5 s: the icon's Active key is due exactly now and its alpha is half of
    // the way from 0 to 1.
    w.Step(30);
    EXPECT_TRUE(icon->activeSelf()) << "switched on at 0.5 s";
    EXPECT_NEAR(icon->GetComponent<ui::Image>()->color.a, 0.5f, kNear);
    EXPECT_EQ(icon->transform().localScale.x, 2.0f) << "stray slashes in a path are ignored";
    EXPECT_EQ(icon->transform().localPosition.x, 0.0f) << "a path through a missing object reaches nothing";
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(a->CurrentStateName(), "Only");
}

TEST(AnimatorTargets, DestroyingTheObjectOrATargetMidAnimationIsHarmless) {
    World w;
    GameObject* root = w.engine.CreateObject("root");
    GameObject* child = w.engine.CreateObject("Child", &root->transform());
    child->AddComponent<SpriteRenderer>();
    auto* a = root->AddComponent<Animator>();
    a->controller = OneState(Clip(0.5f, {Track("Child", AnimProperty::Alpha, {{0.0f, 0.0f}, {0.5f, 1.0f}}),
                                         Track("", AnimProperty::PositionX, {{0.0f, 0.0f}, {0.5f, 30.0f}})},
                                  true, {{0.1f, "tick"}}));
    Ref<GameObject> rootRef = root;
    int ticks = 0;
    a->onEvent = [&](const std::string&) { ++ticks; };
    w.Step(10);
    // Destruction waits for the end of a frame, so the Child track loses its target in the middle
    // of playback. The track on the root must go on: 20 frames at 60 units per second give x = 20.
    w.engine.Destroy(child);
    w.Step(10);
    ASSERT_TRUE(rootRef);
    EXPECT_NEAR(root->transform().localPosition.x, 20.0f, kNear) << "the rest keeps playing";
    EXPECT_EQ(root->childCount(), 0);

    // An event handler that destroys the animator's own object.
    a->onEvent = [&](const std::string&) {
        ++ticks;
        // Called from inside the animator's own event delivery. It works because Destroy only
        // marks the object and the memory goes once the frame is over. After that, root and a
        // point at nothing and must not be used; rootRef can still be asked.
        w.engine.Destroy(root);
    };
    // The tick falls at 0.1 s of a 0.5 s loop, so after frame 20 the next one is due in frame 36,
    // within these 20 frames.
    w.Step(20);
    EXPECT_FALSE(rootRef);
    w.Step(5);
}

TEST(AnimatorTargets, AnEntryStateThatDoesNotExistLeavesTheAnimatorIdle) {
    QuietLog quiet;
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->states = {{"Idle", Ramp()}};
    // Misspelt on purpose. A name that is set but unknown must not fall back to the first state:
    // the animator stays idle until Play names a real one, and then runs normally.
    ctrl->entryState = "Idel";
    Rig r(ctrl);
    r.w.Step(5);
    EXPECT_EQ(r.animator->CurrentStateName(), "");
    EXPECT_EQ(r.x(), 0.0f);
    r.animator->Play("Idle");
    r.w.Step(5);
    EXPECT_NEAR(r.x(), 5.0f, kNear);
}

}  // namespace
