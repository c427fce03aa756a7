// A scene object: name, tag, active flag, transform, components, and the children it owns.
// Objects are made and destroyed through the Engine, which also owns the roots.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class Component;
class Engine;

// One address per component class: what AddComponent made is recorded by it, so a lookup
// of a `final` class is a comparison instead of a walk through the type's bases.
template <class T>
inline constexpr char kComponentType = 0;

// `c` as a T, or null: dynamic_cast, short-cut for final classes.
template <class T, class C>
T* ComponentAs(C* c) {
    if constexpr (std::is_final_v<T>) {
        return c->exactType_ == &kComponentType<T> ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

class GameObject : public Object {
public:
    GameObject(Engine& engine, std::string objectName);
    ~GameObject() override;

    std::string name;
    std::string tag;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return engine_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    // Destruction takes effect at the end of the frame; until then the object is still there.
    bool IsDestroying() const { return destroying_; }

    GameObject* parentObject() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int index) const {
        return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)].get() : nullptr;
    }
    int SiblingIndex() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        // A class that leaves Update as it is has nothing to do each frame: the engine skips it.
        constexpr bool updates = !std::is_same_v<decltype(&T::Update), decltype(&T::Component::Update)>;
        // One that leaves Start as well never needs the start pass either (pictures, texts and
        // skin marks, most of a scene): only Update waits for Start.
        constexpr bool starts = !std::is_same_v<decltype(&T::Start), decltype(&T::Component::Start)>;
        Attach(std::move(component), &kComponentType<T>, updates, starts);
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* found = ComponentAs<T>(c.get())) return found;
        }
        return nullptr;
    }

    // This object first, then its parents, as lookups "among the parents" expect.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o != nullptr; o = o->parent_) {
            if (T* found = o->GetComponent<T>()) return found;
        }
        return nullptr;
    }

    // Depth first, this object first; inactive children included.
    template <class T>
    T* GetComponentInChildren() const {
        if (T* found = GetComponent<T>()) return found;
        for (const auto& c : children_) {
            if (T* found = c->GetComponentInChildren<T>()) return found;
        }
        return nullptr;
    }

    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (auto* found = ComponentAs<T>(c.get())) out.push_back(found);
        }
        for (const auto& c : children_) c->GetComponentsInChildren(out);
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Transform;

    void Attach(std::unique_ptr<Component> component, const char* exactType, bool updates, bool starts);
    void Reparent(GameObject* newParent);
    void PropagateActive(bool wasActive);

    Engine& engine_;
    Transform transform_;
    bool activeSelf_ = true;
    bool destroying_ = false;
    bool dontDestroyOnLoad_ = false;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
