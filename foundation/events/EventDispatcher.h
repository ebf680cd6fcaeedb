#pragma once
// BX::EventDispatcher<K,V>: handlers per key, called synchronously in the order they
// were added. Handlers are BX::Action<V>, compared as target plus function; adding an
// equal handler twice is refused with "[EventDispatcher] Repeat add listener:" + key.
//
// Changes made while a key is being dispatched are safe: a handler removed during the
// walk is not called afterwards (the others still are), a handler added during the walk
// is first called by the next dispatch, and dropping the key (RemoveListener(key),
// Clear) only empties it until the walk ends. Removed entries stay in place, switched
// off, until the outermost walk of their key ends, so a dispatch allocates nothing.
// Main thread only; nothing is locked.
#include <algorithm>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "foundation/debug/Debug.h"
#include "foundation/events/Action.h"

namespace BX {

namespace detail {
template <class K>
std::string KeyText(const K& key) {
    if constexpr (std::is_integral_v<K> || std::is_enum_v<K>) {
        return std::to_string(static_cast<long long>(key));
    } else if constexpr (std::is_convertible_v<const K&, std::string_view>) {
        return std::string(std::string_view(key));
    } else if constexpr (requires { key.ToString(); }) {
        return std::string(key.ToString());
    } else {
        return std::string("(key)");
    }
}
}  // namespace detail

template <class K, class V>
class EventDispatcher {
public:
    using Handler = Action<V>;

    void AddListener(const K& eventID, Handler handler) {
        if (!handler) {
            Debug::LogError("[EventDispatcher] Add listener with a null handler:" + detail::KeyText(eventID));
            return;
        }
        List& list = handlerDict_[eventID];
        if (list.Holds(handler)) {
            Debug::LogError("[EventDispatcher] Repeat add listener:" + detail::KeyText(eventID));
            return;
        }
        if (list.depth > 0) {
            list.added.push_back(std::move(handler));
        } else {
            list.entries.push_back(Entry{std::move(handler), true});
        }
    }

    // Removes the first handler equal to the given one; nothing when there is none.
    void RemoveListener(const K& eventID, const Handler& handler) {
        auto it = handlerDict_.find(eventID);
        if (it == handlerDict_.end()) return;
        it->second.Remove(handler);
    }

    // Drops every handler of the key.
    void RemoveListener(const K& eventID) {
        auto it = handlerDict_.find(eventID);
        if (it == handlerDict_.end()) return;
        if (it->second.depth > 0) {
            it->second.DropAll();
        } else {
            handlerDict_.erase(it);
        }
    }

    // Calls each handler of the key with param. An exception of a handler ends the
    // dispatch and passes to the caller; the handlers behind it are not called.
    void Dispatch(const K& eventID, V param) {
        auto it = handlerDict_.find(eventID);
        if (it == handlerDict_.end()) return;
        List& list = it->second;  // map nodes do not move when other keys come and go
        WalkGuard guard(*this, eventID, list);
        const size_t n = list.entries.size();  // entries never grow or shift during a walk
        for (size_t i = 0; i < n; ++i) {
            const Entry& e = list.entries[i];
            if (e.live) e.handler(param);
        }
    }

    void Clear() {
        for (auto it = handlerDict_.begin(); it != handlerDict_.end();) {
            if (it->second.depth > 0) {
                it->second.DropAll();
                ++it;
            } else {
                it = handlerDict_.erase(it);
            }
        }
    }

    // The live handlers of a key (0 for a key without a list).
    size_t ListenerCount(const K& eventID) const {
        auto it = handlerDict_.find(eventID);
        if (it == handlerDict_.end()) return 0;
        const List& list = it->second;
        return list.added.size() +
               static_cast<size_t>(std::count_if(list.entries.begin(), list.entries.end(),
                                                 [](const Entry& e) { return e.live; }));
    }
    bool HasList(const K& eventID) const { return handlerDict_.count(eventID) != 0; }

private:
    struct Entry {
        Handler handler;
        bool live;
    };

    struct List {
        std::vector<Entry> entries;
        std::vector<Handler> added;  // added while a walk of this key runs
        int depth = 0;               // walks of this key in progress (a handler may resend it)
        bool dead = false;           // some entry was switched off during a walk
        bool dropped = false;        // the key itself was dropped during a walk

        bool Holds(const Handler& h) const {
            for (const Entry& e : entries)
                if (e.live && e.handler == h) return true;
            return std::find(added.begin(), added.end(), h) != added.end();
        }
        void Remove(const Handler& h) {
            for (size_t i = 0; i < entries.size(); ++i) {
                if (!entries[i].live || !(entries[i].handler == h)) continue;
                if (depth > 0) {
                    entries[i].live = false;  // the handler may be the one running now
                    dead = true;
                } else {
                    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return;
            }
            auto it = std::find(added.begin(), added.end(), h);
            if (it != added.end()) added.erase(it);
        }
        void DropAll() {
            for (Entry& e : entries) e.live = false;
            added.clear();
            dead = true;
            dropped = true;
        }
        // Runs when the outermost walk ends: removes switched-off entries, keeping order.
        void Settle() {
            if (dead) {
                entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.live; }),
                              entries.end());
                dead = false;
            }
            for (Handler& h : added) entries.push_back(Entry{std::move(h), true});
            added.clear();
        }
    };

    struct WalkGuard {
        EventDispatcher& owner;
        const K& key;
        List& list;
        WalkGuard(EventDispatcher& o, const K& k, List& l) : owner(o), key(k), list(l) { ++list.depth; }
        ~WalkGuard() {
            if (--list.depth > 0) return;
            const bool drop = list.dropped && list.added.empty();
            list.dropped = false;
            list.Settle();
            if (drop) owner.handlerDict_.erase(key);
        }
    };

    std::unordered_map<K, List> handlerDict_;
};

}  // namespace BX
