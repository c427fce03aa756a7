// Small animator state machines for screens and effects: named states that each play a clip (a
// few keyframed tracks written in code), trigger and bool parameters, and transitions between
// states. The controller is authored once and shared; every Animator keeps its own playback.
//
// One Update: the current state's time advances by the frame time times the state's speed, every
// track is written at that time, the events passed are fired, then the first transition that
// holds (in list order) is taken and its target state is written at its time 0 in the same frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

enum class AnimProperty {
    PositionX,   // local position
    PositionY,
    LocalScale,  // x and y together; z is left alone
    ScaleX,
    ScaleY,
    RotationZ,   // degrees, counter-clockwise
    ColorR,      // the SpriteRenderer, ui::Image or ui::Text colour, the first the target has
    ColorG,
    ColorB,
    Alpha,       // ui::CanvasGroup alpha if the target has one, else the colour alpha as above
    AnchoredX,   // RectTransform anchored position
    AnchoredY,
    Active,      // held from key to key (no blending): >= 0.5 switches the target on
};

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
};

struct AnimTrack {
    std::string path;  // "" is the animator's own object; "A/B" is its child A's child B
    AnimProperty property = AnimProperty::PositionX;
    std::vector<Keyframe> keys;  // in time order

    // Linear between keys (Active: the last key reached), held before the first and after the
    // last. Only meaningful with at least one key.
    float Sample(float time) const;
};

// Fired once each time playback passes `time` (every loop for a looping clip).
struct AnimEvent {
    float time = 0.0f;
    std::string name;
};

struct AnimationClip {
    std::string name;
    float length = 0.0f;  // a clip of length 0 has ended as soon as it starts
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
};

struct AnimCondition {
    enum class Kind { Trigger, BoolTrue, BoolFalse };
    Kind kind = Kind::Trigger;
    std::string parameter;
};

struct AnimTransition {
    std::string from;  // "" or "Any": from whichever state is playing
    std::string to;
    std::vector<AnimCondition> conditions;  // all must hold
    bool hasExitTime = false;               // also wait until the playing clip has reached its end
};

struct AnimState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // null: a state that animates nothing
    float speed = 1.0f;                         // below 0 counts as 0: clips do not play backwards
};

struct AnimatorController {
    std::vector<AnimState> states;
    std::string entryState;  // "" is the first state
    std::vector<AnimTransition> transitions;

    // Index into `states`, or -1.
    int FindState(const std::string& name) const;
};

// A component on the animator's object that also derives from this hears its animation events.
class AnimationEventListener {
public:
    virtual ~AnimationEventListener() = default;
    virtual void OnAnimationEvent(const std::string& eventName) = 0;
};

class Animator : public Component {
public:
    // Replacing the controller starts the new one at its entry state on the next Update.
    std::shared_ptr<const AnimatorController> controller;
    bool useUnscaledTime = false;  // popups that must play while the game is slowed or paused
    std::function<void(const std::string& eventName)> onEvent;

    // A trigger stays set until a transition uses it or it is reset; setting it twice is still
    // one request. Pending triggers are dropped when the animator is switched off and again
    // when it is switched on, so a request nobody took (a close fired at a hidden popup)
    // cannot fire the next time the object is shown.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    void SetBool(const std::string& name, bool value);  // kept while switched off
    bool GetBool(const std::string& name) const;

    std::string CurrentStateName() const;  // "" until a state plays
    bool IsInState(const std::string& name) const;
    // Time in the current state over its clip's length: loops count, so 2.5 is halfway through
    // the third loop. A state without a clip, or with a clip of length 0, reads 1 (it has ended).
    float NormalizedTime() const;

    // Jumps to `stateName` at its time 0 now, writing its values at once. Unknown names are
    // reported and ignored.
    void Play(const std::string& stateName);

    // Switched on, the animator plays from its entry state again, with no trigger pending.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    const AnimState* State() const;
    void StartAtEntry();
    void Enter(size_t stateIndex);
    void ApplyCurrent();
    // Both return false once a callback has moved the animator to another state.
    bool FireEvents(const AnimationClip& clip, double from, double to, bool includeStart);
    bool Deliver(const std::string& eventName);
    bool ConditionsHold(const AnimTransition& t) const;
    bool ClipEnded() const;

    static constexpr size_t kNoState = static_cast<size_t>(-1);
    std::shared_ptr<const AnimatorController> playing_;  // the controller current_ indexes
    size_t current_ = kNoState;
    bool started_ = false;
    double time_ = 0.0;           // seconds in the current state, loops not folded
    bool eventsFromStart_ = true;  // events at time 0 are still due in this state
    std::uint64_t epoch_ = 0;     // bumped on every state entry, to notice callbacks moving us
    std::set<std::string> triggers_;
    std::map<std::string, bool> bools_;
};

}  // namespace engine
