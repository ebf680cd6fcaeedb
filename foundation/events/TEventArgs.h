#pragma once
// TEventArgs<T>: one pool of idle argument records per record type, for the main thread.
// A record taken with Get() belongs to the taker until Recycle() hands it back cleared.
#include <memory>
#include <type_traits>
#include <vector>

#include "foundation/events/GameEventArgs.h"

namespace varnelo::Event {

template <class T>
class TEventArgs {
    static_assert(std::is_base_of_v<GameEventArgs, T> && std::is_default_constructible_v<T>,
                  "TEventArgs pools GameEventArgs records with a parameterless constructor");

public:
    // An idle record (already cleared when it was recycled), or a new one.
    static std::unique_ptr<T> Get() {
        auto& cache = Cache();
        if (cache.empty()) return std::make_unique<T>();
        std::unique_ptr<T> args = std::move(cache.back());
        cache.pop_back();
        return args;
    }

    // Clears the record, keeps it for the next Get() and empties the caller's variable.
    static void Recycle(std::unique_ptr<T>& args) {
        if (!args) return;
        args->Clear();
        Cache().push_back(std::move(args));
        args.reset();
    }

    static size_t IdleCount() { return Cache().size(); }

private:
    static std::vector<std::unique_ptr<T>>& Cache() {
        static std::vector<std::unique_ptr<T>> cache;
        return cache;
    }
};

}  // namespace varnelo::Event
