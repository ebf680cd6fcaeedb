#pragma once
// The components of one kind that are enabled, in the order they were enabled, held by
// handle (a destroyed one reads null and is dropped at the next change). Ray casters,
// colliders and event systems keep their class's list this way. Main thread only.
#include <vector>

#include "platform/engine/Handle.h"

namespace ui::detail {

template <class T>
class EnabledList {
public:
    void Add(T* c) {
        Remove(c);
        items_.emplace_back(c);
    }
    void Remove(T* c) {
        std::erase_if(items_, [c](const engine::Handle<T>& h) { return h.Get() == nullptr || h.Get() == c; });
    }
    const std::vector<engine::Handle<T>>& items() const { return items_; }

private:
    std::vector<engine::Handle<T>> items_;
};

}  // namespace ui::detail
