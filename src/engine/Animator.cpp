/*
 * Plays keyframed clips on an object and its children, and steps a private playback position
 * through the states of a shared controller. Update drives the work: ApplyCurrent writes the
 * tracks, FireEvents hands out the events passed, and the transition taken goes to Enter. Both the
 * writes and the callbacks can run outside code that calls Play or restarts the animator, so each
 * stage compares epoch_ before and after and gives up once it has changed. current_ is an index
 * into playing_, not into the public controller, so the two are set together in Play and
 * StartAtEntry.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"

namespace engine {
namespace {

// Frame times add up in binary: thirty frames of 1/60 s can fall a hair short of 0.5 s, and a
// key, an event or a clip end authored at 0.5 s must still be reached on the thirtieth frame.
constexpr double kTimeEpsilon = 1e-6;
// A very short looping clip under a long frame must not flood its listeners.
constexpr size_t kMaxEventsPerUpdate = 256;

bool IsAnyState(const std::string& from) { return from.empty() || from == "Any"; }

// Inactive children count: an animation may be the thing that switches them on. An object on
// its way out is left alone.
GameObject* ResolvePath(GameObject* root, const std::string& path) {
    // Walks one segment per pass. "A/B" looks up A, then B. An empty segment is skipped, so ""
    // returns the root itself and "A//B" equals "A/B". A missing child ends the walk with null.
    GameObject* o = root;
    size_t begin = 0;
    while (o != nullptr && begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        if (end > begin) {
            Transform* t = o->transform().Find(path.substr(begin, end - begin));
            o = t != nullptr ? t->gameObject() : nullptr;
        }
        begin = end + 1;
    }
    return o != nullptr && !o->IsDestroying() ? o : nullptr;
}

// Points into the component itself, so Write can change one channel and leave the others as they
// are. With null the colour write does nothing.
Color* ColorOf(GameObject* o) {
    if (auto* r = o->GetComponent<SpriteRenderer>()) return &r->color;
    if (auto* i = o->GetComponent<ui::Image>()) return &i->color;
    if (auto* t = o->GetComponent<ui::Text>()) return &t->color;
    return nullptr;
}

void Write(GameObject* o, AnimProperty property, float v) {
    Transform& t = o->transform();
    switch (property) {
        case AnimProperty::PositionX: t.localPosition.x = v; break;
        case AnimProperty::PositionY: t.localPosition.y = v; break;
        case AnimProperty::LocalScale:
            t.localScale.x = v;
            t.localScale.y = v;
            break;
        case AnimProperty::ScaleX: t.localScale.x = v; break;
        case AnimProperty::ScaleY: t.localScale.y = v; break;
        case AnimProperty::RotationZ: t.localRotation.z = v; break;
        case AnimProperty::ColorR:
            if (Color* c = ColorOf(o)) c->r = v;
            break;
        case AnimProperty::ColorG:
            if (Color* c = ColorOf(o)) c->g = v;
            break;
        case AnimProperty::ColorB:
            if (Color* c = ColorOf(o)) c->b = v;
            break;
        case AnimProperty::Alpha:
            if (auto* g = o->GetComponent<ui::CanvasGroup>()) {
                g->alpha = v;
            } else if (Color* c = ColorOf(o)) {
                c->a = v;
            }
            break;
        case AnimProperty::AnchoredX:
            if (auto* r = o->GetComponent<RectTransform>()) r->anchoredPosition.x = v;
            break;
        case AnimProperty::AnchoredY:
            if (auto* r = o->GetComponent<RectTransform>()) r->anchoredPosition.y = v;
            break;
        case AnimProperty::Active: o->SetActive(v >= 0.5f); break;
    }
}

// Where in the clip `t` seconds of playback land: folded into the loop, or held at the ends.
float ClipTime(const AnimationClip& clip, double t) {
    double length = clip.length;
    if (!(length > 0.0)) return 0.0f;
    // The epsilon makes a time a hair short of a loop's end count as the next loop's start. With
    // length 0.5, t = 1.2 folds to 0.2, while t = 0.4999999 counts as one full loop and becomes
    // -0.0000001, which the clamp below lifts to 0.
    if (clip.loop) t -= length * std::floor((t + kTimeEpsilon) / length);
    return static_cast<float>(std::clamp(t, 0.0, length));
}

bool Loops(const AnimationClip& clip) { return clip.loop && clip.length > 0.0f; }

}  // namespace

float AnimTrack::Sample(float time) const {
    if (keys.empty()) return 0.0f;
    if (property == AnimProperty::Active) {
        // Blending on/off would switch a panel off halfway through its closing animation.
        float value = keys.front().value;
        for (const Keyframe& k : keys) {
            if (static_cast<double>(k.time) > static_cast<double>(time) + kTimeEpsilon) break;
            value = k.value;
        }
        return value;
    }
    // Finds the first key strictly later than time, which relies on the keys being in time order.
    // Where two keys share a time, the later one in the list counts from that moment, giving a
    // clean jump. With keys 0 at 0 s and 10 at 1 s, time 0.25 gives u = 0.25 and the value 2.5.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Keyframe& k) { return t < k.time; });
    if (after == keys.begin()) return keys.front().value;
    if (after == keys.end()) return keys.back().value;
    const Keyframe& a = *(after - 1);
    const Keyframe& b = *after;
    float u = (time - a.time) / (b.time - a.time);  // b.time > a.time, by upper_bound
    return a.value + (b.value - a.value) * u;
}

// With duplicate names the first state wins, and the others can't be reached by name.
int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// ---- parameters and queries ----------------------------------------------------------------

void Animator::SetTrigger(const std::string& name) { triggers_.insert(name); }
void Animator::ResetTrigger(const std::string& name) { triggers_.erase(name); }
bool Animator::IsTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }
void Animator::SetBool(const std::string& name, bool value) { bools_[name] = value; }

// A parameter that was never set reads false, so a BoolFalse condition on it holds. Using find
// keeps the query from adding an entry.
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// kNoState is the largest size_t, so the range check covers it too. The pointer leads into
// playing_, so don't use it after a step that may replace the controller.
const AnimState* Animator::State() const {
    if (!playing_ || current_ >= playing_->states.size()) return nullptr;
    return &playing_->states[current_];
}

std::string Animator::CurrentStateName() const {
    const AnimState* s = State();
    return s != nullptr ? s->name : std::string();
}

bool Animator::IsInState(const std::string& name) const {
    const AnimState* s = State();
    return s != nullptr && s->name == name;
}

float Animator::NormalizedTime() const {
    const AnimState* s = State();
    if (s == nullptr) return 0.0f;
    if (!s->clip || !(s->clip->length > 0.0f)) return 1.0f;
    return static_cast<float>(time_ / static_cast<double>(s->clip->length));
}

// time_ isn't folded, so a looping clip counts as ended from the close of its first loop until the
// state is left. An exit time on such a clip therefore waits for one full pass, not for the end of
// each loop.
bool Animator::ClipEnded() const {
    const AnimState* s = State();
    if (s == nullptr || !s->clip || !(s->clip->length > 0.0f)) return true;
    return time_ + kTimeEpsilon >= static_cast<double>(s->clip->length);
}

// ---- playback ------------------------------------------------------------------------------

void Animator::Play(const std::string& stateName) {
    // Looks in the public controller, so a state of a controller assigned just before can be
    // played at once.
    int index = controller ? controller->FindState(stateName) : -1;
    if (index < 0) {
        LogWarning("Animator on " + gameObject()->name + ": no state \"" + stateName + "\" to play");
        return;
    }
    // Both fields must be set before the next Update, which would otherwise go back to the entry
    // state, and playing_ before Enter, whose ApplyCurrent reads the state through it.
    playing_ = controller;
    started_ = true;
    Enter(static_cast<size_t>(index));
}

void Animator::OnEnable() {
    triggers_.clear();
    StartAtEntry();
}

void Animator::OnDisable() { triggers_.clear(); }

void Animator::StartAtEntry() {
    // Set before anything can fail, so a missing entry state is reported once here and not again
    // on every Update.
    started_ = true;
    playing_ = controller;
    current_ = kNoState;
    // Bumped here as well as in Enter, because the early returns below leave the old state without
    // entering a new one, and a caller further up must still notice.
    ++epoch_;
    if (!playing_ || playing_->states.empty()) return;
    int index = playing_->entryState.empty() ? 0 : playing_->FindState(playing_->entryState);
    if (index < 0) {
        LogWarning("Animator on " + gameObject()->name + ": no entry state \"" + playing_->entryState + "\"");
        return;
    }
    Enter(static_cast<size_t>(index));
}

void Animator::Enter(size_t stateIndex) {
    current_ = stateIndex;
    time_ = 0.0;
    // Enter fires no events itself. The next Update takes those at time 0.
    eventsFromStart_ = true;
    ++epoch_;
    ApplyCurrent();
}

void Animator::ApplyCurrent() {
    const AnimState* s = State();
    if (s == nullptr || !s->clip) return;
    std::shared_ptr<const AnimationClip> clip = s->clip;  // outlives whatever the writes set off
    std::uint64_t epoch = epoch_;
    float at = ClipTime(*clip, time_);
    for (const AnimTrack& track : clip->tracks) {
        // Sample would return 0 for an empty track and overwrite the target's real value.
        if (track.keys.empty()) continue;
        GameObject* target = ResolvePath(gameObject(), track.path);
        if (target == nullptr) continue;
        Write(target, track.property, track.Sample(at));
        // Switching an object on runs its components, which may have moved us to another state.
        if (epoch_ != epoch) return;
    }
}

void Animator::Update() {
    if (!started_ || playing_ != controller) StartAtEntry();
    const AnimState* state = State();
    if (state == nullptr) return;
    // These copies keep the controller and the clip alive while callbacks replace playing_. The
    // transition loop and the event names refer into them.
    std::shared_ptr<const AnimatorController> ctrl = playing_;
    std::shared_ptr<const AnimationClip> clip = state->clip;
    std::uint64_t epoch = epoch_;

    const TimeState& clock = engine().time();
    double dt = useUnscaledTime ? clock.unscaledDeltaTime : clock.deltaTime;
    double from = time_;
    time_ += dt * static_cast<double>(std::max(0.0f, state->speed));
    // Cleared before the tracks are written, since a write that enters another state sets it again
    // for that state, and clearing it later would lose that state's events at time 0.
    bool fromStart = std::exchange(eventsFromStart_, false);

    ApplyCurrent();
    if (epoch_ != epoch) return;
    // Events still fire when the tracks just switched this object off: a closing animation's
    // last event is how its owner learns it has finished.
    if (clip && !FireEvents(*clip, from, time_, fromStart)) return;
    // Switching off doesn't change epoch_, so it needs its own test. No transition is taken while
    // the animator is off.
    if (!isActiveAndEnabled() || epoch_ != epoch) return;

    const AnimState* now = State();
    if (now == nullptr) return;
    const std::string& currentName = now->name;
    for (const AnimTransition& t : ctrl->transitions) {
        bool fromAny = IsAnyState(t.from);
        if (!fromAny && t.from != currentName) continue;
        int target = ctrl->FindState(t.to);
        // A transition to an unknown state is passed over, and those after it in the list still
        // get their turn.
        if (target < 0) continue;
        // A trigger is used up when taken, so it may restart the state already playing, once per
        // request. A bool that stays true can't.
        bool triggered = std::any_of(t.conditions.begin(), t.conditions.end(),
                                     [](const AnimCondition& c) { return c.kind == AnimCondition::Kind::Trigger; });
        // Otherwise an "any state" transition would restart its target every frame.
        if (fromAny && static_cast<size_t>(target) == current_ && !triggered) continue;
        if (!ConditionsHold(t)) continue;
        if (t.hasExitTime && !ClipEnded()) continue;
        // Only the transition taken uses up its triggers; one still waiting for its exit time
        // leaves them set. They are erased before Enter because its writes can run code that sets
        // the same trigger again, and that new request must survive.
        for (const AnimCondition& c : t.conditions) {
            if (c.kind == AnimCondition::Kind::Trigger) triggers_.erase(c.parameter);
        }
        Enter(static_cast<size_t>(target));
        // At most one transition is taken per Update, so a chain of states that end at once
        // advances one state a frame.
        return;
    }
}

// Only tests, and consumes nothing. An empty list holds, so a transition without conditions or
// exit time is taken at the first chance.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        switch (c.kind) {
            case AnimCondition::Kind::Trigger:
                if (!IsTriggerSet(c.parameter)) return false;
                break;
            case AnimCondition::Kind::BoolTrue:
                if (!GetBool(c.parameter)) return false;
                break;
            case AnimCondition::Kind::BoolFalse:
                if (GetBool(c.parameter)) return false;
                break;
        }
    }
    return true;
}

// Fires, in time order, every event instance in (from, to]; the state's first advance also
// takes the events at time 0, which no later window would.
bool Animator::FireEvents(const AnimationClip& clip, double from, double to, bool includeStart) {
    if (clip.events.empty()) return true;
    struct Due {
        double at;
        size_t index;
    };
    std::vector<Due> due;
    double length = std::max(0.0, static_cast<double>(clip.length));
    // Both ends are shifted by the same epsilon, so one window starts exactly where the previous
    // one stopped and no event falls in both or between them.
    double lo = includeStart ? -1.0 : from + kTimeEpsilon;
    double hi = to + kTimeEpsilon;
    for (size_t i = 0; i < clip.events.size() && due.size() < kMaxEventsPerUpdate; ++i) {
        // An event authored past the end is moved to the end, where a clip that doesn't loop can
        // still reach it.
        double at = std::clamp(static_cast<double>(clip.events[i].time), 0.0, length);
        if (!Loops(clip)) {
            if (at > lo && at <= hi) due.push_back({at, i});
            continue;
        }
        // Pass k puts the event at at + k * length; first and last are the lowest and highest k
        // inside the window. With length 1, an event at 0.25 and a window from 0.9 to 2.3, they
        // are 1 and 2, so it fires for 1.25 and 2.25. The max drops the negative passes that lo =
        // -1 can give.
        double first = std::max(0.0, std::floor((lo - at) / length) + 1.0);
        double last = std::floor((hi - at) / length);
        for (double k = first; k <= last && due.size() < kMaxEventsPerUpdate; k += 1.0) {
            due.push_back({at + k * length, i});
        }
    }
    // Stable, so events due at the same moment keep their order in the clip.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    for (const Due& d : due) {
        if (!Deliver(clip.events[d.index].name)) return false;
    }
    return true;
}

bool Animator::Deliver(const std::string& eventName) {
    std::uint64_t epoch = epoch_;
    if (onEvent) {
        auto callback = onEvent;  // the callback may replace onEvent while it runs
        callback(eventName);
        if (epoch_ != epoch) return false;
    }
    // Collected before any is called, because a listener may add or remove components and upset a
    // loop over the live list. Null and enabled are checked only when each one's turn comes, so
    // earlier listeners can affect later ones.
    std::vector<Ref<Component>> listeners;
    for (const auto& c : gameObject()->components()) {
        if (dynamic_cast<AnimationEventListener*>(c.get()) != nullptr) listeners.emplace_back(c.get());
    }
    for (const Ref<Component>& ref : listeners) {
        Component* c = ref.get();
        if (c == nullptr || !c->enabled()) continue;
        dynamic_cast<AnimationEventListener*>(c)->OnAnimationEvent(eventName);
        if (epoch_ != epoch) return false;
    }
    return true;
}

}  // namespace engine
