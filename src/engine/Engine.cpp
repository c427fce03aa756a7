/*
 * Runs a game of objects and components one fixed-length frame at a time and turns its state into
 * draw commands. Step is the spine: it takes in input and app notices, advances the clocks, runs
 * Start and Update, resumes sequences and delayed calls, draws, then frees destroyed objects and
 * reloads the scene if asked. roots_ owns the object tree, while the component, sequence and call
 * lists pair plain pointers with Refs that go empty once the target is freed. Game callbacks may
 * add to these lists, so the frame loops go by index and leave erasing to a sweep afterwards.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/PngWriter.h"
#include "engine/Prefs.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiLayout.h"
#include "engine/UiText.h"

namespace engine {
namespace {

// The engine Current() hands out. Each engine remembers the one before it and puts it back when
// destroyed, so nested engines must go in the reverse order of their creation.
Engine* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-6;  // frame times add up in binary; 0.1 s is six frames
constexpr size_t kSoundLogLimit = 4096;

}  // namespace

// Taking the screen size here keeps the first Step from reporting a resize when the size has not
// changed since construction.
Engine::Engine(Backend& backend, Platform& platform, PrefsStore& prefs, std::uint64_t seed)
    : backend_(backend), platform_(platform), prefs_(prefs), previous_(g_current), random_(seed) {
    g_current = this;
    fittedWidth_ = backend_.ScreenWidth();
    fittedHeight_ = backend_.ScreenHeight();
}

// Sequence frames go first, while the objects their locals may refer to still exist. The roots are
// then taken from the back, reading the list afresh each time because OnDestroy may change it.
// g_current is restored last, so OnDisable and OnDestroy can still reach this engine through
// Current().
Engine::~Engine() {
    for (auto& s : sequences_) {
        if (!s->state->running) s->state->top = Sequence{};
    }
    sequences_.clear();
    delayedCalls_.clear();
    while (!roots_.empty()) {
        GameObject* root = roots_.back().get();
        DestroyTree(root);
        FreeObject(root);
    }
    g_current = previous_;
}

// The caller must know that an engine exists; code that may run without one asks HasCurrent first.
Engine& Engine::Current() {
    assert(g_current != nullptr && "no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

// The inner block ends the batch before the load is counted, so Awake and OnEnable run once the
// builder has finished the whole scene and can find objects built later than their own. Clearing
// sceneStarted_ makes the next Step hold its app notices back until the new components have had
// their Start.
void Engine::LoadScene() {
    {
        AwakeBatch batch(*this);
        if (sceneBuilder_) sceneBuilder_(*this);
    }
    ++sceneLoads_;
    sceneStarted_ = false;
}

// Quitting may first run more frames, undrawn and without polling input, as long as an enabled
// component asks for them, up to kMaxFramesBeforeQuit. Those frames are ordinary Steps nested
// inside this call, so a second Quit made from one of them returns at once.
void Engine::Quit() {
    if (quitRequested_ || settlingBeforeQuit_) return;
    settlingBeforeQuit_ = true;
    for (int i = 0; i < kMaxFramesBeforeQuit && !quitRequested_; ++i) {
        bool wanted = false;
        ForEachComponent([&wanted](Component* c) {
            wanted = wanted || (c->awoken_ && c->enabled_ && c->WantsFramesBeforeQuit());
        });
        if (!wanted) break;
        Step(false);
    }
    settlingBeforeQuit_ = false;
    // Set before the callbacks, so a Quit or Step called from OnApplicationQuit does nothing. The
    // flush comes after them, to take in whatever they stored.
    quitRequested_ = true;
    ForEachComponent([](Component* c) {
        if (c->awoken_) c->OnApplicationQuit();
    });
    prefs_.Flush();
}

// ---- objects --------------------------------------------------------------------------------

GameObject* Engine::CreateObject(const std::string& name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, name);
    GameObject* raw = object.get();
    // A new object starts out as a root and is then moved under its parent. The raw pointer is
    // taken beforehand because the unique_ptr is empty after the move.
    roots_.push_back(std::move(object));
    if (parent != nullptr) raw->Reparent(parent->gameObject());
    return raw;
}

// The batch holds back Awake until this function returns, or until an outer batch closes.
// Components added by build therefore wake with the placement, the other components and the final
// name in place.
GameObject* Engine::Instantiate(const Template& prefab, Transform* parent) {
    AwakeBatch batch(*this);
    GameObject* object = CreateObject(prefab.name + "(Clone)", parent);
    object->transform().localPosition = prefab.position;
    object->transform().localRotation = prefab.rotation;
    object->transform().localScale = prefab.scale;
    if (prefab.build) prefab.build(*object);
    // Set again because build gets the whole object and may have renamed it.
    object->name = prefab.name + "(Clone)";
    return object;
}

// Marks the object and queues it; the memory is freed by DestroyPending near the end of Step, so
// pointers to it hold for the rest of the frame's work. A null or already marked object is
// ignored, which keeps it from being queued twice.
void Engine::Destroy(GameObject* object) {
    if (object == nullptr || object->destroying_) return;
    object->destroying_ = true;
    pendingDestroy_.emplace_back(object);
}

// ReloadScene looks at this flag on roots alone, so a child is detached from its parent first;
// otherwise it would go down with the parent's tree.
void Engine::DontDestroyOnLoad(GameObject* object) {
    if (object == nullptr) return;
    if (object->parent_ != nullptr) object->transform().SetParent(nullptr);
    object->dontDestroyOnLoad_ = true;
}

namespace {

// Depth first in hierarchy order, through active objects only.
GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& roots,
                   const std::function<bool(const GameObject&)>& match) {
    // Pushed in reverse so that the first root is popped first. With roots A and B the stack holds
    // B, A: A comes off, its children go on top, and all of A's tree is searched before B. An
    // inactive object is dropped together with everything below it.
    std::vector<GameObject*> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeSelf()) continue;
        if (match(*o)) return o;
        for (int i = o->childCount() - 1; i >= 0; --i) stack.push_back(o->child(i));
    }
    return nullptr;
}

// Parents come before their children. Inactive objects are included, unlike in FindIn, because
// destruction has to reach them too.
void CollectAll(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (int i = 0; i < o->childCount(); ++i) CollectAll(o->child(i), out);
}

}  // namespace

GameObject* Engine::Find(const std::string& name) const {
    return FindIn(roots_, [&](const GameObject& o) { return o.name == name; });
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
    return FindIn(roots_, [&](const GameObject& o) { return o.tag == tag; });
}

// The result is a snapshot in hierarchy order, so the caller may create or destroy objects while
// going through it. Each call walks the whole tree.
std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> all;
    for (const auto& r : roots_) CollectAll(r.get(), all);
    std::vector<GameObject*> out;
    for (GameObject* o : all) {
        if (o->tag == tag && o->activeInHierarchy()) out.push_back(o);
    }
    return out;
}

// The last camera found is kept and reused while it is alive, enabled and active, which spares the
// tree walk on most calls. A second tagged camera does not take over until the kept one drops out.
// Null when none qualifies.
Camera* Engine::mainCamera() const {
    if (Camera* c = mainCamera_.get(); c != nullptr && c->isActiveAndEnabled()) return c;
    for (GameObject* o : FindGameObjectsWithTag("MainCamera")) {
        if (auto* c = o->GetComponent<Camera>(); c != nullptr && c->enabled()) {
            mainCamera_ = c;
            return c;
        }
    }
    return nullptr;
}

// ---- lifecycle ------------------------------------------------------------------------------

void Engine::RegisterComponent(Component* component, bool updates, bool starts) {
    // components_ holds every component, for the notices; frameComponents_ holds those that have a
    // Start or Update, so the per-frame loops stay short. Both keep the order of registration,
    // which is the order of the calls.
    components_.push_back({component, Ref<Component>(component), false, updates});
    if (updates || starts) frameComponents_.push_back({component, Ref<Component>(component), true, updates});
    // Inside a batch the component waits for CloseAwakeBatch. Outside one it wakes right here if
    // its object is active; otherwise Awake waits until OnActivated is called for it.
    if (awakeBatchDepth_ > 0) {
        pendingAwake_.push_back(component);
    } else if (component->gameObject()->activeInHierarchy()) {
        OnActivated(component);
    }
}

// Nested batches count up, and the outermost close does the waking. The depth drops before the
// loop because OnActivated turns away sleeping components while a batch is open. The list is
// swapped out first, since an Awake may instantiate something and open a batch of its own.
void Engine::CloseAwakeBatch() {
    if (--awakeBatchDepth_ > 0) return;
    std::vector<Component*> batch;
    batch.swap(pendingAwake_);
    for (Component* c : batch) {
        if (c->gameObject()->activeInHierarchy()) OnActivated(c);
    }
}

void Engine::OnActivated(Component* c) {
    if (awakeBatchDepth_ > 0 && !c->awoken_) return;  // the batch wakes it when it closes
    if (!c->awoken_) {
        // Set before the call, so an Awake that activates its own object again does not wake the
        // component twice.
        c->awoken_ = true;
        c->Awake();
    }
    // Checked after Awake, which may have disabled the component or deactivated its object.
    // onEnableDelivered_ pairs the calls: OnDisable goes out just to a component that has had its
    // OnEnable.
    if (c->enabled_ && !c->onEnableDelivered_ && c->gameObject()->activeInHierarchy()) {
        c->onEnableDelivered_ = true;
        c->OnEnable();
    }
}

// Sequences end with deactivation, but delayed calls stay queued and still fire while the owner is
// inactive; DestroyTree is what cancels them.
void Engine::OnDeactivated(Component* c) {
    if (c->onEnableDelivered_) {
        c->onEnableDelivered_ = false;
        c->OnDisable();
    }
    StopSequencesOf(c);
}

// The count is taken up front, so components added by fn are not visited in this pass. The size is
// compared again at each step because fn may lead to Quit, whose frames can sweep the list
// shorter.
void Engine::ForEachComponent(const std::function<void(Component*)>& fn) {
    size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i].component;
        if (c->gameObject()->IsDestroying()) continue;
        fn(c);
    }
}

// backgroundSince_ is negative while the app is in front, so a repeated Background or Foreground
// notice is skipped and each pause gets one matching resume.
void Engine::DeliverNotices(const std::vector<InputEvent::Kind>& notices) {
    for (InputEvent::Kind kind : notices) {
        if (kind == InputEvent::Kind::Background) {
            if (backgroundSince_ >= 0.0) continue;
            backgroundSince_ = backend_.GetClock().MonotonicSeconds();
            ForEachComponent([](Component* c) {
                if (c->awoken_ && c->gameObject()->activeInHierarchy()) c->OnApplicationPause(true);
            });
            // The system may end an app in the background without further word, so preferences are
            // written out now.
            prefs_.Flush();
        } else if (kind == InputEvent::Kind::Foreground) {
            if (backgroundSince_ < 0.0) continue;
            double away = backend_.GetClock().MonotonicSeconds() - backgroundSince_;
            backgroundSince_ = -1.0;
            // No frames ran while the app was away, so the real-time clock is caught up by hand.
            // Leaving at 100 s and returning at 130 s on the monotonic clock adds 30 s, and a
            // real-time wait of 10 s is then over. Game time is not moved. Done before the
            // callbacks, so they read the new time.
            time_.realtimeSinceStartup += std::max(0.0, away);
            ForEachComponent([](Component* c) {
                if (c->awoken_ && c->gameObject()->activeInHierarchy()) c->OnApplicationPause(false);
            });
        } else if (kind == InputEvent::Kind::Quit) {
            Quit();
        }
    }
}

// A component added by a Start lies beyond n and gets its own Start next frame. One that is
// disabled, inactive or not yet awake keeps startPending and is tried again every frame until it
// qualifies.
void Engine::RunStarts() {
    size_t n = frameComponents_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!frameComponents_[i].startPending) continue;
        Component* c = frameComponents_[i].component;
        if (c->started_ || !c->awoken_ || !c->enabled_ || c->gameObject()->IsDestroying()) continue;
        if (!c->gameObject()->activeInHierarchy()) continue;
        c->started_ = true;
        frameComponents_[i].startPending = false;  // before Start, which may add components and move the array
        c->Start();
    }
}

// started_ is required, so a component created during an Update gets Start in the next frame
// before its own first Update. Objects marked by Destroy earlier in this loop are passed over,
// though their memory is still there.
void Engine::RunUpdates() {
    size_t n = frameComponents_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!frameComponents_[i].updates) continue;
        Component* c = frameComponents_[i].component;
        if (!c->started_ || !c->enabled_ || c->gameObject()->IsDestroying()) continue;
        if (!c->gameObject()->activeInHierarchy()) continue;
        c->Update();
    }
}

// One frame, in a fixed order. With draw false everything but Draw and Present still runs, so the
// game advances the same way whether or not the frame is shown. Does nothing once quitting is
// settled.
void Engine::Step(bool draw) {
    if (quitRequested_) return;
    // 1. Input and app notices.
    events_.clear();
    // While Quit settles, no events are read, so the player cannot start anything new in those
    // frames.
    if (!settlingBeforeQuit_) backend_.Poll(events_);
    std::vector<InputEvent::Kind> notices = input_.BeginFrame(events_, ScreenHeight());
    if (inputHeld_) {
        input_.Drop();
        // A press under way when input becomes held is let go without a click.
        if (ui::Button* b = pressedButton_.get()) b->pressed_ = false;
        pressedButton_.reset();
    }
    // Before the scene's first RunStarts the notices are kept back and delivered just after it, so
    // components are not told of a pause before they have started.
    if (sceneStarted_) {
        DeliverNotices(notices);
        if (quitRequested_) return;
    }
    // Before anything of this frame is laid out on the new screen. What was built since the
    // last change was built for this one already, and is told too: fitting again is harmless.
    if (ScreenWidth() != fittedWidth_ || ScreenHeight() != fittedHeight_) {
        fittedWidth_ = ScreenWidth();
        fittedHeight_ = ScreenHeight();
        ForEachComponent([](Component* c) {
            if (c->awoken_ && c->gameObject()->activeInHierarchy()) c->OnScreenResized();
        });
    }

    // 2. Time.
    ++time_.frameCount;
    time_.unscaledDeltaTime = TimeState::kFrameSeconds;
    // A frame has the same length however long it really took. timeScale bends game time alone: at
    // 0, Update still runs with a deltaTime of 0, game-time waits and delayed calls stand still,
    // and real-time waits go on. At 0.5, a two-second delayed call takes four seconds of frames.
    time_.deltaTime = TimeState::kFrameSeconds * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.realtimeSinceStartup += TimeState::kFrameSeconds;

    // 3. Start.
    RunStarts();
    if (!sceneStarted_) {
        sceneStarted_ = true;
        DeliverNotices(notices);
        if (quitRequested_) return;
    }

    // 4. Clicks on the user interface, then Update. What a press hits is laid out afresh, as
    // the last frame left the screen, so it never depends on which frames were drawn: a
    // replay that draws other frames than the run it shows plays the same game.
    if (input_.pointerDown || input_.pointerUp) LayOutUi(false);
    // The press is handled before the release, so a tap that begins and ends within one frame
    // still clicks.
    if (input_.pointerDown) {
        pressedButton_ = HitButton(input_.pointerPosition);
        if (ui::Button* b = pressedButton_.get()) {
            b->pressed_ = true;
            b->pressBegan_ = time_.realtimeSinceStartup;
        }
    }
    if (input_.pointerUp) {
        // A click needs the release to land on the button that took the press; pressing one and
        // letting go over another clicks neither. pressedButton_ is a Ref, so a button freed in
        // between reads as null. The pressed state is cleared before Click, so the handler does
        // not see it.
        ui::Button* b = pressedButton_.get();
        pressedButton_.reset();
        if (b != nullptr) {
            b->pressed_ = false;
            if (HitButton(input_.pointerPosition) == b) b->Click();
        }
    }
    RunUpdates();

    // 5. Sequences and delayed calls.
    ResumeSequences(false);
    RunDelayedCalls();

    // 6. Drawing.
    frameDrawn_ = draw;
    if (draw) {
        Draw();
        backend_.Present(drawList_);
    }
    // Run even when nothing was drawn, so a sequence waiting for the end of the frame makes the
    // same progress either way.
    ResumeSequences(true);

    // 7. Destruction, reload, preferences.
    DestroyPending();
    if (reloadRequested_) {
        // Cleared before the reload, so a request made while the new scene wakes is kept for the
        // next frame.
        reloadRequested_ = false;
        ReloadScene();
    }
    prefs_.FlushIfDue(time_.realtimeSinceStartup);
}

// Says goodbye to a whole tree without freeing it. All objects are marked first, so no callback
// can start a sequence on any of them. Each component then gets OnDisable if it is owed, loses its
// sequences and delayed calls, and gets OnDestroy if it ever woke. The component list is read by
// index because a callback may add to it.
void Engine::DestroyTree(GameObject* object) {
    std::vector<GameObject*> all;
    CollectAll(object, all);
    for (GameObject* o : all) o->destroying_ = true;
    for (GameObject* o : all) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->onEnableDelivered_) {
                c->onEnableDelivered_ = false;
                c->OnDisable();
            }
            StopSequencesOf(c);
            CancelDelayedCalls(c, {});
            if (c->awoken_) c->OnDestroy();
        }
    }
}

// Erasing the owning pointer, from the parent's children or from roots_, is what frees the object.
// DestroyTree must have run before, since it needs the components alive.
void Engine::FreeObject(GameObject* object) {
    auto& list = object->parent_ != nullptr ? object->parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == object; });
    if (it != list.end()) list.erase(it);  // frees the whole subtree
}

void Engine::DestroyPending() {
    bool freed = false;
    // An OnDestroy may destroy further objects. They land in the emptied pendingDestroy_ and are
    // taken by the next round, so nothing is left over for another frame.
    while (!pendingDestroy_.empty()) {
        std::vector<Ref<GameObject>> batch;
        batch.swap(pendingDestroy_);
        for (auto& ref : batch) {
            GameObject* o = ref.get();
            if (o == nullptr) continue;  // went with a parent destroyed earlier in this batch
            DestroyTree(o);
            FreeObject(o);
            freed = true;
        }
    }
    // The sweep has to follow the freeing, because a Ref goes empty at that point. When nothing
    // was freed it is skipped, sparing a pass over every list.
    if (freed) {
        std::erase_if(components_, [](const ComponentEntry& e) { return !e.ref; });
        std::erase_if(frameComponents_, [](const ComponentEntry& e) { return !e.ref; });
        std::erase_if(sequences_, [](const auto& s) { return s->state->finished; });
        std::erase_if(delayedCalls_, [](const DelayedCall& d) { return d.done; });
    }
}

// Every doomed tree gets its callbacks before any is freed, so an OnDestroy can still reach other
// objects of the old scene. The roots are copied out first because FreeObject erases from roots_.
// Objects kept by DontDestroyOnLoad stay, with their sequences and delayed calls.
void Engine::ReloadScene() {
    std::vector<GameObject*> doomed;
    for (const auto& r : roots_) {
        if (!r->dontDestroyOnLoad_) doomed.push_back(r.get());
    }
    for (GameObject* o : doomed) DestroyTree(o);
    for (GameObject* o : doomed) FreeObject(o);
    std::erase_if(components_, [](const ComponentEntry& e) { return !e.ref; });
    std::erase_if(frameComponents_, [](const ComponentEntry& e) { return !e.ref; });
    std::erase_if(sequences_, [](const auto& s) { return s->state->finished; });
    std::erase_if(delayedCalls_, [](const DelayedCall& d) { return d.done; });
    pressedButton_.reset();
    uiHits_.clear();
    prefs_.Flush();  // after the old scene's last words (OnDestroy), before the new one reads
    LoadScene();
}

// ---- sequences and delayed calls ------------------------------------------------------------

SequenceId Engine::StartSequence(Component* owner, Sequence sequence) {
    // Returns 0 when nothing was started: an empty sequence, or an owner that is inactive or being
    // destroyed. Otherwise the body runs up to its first wait before this returns, so it may
    // already be finished when the caller gets the id.
    if (!sequence.Valid()) return 0;
    if (owner->gameObject()->IsDestroying() || !owner->gameObject()->activeInHierarchy()) return 0;
    auto started = std::make_unique<StartedSequence>();
    started->id = nextSequenceId_++;
    started->owner = owner;
    started->ownerRef = owner;
    started->state = std::make_unique<SequenceState>();
    started->state->top = std::move(sequence);
    // The promise keeps a plain pointer to the state. The state has its own heap allocation, so
    // its address holds when sequences_ grows.
    started->state->top.handle().promise().root = started->state.get();
    started->state->resumeAt = started->state->top.handle();
    StartedSequence* raw = started.get();
    sequences_.push_back(std::move(started));
    ResumeOne(raw);
    return raw->id;
}

// Runs the body on to its next wait. The old wait is cleared first because the body writes the new
// one while it runs. Destroying a coroutine frame that is executing is undefined, so a stop that
// arrives meanwhile sets stopRequested and is carried out here, once the body has suspended.
void Engine::ResumeOne(StartedSequence* seq) {
    SequenceState& s = *seq->state;
    coro::coroutine_handle<> h = s.resumeAt;
    s.resumeAt = {};
    s.wait = WaitKind::None;
    s.until = nullptr;
    s.running = true;
    h.resume();
    s.running = false;
    if (s.stopRequested) s.finished = true;
    if (s.finished) s.top = Sequence{};  // frees the frames now; the entry goes at the next sweep
}

// The entry is marked and its frames freed, but it stays in the list, as ResumeSequences may be
// walking it by index. An id paired with another component's pointer matches nothing.
void Engine::StopSequence(Component* owner, SequenceId id) {
    for (auto& s : sequences_) {
        if (s->id != id || s->owner != owner || s->state->finished) continue;
        if (s->state->running) {
            s->state->stopRequested = true;
        } else {
            s->state->finished = true;
            s->state->top = Sequence{};
        }
    }
}

void Engine::StopSequencesOf(const Component* owner) {
    for (auto& s : sequences_) {
        if (s->owner != owner || s->state->finished) continue;
        if (s->state->running) {
            s->state->stopRequested = true;
        } else {
            s->state->finished = true;
            s->state->top = Sequence{};
        }
    }
}

// A sequence that was told to stop while running counts as over already, although its code goes on
// to the next wait.
bool Engine::IsSequenceRunning(const Component* owner, SequenceId id) const {
    for (const auto& s : sequences_) {
        if (s->id == id && s->owner == owner) return !s->state->finished && !s->state->stopRequested;
    }
    return false;
}

// A NextFrame wait with waitFrame 10 is over from frame 11. Timed waits allow for rounding: if six
// added frames come to a hair under a waitUntil of 0.1, the wait still ends on that frame and not
// one later. Until asks its condition at most once per pass, and not in the frame it began.
// EndOfFrame is true because ResumeSequences has already picked the right pass.
bool Engine::WaitOver(const SequenceState& s) const {
    switch (s.wait) {
        case WaitKind::None:
            return false;
        case WaitKind::NextFrame:
            return time_.frameCount > s.waitFrame;
        case WaitKind::GameTime:
            return time_.time + kTimeEpsilon >= s.waitUntil;
        case WaitKind::RealTime:
            return time_.realtimeSinceStartup + kTimeEpsilon >= s.waitUntil;
        case WaitKind::EndOfFrame:
            return true;
        case WaitKind::Until:
            return time_.frameCount > s.waitFrame && s.until && s.until();
    }
    return false;
}

// Called twice a frame: once for all waits but EndOfFrame, then for those alone. A sequence that
// reaches an EndOfFrame wait in the first pass is therefore resumed again in the same frame.
// Sequences started during a pass lie beyond n; they have already run to their first wait.
void Engine::ResumeSequences(bool endOfFrame) {
    size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        StartedSequence* seq = sequences_[i].get();
        SequenceState& s = *seq->state;
        // A sequence may itself call Quit, whose frames come through here while it is still on the
        // call stack; resuming it again would be undefined.
        if (s.finished || s.running || !s.resumeAt) continue;
        if ((s.wait == WaitKind::EndOfFrame) != endOfFrame) continue;
        if (!seq->ownerRef || seq->owner->gameObject()->IsDestroying()) continue;
        if (!WaitOver(s)) continue;
        ResumeOne(seq);
    }
    std::erase_if(sequences_, [](const auto& s) { return s->state->finished && !s->state->running; });
}

// Due in game time, so timeScale stretches it. With zero seconds the call still waits for the next
// RunDelayedCalls. The same name may be queued several times, and each entry fires.
void Engine::AddDelayedCall(Component* owner, const std::string& name, float seconds, std::function<void()> call) {
    delayedCalls_.push_back({owner, Ref<Component>(owner), name, time_.time + seconds, std::move(call), false});
}

// An empty name cancels every call of the owner. Entries are marked and not erased, so this may be
// called from inside a delayed call.
void Engine::CancelDelayedCalls(const Component* owner, const std::string& name) {
    for (auto& d : delayedCalls_) {
        if (d.owner == owner && (name.empty() || d.name == name)) d.done = true;
    }
}

bool Engine::HasDelayedCall(const Component* owner, const std::string& name) const {
    return std::any_of(delayedCalls_.begin(), delayedCalls_.end(),
                       [&](const DelayedCall& d) { return !d.done && d.owner == owner && d.name == name; });
}

// Entries are reached by index each time, since a call may add others and move the array; those
// added now wait for the next frame. done is set before the call runs, so HasDelayedCall no longer
// counts it and the call may queue itself again.
void Engine::RunDelayedCalls() {
    size_t n = delayedCalls_.size();
    for (size_t i = 0; i < n; ++i) {
        if (delayedCalls_[i].done) continue;
        if (!delayedCalls_[i].ownerRef || delayedCalls_[i].owner->gameObject()->IsDestroying()) {
            delayedCalls_[i].done = true;
            continue;
        }
        if (time_.time + kTimeEpsilon < delayedCalls_[i].due) continue;
        delayedCalls_[i].done = true;
        auto call = std::move(delayedCalls_[i].call);  // the list may grow while it runs
        call();
    }
    std::erase_if(delayedCalls_, [](const DelayedCall& d) { return d.done; });
}

// ---- sprites and sound ----------------------------------------------------------------------

void Engine::AddAtlas(int texture, const Atlas& atlas) {
    backend_.UploadTexture(texture, atlas);
    // A name that is already known is overwritten, so the atlas added last wins.
    for (const auto& [name, region] : atlas.regions) sprites_[name] = Sprite{name, texture, region};
}

const Sprite* Engine::GetSprite(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

void Engine::SetMasterVolume(float volume) {
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
    for (AudioSource* s : audioSources_) s->ApplyVolume();
}

void Engine::RegisterAudioSource(AudioSource* source) { audioSources_.push_back(source); }

void Engine::UnregisterAudioSource(AudioSource* source) { std::erase(audioSources_, source); }

void Engine::LogSound(const std::string& clip) {
    // Drops the older half at once, so the costly shift comes once in 2048 sounds: at 4096 entries
    // the first 2048 go, and the log holds 2049 after the new one.
    if (soundLog_.size() >= kSoundLogLimit) soundLog_.erase(soundLog_.begin(), soundLog_.begin() + kSoundLogLimit / 2);
    soundLog_.push_back({time_.frameCount, clip});
}

bool Engine::CaptureScreenshot(const std::string& pngPath) {
    WriteError error;
    return CaptureScreenshot(pngPath, PngColours::Rgba, error);
}

// If the backend accepts the job, reporting through done is left to it. Otherwise the picture is
// taken and written here, and done is called before this returns, with the outcome in the status.
void Engine::CaptureScreenPng(const std::string& pngPath, CaptureDone done) {
    if (backend_.CapturePngLater(pngPath, done)) return;
    CaptureResult result;
    Image image;
    if (!CaptureScreen(image)) {
        result.status = CaptureResult::Status::NoPicture;
    } else if (WritePng(pngPath, image, PngColours::Rgb, result.error)) {
        result.status = CaptureResult::Status::Written;
    } else {
        result.status = CaptureResult::Status::WriteFailed;
    }
    done(result);
}

bool Engine::CaptureScreenshot(const std::string& pngPath, PngColours colours, WriteError& error) {
    Image image;
    if (!CaptureScreen(image)) {
        error.reason = "no picture of the screen can be taken here";
        error.detail = "cannot capture the screen for " + pngPath + ": " + error.reason;
        return false;
    }
    return WritePng(pngPath, image, colours, error);
}

// ---- drawing --------------------------------------------------------------------------------

struct Engine::UiFrame {
    Rect rect;            // the parent's rectangle in its own local canvas units
    // A local point p lies at p * scale + offset on the canvas; DrawUi builds both up on the way
    // down the tree.
    Vector2 scale{1, 1};  // local canvas units to canvas units
    Vector2 offset;
    float alpha = 1.0f;
    bool blocks = true;
    bool interactable = true;
    float pixelsPerUnit = 1.0f;  // canvas units to screen pixels
    int screenHeight = 0;
    bool masked = false;  // inside a RectMask: only `mask` (screen pixels, bottom left) shows
    Rect mask;
};

namespace {

// Rectangles that do not meet give a size of zero, not a negative one. Spans 0 to 10 and 20 to 30
// give x0 = 20 and x1 = 10, hence width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x);
    float y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width);
    float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Cuts an unrotated sprite, drawn over `drawn` (screen pixels, bottom left), down to `keep`,
// taking the same share of its source region.
void CutSprite(DrawSprite& d, const Rect& drawn, const Rect& keep) {
    // Where a screen position falls across the drawn quad, from 0 to 1. A quad from 100, 200 wide,
    // kept from 150 to 250, gives shares 0.25 and 0.75; of a source 64 wide starting at 0, columns
    // 16 to 48 remain.
    auto share = [](float from, float size, float at) { return size > 0.0f ? (at - from) / size : 0.0f; };
    float u0 = share(drawn.x, drawn.width, keep.x);
    float u1 = share(drawn.x, drawn.width, keep.x + keep.width);
    // Source rows run from the top down, screen rows here from the bottom up.
    float v0 = 1.0f - share(drawn.y, drawn.height, keep.y + keep.height);
    float v1 = 1.0f - share(drawn.y, drawn.height, keep.y);
    // In a mirrored sprite the left edge on screen shows the right end of the source. Keeping the
    // left quarter, shares 0 and 0.25, must take source shares 0.75 to 1.
    if (d.flipX) {
        std::swap(u0, u1);
        u0 = 1.0f - u0;
        u1 = 1.0f - u1;
    }
    const int x0 = d.srcX + static_cast<int>(std::lround(u0 * static_cast<float>(d.srcW)));
    const int x1 = d.srcX + static_cast<int>(std::lround(u1 * static_cast<float>(d.srcW)));
    const int y0 = d.srcY + static_cast<int>(std::lround(v0 * static_cast<float>(d.srcH)));
    const int y1 = d.srcY + static_cast<int>(std::lround(v1 * static_cast<float>(d.srcH)));
    d.srcX = x0;
    d.srcY = y0;
    d.srcW = x1 - x0;
    d.srcH = y1 - y0;
    d.centerX += (keep.x + keep.width * 0.5f) - (drawn.x + drawn.width * 0.5f);
    // Subtracted because centerY counts down from the top while both rectangles count up. Keeping
    // the lower half of a quad 100 high moves the centre 25 pixels down.
    d.centerY -= (keep.y + keep.height * 0.5f) - (drawn.y + drawn.height * 0.5f);
    d.width = keep.width;
    d.height = keep.height;
}

}  // namespace

// Rebuilds the list from nothing, the world first so that the interface lies over it. Without a
// camera the background is black and the world is left out, but the interface is still drawn.
void Engine::Draw() {
    drawList_.Clear();
    Camera* camera = mainCamera();
    drawList_.clearColor = camera != nullptr ? camera->backgroundColor : Color{0, 0, 0, 1};
    const float screenH = static_cast<float>(ScreenHeight());

    // World sprites, sorted by sorting order, then by hierarchy order.
    if (camera != nullptr) {
        auto& sprites = drawSprites_;
        auto& stack = drawStack_;
        sprites.clear();
        stack.clear();
        for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // Passes over anything under a Canvas, which belongs to the interface pass, and whole
            // inactive subtrees.
            if (!o->activeSelf() || o->GetComponent<Canvas>() != nullptr) continue;
            for (const auto& c : o->components()) {
                auto* r = ComponentAs<SpriteRenderer>(c.get());
                if (r != nullptr && r->enabled() && r->sprite != nullptr) {
                    // Layer and order packed into one key, with the layer in the upper part so
                    // that it outranks any order: layer 1 with order -5 gives 4294967291, still
                    // above layer 0 with order 1000.
                    sprites.emplace_back(static_cast<long long>(r->sortingLayer) * (1LL << 32) + r->sortingOrder, r);
                }
            }
            for (int i = o->childCount() - 1; i >= 0; --i) stack.push_back(o->child(i));
        }
        // Mostly in order already from one frame to the next; a stable sort of a sorted list
        // leaves it as it is.
        auto byOrder = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(sprites.begin(), sprites.end(), byOrder)) {
            std::stable_sort(sprites.begin(), sprites.end(), byOrder);
        }
        float ppu = camera->PixelsPerUnit();
        for (const auto& [order, r] : sprites) {
            const Transform& t = *r->transform();
            Vector3 scale = t.lossyScale();
            float w = r->sprite->WorldWidth() * std::abs(scale.x) * ppu;
            float h = r->sprite->WorldHeight() * std::abs(scale.y) * ppu;
            if (w < 0.5f || h < 0.5f || r->color.a <= 0.0f) continue;
            Vector3 p = camera->WorldToScreenPoint(t.position());
            const AtlasRegion& reg = r->sprite->region;
            // The pivot is where the transform sits; the quad is drawn about its centre.
            float angle = t.rotation().z;
            // With a pivot at the left edge (0) and a width of 100, the centre is 50 pixels right
            // of the transform. The offset turns with the sprite: at 90 degrees it points 50
            // pixels up instead.
            float dx = (0.5f - reg.pivotX) * w;
            float dy = (0.5f - reg.pivotY) * h;
            float rad = angle * 3.14159265f / 180.0f;
            float cx = p.x + dx * std::cos(rad) - dy * std::sin(rad);
            float cy = p.y + dx * std::sin(rad) + dy * std::cos(rad);
            DrawSprite d;
            d.texture = r->sprite->texture;
            d.srcX = reg.x;
            d.srcY = reg.y;
            d.srcW = reg.w;
            d.srcH = reg.h;
            d.centerX = cx;
            d.centerY = screenH - cy;
            d.width = w;
            d.height = h;
            // Turned pieces leave their upright tiles a hair off zero; upright is the cheap case.
            float upright = std::remainder(angle, 360.0f);
            // The transform's angle runs counter-clockwise and the command's clockwise, hence the
            // minus. 359.995 comes out of remainder as about -0.005 and is drawn upright; 270
            // becomes -90 and is sent as 90.
            d.angleDeg = std::abs(upright) < 0.01f ? 0.0f : -upright;
            // The size was taken from the absolute scale, so a negative x scale shows up as
            // mirroring here; together with flipX the two cancel out.
            d.flipX = (scale.x < 0.0f) != r->flipX;
            d.tint = r->color;
            drawList_.commands.emplace_back(d);
        }
    }

    // User interface, in hierarchy order, after the world.
    LayOutUi(true);
}

// With draw false it works out positions and the press targets in uiHits_ without adding commands.
// Canvases are looked for on active roots alone. Dividing the screen by the scale factor gives the
// layout area: 1080 by 1920 pixels at a factor of 2 is 540 by 960 units.
void Engine::LayOutUi(bool draw) {
    uiHits_.clear();
    const float screenH = static_cast<float>(ScreenHeight());
    for (const auto& root : roots_) {
        auto* canvas = root->GetComponent<Canvas>();
        if (canvas == nullptr || !root->activeSelf()) continue;
        UiFrame frame;
        frame.pixelsPerUnit = canvas->ScaleFactor(ScreenWidth(), ScreenHeight());
        frame.rect = {0.0f, 0.0f, static_cast<float>(ScreenWidth()) / frame.pixelsPerUnit,
                      screenH / frame.pixelsPerUnit};
        frame.screenHeight = ScreenHeight();
        for (int i = 0; i < root->childCount(); ++i) DrawUi(root->child(i), frame, draw);
    }
}

// Lays out and draws one object, then its children, so later siblings and deeper objects cover
// earlier ones. uiHits_ fills in the same order, which HitButton relies on. Without a
// RectTransform the object takes its parent's rectangle.
void Engine::DrawUi(GameObject* object, const UiFrame& parent, bool draw) {
    if (!object->activeSelf()) return;
    auto* rt = object->GetComponent<RectTransform>();
    Rect local = rt != nullptr ? rt->Layout(parent.rect) : parent.rect;

    // This object's scale acts about its pivot, on itself and everything inside it.
    Vector2 pivot = rt != nullptr ? Vector2{local.x + local.width * rt->pivot.x, local.y + local.height * rt->pivot.y}
                                  : local.center();
    Vector3 s3 = object->transform().localScale;
    Vector2 s{s3.x, s3.y};
    UiFrame frame = parent;
    frame.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
    // Chosen so that the pivot stays put under the scale. With pivot 50, scale 2 and an unscaled
    // parent the offset is 50 - 100 = -50: 50 maps to 50, and 60 maps to 70.
    frame.offset = {parent.scale.x * (pivot.x - s.x * pivot.x) + parent.offset.x,
                    parent.scale.y * (pivot.y - s.y * pivot.y) + parent.offset.y};
    frame.rect = local;

    if (auto* group = object->GetComponent<ui::CanvasGroup>()) {
        // Alpha multiplies down the tree, and the two flags can be turned off by a group but not
        // back on by one further in.
        frame.alpha *= group->alpha;
        frame.blocks = frame.blocks && group->blocksRaycasts;
        frame.interactable = frame.interactable && group->interactable;
    }

    // Canvas units, then screen pixels.
    Rect canvasRect{local.x * frame.scale.x + frame.offset.x, local.y * frame.scale.y + frame.offset.y,
                    local.width * frame.scale.x, local.height * frame.scale.y};
    if (rt != nullptr) rt->drawnRect = canvasRect;
    const float k = frame.pixelsPerUnit;
    Rect px{canvasRect.x * k, canvasRect.y * k, canvasRect.width * k, canvasRect.height * k};
    const float topY = static_cast<float>(frame.screenHeight) - (px.y + px.height);
    if (auto* mask = object->GetComponent<ui::RectMask>(); mask != nullptr && mask->enabled()) {
        // Masks inside masks narrow the area further. This comes before `visible` is worked out,
        // so a mask also cuts the images on its own object.
        frame.mask = frame.masked ? Intersect(frame.mask, px) : px;
        frame.masked = true;
    }
    // What of this object shows, and can be pressed, inside the masks around it.
    const Rect visible = frame.masked ? Intersect(frame.mask, px) : px;
    const bool maskedOut = frame.masked && (visible.width <= 0.0f || visible.height <= 0.0f);

    auto* button = object->GetComponent<ui::Button>();
    for (const auto& c : object->components()) {
        if (!c->enabled()) continue;
        if (auto* img = ComponentAs<ui::Image>(c.get())) {
            Color color = img->color;
            color.a *= frame.alpha;
            if (button != nullptr && (!button->interactable || !frame.interactable)) {
                color = color * button->disabledTint;
            } else if (button != nullptr && button->pressed()) {
                color = color * button->pressedTint;
            }
            // Registered whatever the alpha, so a fully transparent image can serve as a press
            // area. The visible part is stored, so a press on what a mask hides misses it.
            if (img->raycastTarget && frame.blocks && !maskedOut) {
                uiHits_.push_back({Ref<Component>(img), visible, frame.interactable});
            }
            if (!draw || color.a <= 0.001f || visible.width <= 0.0f || visible.height <= 0.0f) continue;
            if (img->sprite != nullptr) {
                const AtlasRegion& reg = img->sprite->region;
                float w = px.width;
                float h = px.height;
                // Fits the sprite inside its box with its proportions kept: a square sprite in a
                // box of 200 by 100 has aspect 1 against 2, so the width comes down to 100. It
                // stays centred.
                if (img->preserveAspect && reg.w > 0 && reg.h > 0) {
                    float aspect = static_cast<float>(reg.w) / static_cast<float>(reg.h);
                    if (w / h > aspect) {
                        w = h * aspect;
                    } else {
                        h = w / aspect;
                    }
                }
                DrawSprite d;
                d.texture = img->sprite->texture;
                d.srcX = reg.x;
                d.srcY = reg.y;
                d.srcW = reg.w;
                d.srcH = reg.h;
                d.centerX = px.x + px.width * 0.5f;
                d.centerY = topY + px.height * 0.5f;
                d.width = w;
                d.height = h;
                d.angleDeg = -object->transform().localRotation.z;
                d.tint = color;
                // Cutting means picking a smaller upright source rectangle, which suits an
                // unrotated sprite alone. A turned one is drawn whole as long as its box overlaps
                // the mask.
                if (frame.masked && d.angleDeg == 0.0f) {
                    const Rect drawn{px.x + (px.width - w) * 0.5f, px.y + (px.height - h) * 0.5f, w, h};
                    const Rect keep = Intersect(drawn, frame.mask);
                    if (keep.width <= 0.0f || keep.height <= 0.0f) continue;
                    if (keep.width < w || keep.height < h) CutSprite(d, drawn, keep);
                }
                drawList_.commands.emplace_back(d);
            } else {
                const float visibleTop = static_cast<float>(frame.screenHeight) - (visible.y + visible.height);
                drawList_.commands.emplace_back(DrawRect{visible.x, visibleTop, visible.width, visible.height, color});
            }
        } else if (auto* text = ComponentAs<ui::Text>(c.get())) {
            Color color = text->color;
            color.a *= frame.alpha;
            if (text->raycastTarget && frame.blocks && !maskedOut) {
                uiHits_.push_back({Ref<Component>(text), visible, frame.interactable});
            }
            if (!draw || color.a <= 0.001f || text->text.empty() || maskedOut) continue;
            DrawText d;
            d.text = text->text;
            d.x = px.x;
            d.y = topY;
            d.width = px.width;
            d.height = px.height;
            // The font size leaves out the object's scale, which travels apart in d.scale, while
            // the box already includes it. Font size 20 at 2 pixels per unit and scale 0.5 gives
            // sizePx 40, shown 20 pixels high.
            d.sizePx = text->fontSize * k;
            d.scale = frame.scale.y;
            d.color = color;
            d.align = text->alignment;
            d.bold = text->bold;
            // Left at its defaults when there is none, so a colour change of an unused
            // outline does not count as a change to draw.
            if (text->outlineWidth > 0.0f) {
                d.outlinePx = text->outlineWidth * k;
                d.outlineColor = text->outlineColor;
                // Uses the text's alpha after the groups were applied, so the outline fades along
                // with the glyphs.
                d.outlineColor.a *= color.a;
            }
            d.shrinkToFit = text->shrinkToFit;
            if (d.sizePx * d.scale >= 1.0f) drawList_.commands.emplace_back(std::move(d));
        }
    }
    if (auto* layout = object->GetComponent<ui::VerticalLayoutGroup>(); layout != nullptr && layout->enabled()) {
        // Must come before the loop below, so the children are laid out at their new places in
        // this same pass.
        StackChildren(object, *layout, local);
    }
    for (int i = 0; i < object->childCount(); ++i) DrawUi(object->child(i), frame, draw);
}

// Places the children from the top down. Inactive children and those without a RectTransform take
// no room.
void Engine::StackChildren(GameObject* object, const ui::VerticalLayoutGroup& layout, const Rect& local) {
    std::vector<RectTransform*> items;
    float used = 0.0f;
    for (int i = 0; i < object->childCount(); ++i) {
        GameObject* child = object->child(i);
        auto* rt = child->GetComponent<RectTransform>();
        if (!child->activeSelf() || rt == nullptr) continue;
        items.push_back(rt);
        used += rt->sizeDelta.y;
    }
    if (items.empty()) return;
    // With height 300, paddings of 10 and three items of 40, room is 160. Spread evenly, the gap
    // is 160 / 2 = 80, the items start at -10, -130 and -250, and the last ends at -290, right at
    // the bottom padding. If the items do not fit, room is negative and the gap stays at spacing.
    // A single item would divide by zero, hence the size check.
    float room = local.height - layout.paddingTop - layout.paddingBottom - used;
    float gap = layout.spacing;
    if (layout.spreadEvenly && items.size() > 1) gap = std::max(gap, room / static_cast<float>(items.size() - 1));
    float y = -layout.paddingTop;
    for (RectTransform* rt : items) {
        // Anchored to the parent's top edge, so y runs negative going down. Anchors, pivot and y
        // are overwritten at each layout; the child's own x offset and size are kept.
        rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
        rt->pivot = {0.5f, 1.0f};
        rt->anchoredPosition.y = y;
        y -= rt->sizeDelta.y + gap;
    }
}

// Expects a point in screen pixels from the bottom left and rectangles fresh from LayOutUi. It
// goes backwards because the last entry lies on top.
ui::Button* Engine::HitButton(Vector2 screenPoint) const {
    for (auto it = uiHits_.rbegin(); it != uiHits_.rend(); ++it) {
        Component* element = it->element.get();
        if (element == nullptr || !element->gameObject()->activeInHierarchy()) continue;
        if (!it->rect.Contains(screenPoint)) continue;
        // The topmost element under the finger takes the press, whether or not it is a button.
        auto* button = element->GetComponentInParent<ui::Button>();
        // An element may belong to a button further up, so a label over a button's image still
        // presses it. Anything else on top, or a button that cannot be used, swallows the press
        // instead of letting it through to what lies beneath.
        if (button == nullptr || !it->interactable || !button->interactable || !button->isActiveAndEnabled()) {
            return nullptr;
        }
        return button;
    }
    return nullptr;
}

}  // namespace engine
