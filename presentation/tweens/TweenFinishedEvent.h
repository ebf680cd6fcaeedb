#pragma once
// TweenFinishedEvent: an ordered list of parameterless callbacks, the type of the three
// callback lists of a tween. Callbacks stored with the component's authored data are
// persistent: clearing the list removes only the callbacks added at run time. Invoking
// calls the list as it stood when the call began, so a callback may add or remove
// callbacks (itself included) without disturbing that call; the list is copied only
// when it is changed during a call, so invoking allocates nothing. Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/events/Action.h"

class TweenFinishedEvent {
public:
    using Callback = BX::Action<>;

    // An authored callback: kept by RemoveAllListeners.
    void AddPersistentListener(Callback callback);
    // A run-time callback.
    void AddListener(Callback callback);
    // Removes every run-time callback equal to this one.
    void RemoveListener(const Callback& callback);
    // Removes every run-time callback.
    void RemoveAllListeners();
    void Invoke() const;

    size_t persistentCount() const { return Count(true); }
    size_t listenerCount() const { return Count(false); }

private:
    struct Entry {
        Callback callback;
        bool persistent = false;
    };
    std::vector<Entry>& Writable();
    size_t Count(bool persistent) const;

    std::shared_ptr<std::vector<Entry>> list_;
};
