/*
 * Gives each object a slot in a process-wide table when it is constructed and frees the slot when
 * it is destroyed. A lookup succeeds only while the slot's generation equals the one the caller
 * holds, so a handle to a dead object yields null even after its slot is reused.
 */
#include "engine/Object.h"

namespace engine {
namespace {

struct Entry {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// One table for the whole process: objects of a finished test scene are gone before the next.
struct Registry {
    std::vector<Entry> entries;
    std::vector<std::uint32_t> freeSlots;
    int nextInstanceId = 1;
    std::size_t live = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

Object::Object() {
    Registry& r = TheRegistry();
    instanceId_ = r.nextInstanceId++;
    if (!r.freeSlots.empty()) {
        slot_ = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(r.entries.size());
        r.entries.emplace_back();
    }
    Entry& e = r.entries[slot_];
    e.object = this;
    generation_ = e.generation;
    ++r.live;
}

Object::~Object() {
    Registry& r = TheRegistry();
    Entry& e = r.entries[slot_];
    e.object = nullptr;
    // Old handles miss from here on: a slot handed out at generation 1 is next handed out at
    // generation 2.
    ++e.generation;
    r.freeSlots.push_back(slot_);
    --r.live;
}

Object* Object::Lookup(std::uint32_t slot, std::uint32_t generation) {
    Registry& r = TheRegistry();
    if (slot >= r.entries.size()) return nullptr;
    const Entry& e = r.entries[slot];
    return e.generation == generation ? e.object : nullptr;
}

std::size_t Object::LiveCount() { return TheRegistry().live; }

}  // namespace engine
