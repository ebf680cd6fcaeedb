#pragma once
// Loaded assets: a name and a type. Concrete asset types derive from Asset.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Handle.h"

namespace engine {

class Asset : public Object {
public:
    explicit Asset(std::string name = {}) : name_(std::move(name)) {}
    ~Asset() override {
        if (weakWatchers_ > 0) watchedFreed_.fetch_add(1, std::memory_order_relaxed);
    }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // Weak holders (a cache keeping assets without owning them) mark the assets they
    // hold, main thread only, so that one count tells them whether any of those has been
    // freed since they last looked, instead of testing every weak reference.
    void AddWeakWatcher() { ++weakWatchers_; }
    void RemoveWeakWatcher() { --weakWatchers_; }
    uint32_t WeakWatchers() const { return weakWatchers_; }
    // Marked assets freed so far (of any holder).
    static uint64_t WatchedFreedCount() { return watchedFreed_.load(std::memory_order_relaxed); }

private:
    std::string name_;
    uint32_t weakWatchers_ = 0;
    static inline std::atomic<uint64_t> watchedFreed_{0};
};

// Raw bytes of a text or binary file (".txt", ".json", ".bytes", ".csv" ...).
class TextAsset final : public Asset {
public:
    TextAsset(std::string name, std::vector<uint8_t> bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace engine
