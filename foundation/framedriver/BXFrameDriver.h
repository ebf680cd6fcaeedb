#pragma once
// One engine callback of each kind (update, late update, fixed step) passed on to every
// registered object, newest registration first; a lite update every 10th frame.
#include <exception>
#include <vector>

#include "foundation/singleton/SingletonManager.h"

namespace BX::FrameDriver {

class IBXUpdate {
public:
    virtual ~IBXUpdate() = default;
    virtual void BXUpdate() = 0;
};
class IBXLiteUpdate {
public:
    virtual ~IBXLiteUpdate() = default;
    virtual void BXLiteUpdate() = 0;
};
class IBXLateUpdate {
public:
    virtual ~IBXLateUpdate() = default;
    virtual void BXLateUpdate() = 0;
};
class IBXFixedUpdate {
public:
    virtual ~IBXFixedUpdate() = default;
    virtual void BXFixedUpdate() = 0;
};

namespace detail {
// Registrations in order, oldest first; walks go from the back. A removal during a walk
// leaves a hole that is closed after the walk, so the walk never touches a removed
// entry and every other entry still gets its call; an entry added during a walk is
// first called in the next walk. Walks may nest (a call that drives the list again): holes
// are closed when the outermost walk ends. An entry whose call throws is logged and the
// walk goes on with the next.
void ReportFailedCall(const char* what);

template <class I>
class DriverList {
public:
    void Add(I* item) { items_.push_back(item); }
    void Remove(I* item) {
        for (size_t i = items_.size(); i-- > 0;)
            if (items_[i] == item) {
                if (walking_) {
                    items_[i] = nullptr;
                    holes_ = true;
                } else {
                    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return;
            }
    }
    template <class Fn>
    void Walk(Fn&& call) {
        struct Guard {
            DriverList* l;
            ~Guard() {
                if (--l->walking_ == 0) l->Compact();
            }
        } guard{this};
        ++walking_;
        for (size_t i = items_.size(); i-- > 0;) {
            I* item = items_[i];
            if (!item) continue;
            try {
                call(item);
            } catch (const std::exception& e) {
                ReportFailedCall(e.what());
            } catch (...) {
                ReportFailedCall("unknown exception");
            }
        }
    }
    size_t size() const {
        size_t n = 0;
        for (I* p : items_) n += p != nullptr;
        return n;
    }

private:
    void Compact() {
        if (!holes_) return;
        std::erase(items_, nullptr);
        holes_ = false;
    }
    std::vector<I*> items_;
    int walking_ = 0;  // nesting depth of walks in progress
    bool holes_ = false;
};
}  // namespace detail

class BXFrameDriver final : public SingletonManager<BXFrameDriver> {
public:
    static constexpr int LiteUpdateFPS = 10;

    // Adds the object to the list of every driver interface it implements.
    template <class T>
    void Register(T* entity) {
        if constexpr (std::is_base_of_v<IBXUpdate, T>) updateList.Add(entity);
        if constexpr (std::is_base_of_v<IBXLiteUpdate, T>) liteUpdateList.Add(entity);
        if constexpr (std::is_base_of_v<IBXLateUpdate, T>) lateUpdateList.Add(entity);
        if constexpr (std::is_base_of_v<IBXFixedUpdate, T>) fixedUpdateList.Add(entity);
    }
    template <class T>
    void Unregister(T* entity) {
        if constexpr (std::is_base_of_v<IBXUpdate, T>) updateList.Remove(entity);
        if constexpr (std::is_base_of_v<IBXLiteUpdate, T>) liteUpdateList.Remove(entity);
        if constexpr (std::is_base_of_v<IBXLateUpdate, T>) lateUpdateList.Remove(entity);
        if constexpr (std::is_base_of_v<IBXFixedUpdate, T>) fixedUpdateList.Remove(entity);
    }

    void LiteUpdate();
    int currentFrame() const { return currentFrame_; }
    size_t UpdateCount() const { return updateList.size(); }

    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    int currentFrame_ = 0;
    detail::DriverList<IBXUpdate> updateList;
    detail::DriverList<IBXLiteUpdate> liteUpdateList;
    detail::DriverList<IBXLateUpdate> lateUpdateList;
    detail::DriverList<IBXFixedUpdate> fixedUpdateList;
};

// For components the driver steps while they are enabled: register from OnEnable and
// unregister from OnDisable. The driver may be gone first when the application quits.
template <class T>
void RegisterWhileEnabled(T* entity) {
    if (auto* driver = BXFrameDriver::Instance()) driver->Register(entity);
}
template <class T>
void UnregisterOnDisable(T* entity) {
    if (auto* driver = BXFrameDriver::Existing()) driver->Unregister(entity);
}

}  // namespace BX::FrameDriver
