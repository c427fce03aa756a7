/*
 * Maintains the object tree and the effective activity that follows from it. An object is owned by
 * its parent's child list or, without a parent, by the engine's roots. SetActive and Reparent both
 * read the effective state before their change and hand it to PropagateActive, which notifies the
 * engine only if the state really flipped.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string objectName)
    : name(std::move(objectName)), engine_(engine), transform_(this) {}

// Children first, then components: the engine has already delivered OnDisable and OnDestroy.
GameObject::~GameObject() {
    // Members die in reverse order of declaration, which would take the components first, so both
    // lists are cleared by hand.
    children_.clear();
    components_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->activeSelf_) return false;
    }
    return true;
}

int GameObject::SiblingIndex() const {
    const auto& siblings = parent_ != nullptr ? parent_->children_ : engine_.roots();
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    PropagateActive(was);
}

// Walks the subtree whose effective activity may have changed and tells its components.
void GameObject::PropagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive) return;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (now) {
            engine_.OnActivated(c);
        } else {
            engine_.OnDeactivated(c);
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        GameObject* child = children_[i].get();
        // A child switched off itself was inactive before and still is, so its whole subtree is
        // skipped.
        if (child->activeSelf_) child->PropagateActive(wasActive);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component, const char* exactType, bool updates, bool starts) {
    Component* raw = component.get();
    // The owner and type are set before registration, so the engine receives a component that
    // already knows both.
    raw->gameObject_ = this;
    raw->exactType_ = exactType;
    components_.push_back(std::move(component));
    engine_.RegisterComponent(raw, updates, starts);
}

void GameObject::Reparent(GameObject* newParent) {
    if (newParent == parent_) return;
    // A null parent skips this walk and makes the object a root.
    for (GameObject* p = newParent; p != nullptr; p = p->parent_) {
        assert(p != this && "an object cannot become its own descendant");
        if (p == this) return;
    }
    bool was = activeInHierarchy();
    auto& from = parent_ != nullptr ? parent_->children_ : engine_.roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == this; });
    assert(it != from.end());
    // Ownership moves out before the erase, which would otherwise destroy this object.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    parent_ = newParent;
    auto& to = newParent != nullptr ? newParent->children_ : engine_.roots_;
    to.push_back(std::move(self));
    // An active object moved under an inactive parent goes from true to false here, so its
    // components are deactivated.
    PropagateActive(was);
}

}  // namespace engine
