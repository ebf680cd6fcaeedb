#pragma once
// BX::EventDispatcher<K,V>: handlers per key, called synchronously in the order they
// were added. Handlers are BX::Action<V>, compared as target plus function; adding an
// equal handler twice is refused with "[EventDispatcher] Repeat add listener:" + key.
//
// Changes made while a key is being dispatched are safe: a handler removed during the
// walk is not called afterwards (the others still are), a handler added during the walk
// is first called by the first dispatch after the outermost walk of the key, and
// dropping the key (RemoveListener(key), Clear) only empties it until the walk ends. A
// dispatch allocates nothing; adding and removing a handler cost a constant amount on
// average, however many the key holds. Main thread only; nothing is locked.
#include <algorithm>
#include <concepts>
#include <deque>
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
        if (!list.index.emplace(handler.identity(), list.entries.size()).second) {
            Debug::LogError("[EventDispatcher] Repeat add listener:" + detail::KeyText(eventID));
            return;
        }
        // During a walk of the key the entry waits until the outermost walk ends.
        list.entries.push_back(Entry{std::move(handler), true, list.depth > 0});
        if (list.depth > 0) list.waiting.push_back(list.entries.size() - 1);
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
        // Entries added during the walk go behind n (a deque keeps the others in place).
        const size_t n = list.entries.size();
        for (size_t i = 0; i < n; ++i) {
            const Entry& e = list.entries[i];
            if (e.live && !e.waiting) e.handler(param);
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
        return it == handlerDict_.end() ? 0 : it->second.index.size();
    }
    bool HasList(const K& eventID) const { return handlerDict_.count(eventID) != 0; }

private:
    struct Entry {
        Handler handler;
        bool live;
        bool waiting;  // added during a walk: called from the next dispatch after it
    };

    // A key's handlers in the order added, each found by its identity. A removed handler
    // is switched off in place and dropped when the switched-off ones outnumber the
    // live ones, so adding and removing any number of handlers costs a constant amount
    // each; during a walk nothing moves, and the removed handler is kept until the
    // outermost walk ends, since it may be the one running.
    struct List {
        std::deque<Entry> entries;
        std::unordered_map<typename Handler::Identity, size_t, typename Handler::IdentityHash> index;  // live ones
        std::vector<size_t> waiting;   // entries added during the walk
        std::vector<size_t> released;  // entries removed during the walk
        size_t dead = 0;               // switched-off entries
        int depth = 0;                 // walks of this key in progress (a handler may resend it)
        bool dropped = false;          // the key itself was dropped during a walk

        void Remove(const Handler& h) {
            auto it = index.find(h.identity());
            if (it == index.end()) return;
            SwitchOff(it->second);
            index.erase(it);
            if (depth == 0) Compact();
        }
        void SwitchOff(size_t i) {
            Entry& e = entries[i];
            e.live = false;
            ++dead;
            if (depth > 0)
                released.push_back(i);
            else
                e.handler = Handler();  // what it holds goes now, as an erase would let it go
        }
        void DropAll() {
            for (const auto& [identity, i] : index) SwitchOff(i);
            index.clear();
            dropped = true;
        }
        // Runs when the outermost walk ends.
        void Settle() {
            for (size_t i : waiting) entries[i].waiting = false;
            waiting.clear();
            for (size_t i : released) entries[i].handler = Handler();
            released.clear();
            Compact();
        }
        void Compact() {
            if (dead * 2 <= entries.size()) return;
            std::erase_if(entries, [](const Entry& e) { return !e.live; });
            dead = 0;
            for (size_t i = 0; i < entries.size(); ++i) index[entries[i].handler.identity()] = i;
        }
    };

    struct WalkGuard {
        EventDispatcher& owner;
        const K& key;
        List& list;
        WalkGuard(EventDispatcher& o, const K& k, List& l) : owner(o), key(k), list(l) { ++list.depth; }
        ~WalkGuard() {
            if (--list.depth > 0) return;
            const bool drop = list.dropped && list.index.empty();
            list.dropped = false;
            list.Settle();
            if (drop) owner.handlerDict_.erase(key);
        }
    };

    std::unordered_map<K, List> handlerDict_;
};

}  // namespace BX
