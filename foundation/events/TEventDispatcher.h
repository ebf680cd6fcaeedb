#pragma once
// TEventDispatcher<T>: a dispatcher of handler objects (IEventHandler<T>) per event id.
// Unlike EventDispatcher it allows duplicates and calls OnEvent with a sender. Handlers
// are not owned: a handler removes itself before it goes away. Main thread only.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "foundation/events/EventArgs.h"

namespace BX {

template <class T>
class IEventHandler {
public:
    virtual ~IEventHandler() = default;
    virtual void OnEvent(T eventID, void* sender, EventArgs* e) = 0;
};

template <class T>
class TEventDispatcher {
public:
    virtual ~TEventDispatcher() = default;

    void AddListener(const T& eventID, IEventHandler<T>* handler) { m_EventDict[eventID].push_back(handler); }

    void RemoveListener(const T& eventID, IEventHandler<T>* handler) {
        auto it = m_EventDict.find(eventID);
        if (it == m_EventDict.end()) return;
        auto& list = it->second;
        auto pos = std::find(list.begin(), list.end(), handler);
        if (pos != list.end()) list.erase(pos);
    }

    // Makes an empty list for an id that has none.
    void PreCacheListener(const T& eventID) { m_EventDict.try_emplace(eventID); }

    // Calls each non-null handler by index, looking the list (and its length) up again at
    // every step, so handlers may add, remove, clear or dispose during the walk.
    void FireEvent(const T& eventID, void* sender, EventArgs* args) {
        for (size_t i = 0;; ++i) {
            auto it = m_EventDict.find(eventID);
            if (it == m_EventDict.end() || i >= it->second.size()) return;
            IEventHandler<T>* handler = it->second[i];
            if (handler) handler->OnEvent(eventID, sender, args);
        }
    }

    // Empties every id's list but keeps the ids.
    void Clear() {
        for (auto& [id, list] : m_EventDict) list.clear();
    }

    // Drops every id.
    virtual void Dispose() { m_EventDict.clear(); }

    size_t ListenerCount(const T& eventID) const {
        auto it = m_EventDict.find(eventID);
        return it == m_EventDict.end() ? 0 : it->second.size();
    }
    bool HasList(const T& eventID) const { return m_EventDict.count(eventID) != 0; }

private:
    std::unordered_map<T, std::vector<IEventHandler<T>*>> m_EventDict;
};

}  // namespace BX
