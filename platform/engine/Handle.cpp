/*
 * Hands out table slots to engine objects and resolves (slot, generation) pairs back to them.
 * Construction takes a freed slot, newest first, or appends one; invalidation or destruction
 * clears the slot, raises its generation and frees it. A lookup succeeds only while the
 * generations match.
 */
#include "platform/engine/Handle.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Slot 0 is never used, so a default handle (0, 0) is always null.
struct Table {
    std::vector<Slot> slots{Slot{nullptr, 1}};
    std::vector<uint32_t> free;
    int nextInstanceId = 1;
};

// Never destroyed: objects held by other statics (built-in resources) die after it.
Table& TheTable() {
    static Table& table = *new Table;
    return table;
}

}  // namespace

Object::Object() {
    Table& t = TheTable();
    if (!t.free.empty()) {
        slot_ = t.free.back();
        t.free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[slot_].object = this;
    generation_ = t.slots[slot_].generation;
    instanceId_ = t.nextInstanceId++;
}

void Object::Invalidate() {
    if (slot_ == 0) return;
    Table& t = TheTable();
    Slot& s = t.slots[slot_];
    s.object = nullptr;
    // Generation 0 is skipped on wrap-around, so no slot ever carries the 0 of a default handle.
    if (++s.generation == 0) s.generation = 1;
    t.free.push_back(slot_);
    // Slot 0 marks the object as already released: the destructor then returns early instead of
    // freeing a slot that another object may now hold.
    slot_ = 0;
    generation_ = 0;
}

Object::~Object() {
    if (slot_ == 0) return;
    Table& t = TheTable();
    Slot& s = t.slots[slot_];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;
    t.free.push_back(slot_);
}

namespace detail {
Object* LookupObject(uint32_t slot, uint32_t generation) {
    Table& t = TheTable();
    if (slot == 0 || slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}
}  // namespace detail

}  // namespace engine
