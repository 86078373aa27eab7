/*
 * Gives each Object a slot and a generation, and resolves an id only while both still match.
 * Constructors claim a slot; Unregister frees it for reuse.
 */
#include "platform/runtime/Object.h"

namespace orvane {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct Registry {
    std::vector<Slot> slots{Slot{}}; // slot 0 is never used, so a zero id is always null
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

Object::Object() : _id(ObjectRegistry::Add(this)) {}

Object::Object(const Object&) : _id(ObjectRegistry::Add(this)) {}

Object::~Object() {
    Unregister();
}

void Object::Unregister() {
    // The destructor comes here too, so an object unregistered earlier must not free its slot
    // twice.
    if (_id.IsNull())
        return;
    ObjectRegistry::Remove(_id);
    _id = {};
}

Object* ObjectRegistry::Find(ObjectId id) {
    auto& registry = TheRegistry();
    if (id.index == 0 || id.index >= registry.slots.size())
        return nullptr;
    const Slot& slot = registry.slots[id.index];
    // If slot 5 is freed at generation 1, it moves to 2, and the old id {5, 1} finds nothing even
    // after reuse.
    return slot.generation == id.generation ? slot.object : nullptr;
}

size_t ObjectRegistry::LiveCount() {
    return TheRegistry().live;
}

ObjectId ObjectRegistry::Add(Object* object) {
    auto& registry = TheRegistry();
    uint32_t index;
    if (!registry.freeSlots.empty()) {
        index = registry.freeSlots.back();
        registry.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(registry.slots.size());
        registry.slots.emplace_back();
    }
    // Looked up after emplace_back, which may move the slots.
    Slot& slot = registry.slots[index];
    slot.object = object;
    ++registry.live;
    return {index, slot.generation};
}

void ObjectRegistry::Remove(ObjectId id) {
    auto& registry = TheRegistry();
    Slot& slot = registry.slots[id.index];
    slot.object = nullptr;
    // On wrap-around 0 is skipped, because IsNull reads generation 0 as no object.
    if (++slot.generation == 0)
        slot.generation = 1;
    registry.freeSlots.push_back(id.index);
    --registry.live;
}

} // namespace orvane
