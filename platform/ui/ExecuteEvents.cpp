#include "platform/ui/ExecuteEvents.h"

#include <memory>
#include <string>

#include "platform/engine/Log.h"

namespace ui::detail {
namespace {

// One scratch list per nesting depth: a handler that sends an event of its own gets the
// next list, so the outer walk keeps its own.
struct DispatchLists {
    std::vector<std::unique_ptr<std::vector<engine::Handle<engine::Component>>>> lists;
    size_t depth = 0;
};

DispatchLists& Lists() {
    static DispatchLists s;
    return s;
}

}  // namespace

std::vector<engine::Handle<engine::Component>>& BeginDispatch() {
    DispatchLists& s = Lists();
    if (s.depth == s.lists.size()) s.lists.push_back(std::make_unique<std::vector<engine::Handle<engine::Component>>>());
    auto& list = *s.lists[s.depth++];
    list.clear();
    return list;
}

void EndDispatch() { --Lists().depth; }

void CollectEnabled(const engine::SceneObject& object, std::vector<engine::Handle<engine::Component>>& out,
                    bool (*handles)(const engine::Component&)) {
    for (const auto& c : object.components())
        if (!c->destroying() && c->isActiveAndEnabled() && handles(*c)) out.emplace_back(c.get());
}

void LogHandlerFailure(const char* what) {
    engine::Log::Error(std::string("[EventSystem] an event handler failed: ") + what);
}

}  // namespace ui::detail
