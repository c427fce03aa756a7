// Identity and lifetime for everything in the scene. Every object and component gets a unique
// instance id and a slot in a generation-checked table, so a Ref to it reads empty the moment
// it is really destroyed, and nobody keeps a dangling pointer across frames.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    std::uint32_t Slot() const { return slot_; }
    std::uint32_t Generation() const { return generation_; }

    // The live object in `slot` if it still has `generation`, else nullptr.
    static Object* Lookup(std::uint32_t slot, std::uint32_t generation);
    static std::size_t LiveCount();

private:
    int instanceId_;
    std::uint32_t slot_;
    std::uint32_t generation_;
};

// A handle that reads empty once its target is destroyed. Copy it freely; it never owns.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: reads like a null pointer
    Ref(T* target) {        // NOLINT: handles are made from pointers everywhere
        if (target != nullptr) {
            slot_ = target->Slot();
            generation_ = target->Generation();
        }
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT: upcast like a pointer

    T* get() const {
        if (slot_ == kNone) return nullptr;
        return static_cast<T*>(Object::Lookup(slot_, generation_));
    }
    T* operator->() const {
        T* target = get();
        assert(target != nullptr && "Ref used after its target was destroyed");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() { slot_ = kNone; }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t slot_ = kNone;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
