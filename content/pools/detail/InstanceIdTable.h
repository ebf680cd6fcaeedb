#pragma once
// A set of lent instances keyed by engine instance id: open addressing with linear
// probing and backward-shift removal, so lending and returning allocate nothing once
// the table has grown to the pool's size. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace BX::Pool::detail {

class InstanceIdTable {
public:
    struct Slot {
        int id = 0;
        bool used = false;
        engine::Handle<engine::SceneObject> object;
    };

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool contains(int id) const { return Locate(id) != kNone; }

    // Adds or replaces the entry of id.
    void insert(int id, engine::Handle<engine::SceneObject> object) {
        if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
        size_t i = Home(id);
        while (slots_[i].used && slots_[i].id != id) i = (i + 1) & mask_;
        if (!slots_[i].used) ++count_;
        slots_[i] = Slot{id, true, object};
    }

    // False when id is not there.
    bool erase(int id) {
        size_t hole = Locate(id);
        if (hole == kNone) return false;
        // Backward shift: pull later entries of the probe run into the hole.
        for (size_t j = (hole + 1) & mask_; slots_[j].used; j = (j + 1) & mask_) {
            const size_t home = Home(slots_[j].id);
            const bool movable = ((j - home) & mask_) >= ((j - hole) & mask_);
            if (movable) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = Slot{};
        --count_;
        return true;
    }

    void clear() {
        for (Slot& s : slots_) s = Slot{};
        count_ = 0;
    }

    template <class F>
    void ForEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.used) f(s.id, s.object);
    }

private:
    static constexpr size_t kNone = SIZE_MAX;

    size_t Home(int id) const {
        // Fibonacci hashing: the top bits of the product spread consecutive ids.
        return static_cast<size_t>((static_cast<uint32_t>(id) * 2654435769u) >> shift_);
    }
    size_t Locate(int id) const {
        if (count_ == 0) return kNone;
        for (size_t i = Home(id);; i = (i + 1) & mask_) {
            if (!slots_[i].used) return kNone;
            if (slots_[i].id == id) return i;
        }
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 8 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        shift_ = 32;
        for (size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
        count_ = 0;
        for (Slot& s : old)
            if (s.used) insert(s.id, s.object);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    unsigned shift_ = 32;
    size_t count_ = 0;
};

}  // namespace BX::Pool::detail
