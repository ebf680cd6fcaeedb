#pragma once
// Sending an event to an object: every enabled component of the object that handles the
// event (derives from its interface, EventHandlers.h) is called, in component order.
//
//   ui::ExecuteEvents::Execute(object, data, &ui::IPointerClickHandler::OnPointerClick);
//   ui::ExecuteEvents::ExecuteHierarchy(hit, data, &ui::IPointerDownHandler::OnPointerDown);
//
// The handlers are collected before the first is called, by handle: a handler that
// destroys another component (or the object) is safe, and a destroyed one is skipped.
// An exception thrown by a handler is logged and the next handler still runs. Nothing
// is allocated per call once the scratch lists have grown. Main thread only.
#include <cstddef>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/EventHandlers.h"

namespace ui {

namespace detail {
// The enabled, active components of `object` that handle H, by handle, into a scratch
// list of the current nesting depth (handlers may send events of their own).
std::vector<engine::Handle<engine::Component>>& BeginDispatch();
void EndDispatch();
void CollectEnabled(const engine::SceneObject& object, std::vector<engine::Handle<engine::Component>>& out,
                    bool (*handles)(const engine::Component&));
void LogHandlerFailure(const char* what);
template <class H>
bool Handles(const engine::Component& c) {
    return dynamic_cast<const H*>(&c) != nullptr;
}
}  // namespace detail

class ExecuteEvents {
public:
    // Calls fn on every handler of the object; true when there was one.
    template <class H, class D>
    static bool Execute(engine::SceneObject* target, D& data, void (H::*fn)(D&)) {
        if (!target) return false;
        auto& list = detail::BeginDispatch();
        detail::CollectEnabled(*target, list, &detail::Handles<H>);
        bool any = false;
        for (size_t i = 0; i < list.size(); ++i) {
            engine::Component* c = list[i].Get();
            if (!c) continue;
            any = true;
            try {
                (dynamic_cast<H*>(c)->*fn)(data);
            } catch (const std::exception& e) {
                detail::LogHandlerFailure(e.what());
            } catch (...) {
                detail::LogHandlerFailure("unknown exception");
            }
        }
        list.clear();
        detail::EndDispatch();
        return any;
    }

    // Walks from the object up its parents and sends the event to the first that handles
    // it; returns that object (null when none does).
    template <class H, class D>
    static engine::SceneObject* ExecuteHierarchy(engine::SceneObject* root, D& data, void (H::*fn)(D&)) {
        engine::SceneObject* handler = GetEventHandler<H>(root);
        if (!handler) return nullptr;
        engine::Handle<engine::SceneObject> keep(handler);
        Execute(handler, data, fn);
        return keep.Get() ? handler : nullptr;
    }

    // The object itself or its nearest ancestor with an enabled handler of H.
    template <class H>
    static engine::SceneObject* GetEventHandler(engine::SceneObject* root) {
        for (engine::SceneObject* o = root; o; o = Parent(o))
            if (CanHandle<H>(*o)) return o;
        return nullptr;
    }

    // Whether the object has an enabled, active component that handles H.
    template <class H>
    static bool CanHandle(const engine::SceneObject& object) {
        for (const auto& c : object.components())
            if (!c->destroying() && c->isActiveAndEnabled() && dynamic_cast<const H*>(c.get())) return true;
        return false;
    }

private:
    static engine::SceneObject* Parent(engine::SceneObject* o) {
        engine::Transform* p = o->transform().parent();
        return p ? p->sceneObject() : nullptr;
    }
};

}  // namespace ui
