/*
 * Delivers enable changes to the component itself and passes its sequences and delayed calls to
 * the engine with this component as their owner, by which the engine finds them again to stop or
 * cancel them.
 */
#include "engine/Component.h"

#include "engine/Engine.h"

namespace engine {

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Before Awake, or on an inactive object, just the flag changes; Engine::OnActivated reads it
    // when it decides on OnEnable.
    if (!gameObject_->activeInHierarchy() || !awoken_) return;
    if (value && !onEnableDelivered_) {
        onEnableDelivered_ = true;
        OnEnable();
    } else if (!value && onEnableDelivered_) {
        onEnableDelivered_ = false;
        OnDisable();
    }
}

SequenceId Component::StartSequence(Sequence sequence) { return engine().StartSequence(this, std::move(sequence)); }
void Component::StopSequence(SequenceId id) { engine().StopSequence(this, id); }
void Component::StopAllSequences() { engine().StopSequencesOf(this); }
bool Component::IsSequenceRunning(SequenceId id) const { return engine().IsSequenceRunning(this, id); }

void Component::Invoke(const std::string& name, float seconds, std::function<void()> call) {
    engine().AddDelayedCall(this, name, seconds, std::move(call));
}
void Component::CancelInvoke(const std::string& name) { engine().CancelDelayedCalls(this, name); }
bool Component::IsInvoking(const std::string& name) const { return engine().HasDelayedCall(this, name); }

}  // namespace engine
