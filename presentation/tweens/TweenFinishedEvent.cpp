/*
 * Keeps callbacks in a shared list that is copied only when it changes during a call. Invoke holds
 * a second reference, and Writable reads the reference count to tell that a call is in progress,
 * so changes to the entries must go through Writable.
 */
#include "presentation/tweens/TweenFinishedEvent.h"

#include <algorithm>

std::vector<TweenFinishedEvent::Entry>& TweenFinishedEvent::Writable() {
    // A call in progress holds the list: change a copy, and leave it its own.
    if (!list_) list_ = std::make_shared<std::vector<Entry>>();
    else if (list_.use_count() > 1) list_ = std::make_shared<std::vector<Entry>>(*list_);
    return *list_;
}

void TweenFinishedEvent::AddPersistentListener(Callback callback) {
    if (callback) Writable().push_back({std::move(callback), true});
}

void TweenFinishedEvent::AddListener(Callback callback) {
    if (callback) Writable().push_back({std::move(callback), false});
}

void TweenFinishedEvent::RemoveListener(const Callback& callback) {
    auto match = [&](const Entry& e) { return !e.persistent && e.callback == callback; };
    // Tested first, so that removing an unknown callback neither allocates nor copies the list.
    if (!list_ || std::none_of(list_->begin(), list_->end(), match)) return;
    std::erase_if(Writable(), match);
}

void TweenFinishedEvent::RemoveAllListeners() {
    if (!list_ || Count(false) == 0) return;
    std::erase_if(Writable(), [](const Entry& e) { return !e.persistent; });
}

void TweenFinishedEvent::Invoke() const {
    // This reference also keeps the entries alive if a callback destroys the event itself.
    const std::shared_ptr<std::vector<Entry>> snapshot = list_;
    if (!snapshot) return;
    for (const Entry& e : *snapshot) e.callback();
}

size_t TweenFinishedEvent::Count(bool persistent) const {
    if (!list_) return 0;
    return static_cast<size_t>(
        std::count_if(list_->begin(), list_->end(), [&](const Entry& e) { return e.persistent == persistent; }));
}
