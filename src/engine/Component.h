// The base of every behaviour attached to a scene object, with the steps the engine calls.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Sequence.h"

namespace engine {

using SequenceId = long long;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const { return &gameObject_->transform(); }
    Engine& engine() const { return gameObject_->engine(); }

    // A disabled component gets no Update; its sequences keep running, as they belong to the
    // object, not to the per-frame step.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

    template <class T>
    T* GetComponent() const {
        return gameObject_->GetComponent<T>();
    }
    template <class T>
    T* GetComponentInParent() const {
        return gameObject_->GetComponentInParent<T>();
    }
    template <class T>
    T* GetComponentInChildren() const {
        return gameObject_->GetComponentInChildren<T>();
    }

    // Runs at once up to its first wait; then the engine resumes it. It stops with this
    // component's object (deactivated or destroyed) or by StopSequence / StopAllSequences.
    SequenceId StartSequence(Sequence sequence);
    void StopSequence(SequenceId id);
    void StopAllSequences();
    bool IsSequenceRunning(SequenceId id) const;

    // Calls `call` once after `seconds` of scaled game time; cancelled by name; dies with the
    // component.
    void Invoke(const std::string& name, float seconds, std::function<void()> call);
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;

    // Lifecycle steps. None of them may destroy or create objects in a way that assumes an
    // immediate effect: destruction waits for the end of the frame.

    // Runs once, when the object is first active after the whole scene (or the whole new
    // instance) has been built: every object of the scene exists, so lookups by name work here.
    virtual void Awake() {}
    // Runs each time the component becomes active and enabled, right after Awake the first time.
    virtual void OnEnable() {}
    // Runs once, before this component's first Update, after every component of the
    // scene has been created.
    virtual void Start() {}
    // Runs every frame while enabled and active, in creation order.
    virtual void Update() {}
    // Runs when the component stops being active and enabled, and before OnDestroy.
    virtual void OnDisable() {}
    // Runs at the end of the frame in which the object was destroyed, before it is freed.
    virtual void OnDestroy() {}
    // The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool /*paused*/) {}
    // The app is quitting; the scene is still intact.
    virtual void OnApplicationQuit() {}
    // The screen changed size since the last frame (a browser's window turned or was resized),
    // at the start of a frame, before Start and Update: what fitted itself to the screen's
    // shape once fits itself again.
    virtual void OnScreenResized() {}
    // Asked when the app is about to quit: while any component answers true, the game runs
    // on for a bounded number of frames, undrawn and without input, so that what is saved at
    // quit is a moment at rest (a move under way finishes first).
    virtual bool WantsFramesBeforeQuit() const { return false; }

private:
    friend class Engine;
    friend class GameObject;
    template <class T, class C>
    friend T* ComponentAs(C* c);

    GameObject* gameObject_ = nullptr;
    const char* exactType_ = nullptr;  // the class AddComponent made
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableDelivered_ = false;
};

}  // namespace engine
