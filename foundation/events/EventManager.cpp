/*
 * Forwards each call to one int-keyed dispatcher that exists only between Init and UnInit; outside
 * that span, adding, removing, sending and clearing quietly do nothing.
 */
#include "foundation/events/EventManager.h"

namespace varnelo {

void EventManager::Init() {
    // A second Init replaces the dispatcher, so handlers registered before it are gone.
    dispatcher = std::make_unique<BX::EventDispatcher<int, BX::EventArgs*>>();
    messageCache = std::make_unique<std::unordered_map<int, BX::EventArgs*>>();
}

void EventManager::UnInit() {
    Clear();
    dispatcher.reset();
    messageCache.reset();
}

void EventManager::AddListener(int eventID, Handler handler) {
    if (dispatcher) dispatcher->AddListener(eventID, std::move(handler));
}

void EventManager::RemoveListener(int eventID, const Handler& handler) {
    if (dispatcher) dispatcher->RemoveListener(eventID, handler);
}

void EventManager::RemoveListener(int eventID) {
    if (dispatcher) dispatcher->RemoveListener(eventID);
}

void EventManager::SendEvent(int eventID, BX::EventArgs* args) {
    if (dispatcher) dispatcher->Dispatch(eventID, args);
}

void EventManager::Clear() {
    if (dispatcher) dispatcher->Clear();
    // Forgets the pointers only; the records they point to are not deleted.
    if (messageCache) messageCache->clear();
}

}  // namespace varnelo
