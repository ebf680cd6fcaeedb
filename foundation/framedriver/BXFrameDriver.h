#pragma once
// One engine callback of each kind (update, late update, fixed step) passed on to every
// registered object, newest registration first; a lite update every 10th frame.
#include <cstdint>
#include <exception>
#include <vector>

#include "foundation/singleton/SingletonManager.h"

namespace BX::FrameDriver {

namespace detail {
template <class I>
class DriverList;

// Where an object stands in the driver's list of one interface: the index of its newest
// registration there, kept in the object so that unregistering finds it at once. A copy
// of an object is not registered.
class DriverSlot {
protected:
    DriverSlot() = default;
    DriverSlot(const DriverSlot&) {}
    DriverSlot& operator=(const DriverSlot&) { return *this; }
    ~DriverSlot() = default;

private:
    template <class I>
    friend class DriverList;
    int32_t newestSlot_ = -1;
};
}  // namespace detail

class IBXUpdate : public detail::DriverSlot {
public:
    virtual ~IBXUpdate() = default;
    virtual void BXUpdate() = 0;
};
class IBXLiteUpdate : public detail::DriverSlot {
public:
    virtual ~IBXLiteUpdate() = default;
    virtual void BXLiteUpdate() = 0;
};
class IBXLateUpdate : public detail::DriverSlot {
public:
    virtual ~IBXLateUpdate() = default;
    virtual void BXLateUpdate() = 0;
};
class IBXFixedUpdate : public detail::DriverSlot {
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
//
// Each object keeps the index of its newest registration (DriverSlot), and each
// registration links to the same object's one before it, so a removal (always of the
// newest one) costs a constant amount; holes are closed once they outnumber the
// entries, so walks stay proportional to the live entries and removing any number of
// objects, oldest first included, costs a constant amount each.
void ReportFailedCall(const char* what);

template <class I>
class DriverList {
public:
    void Add(I* item) {
        int32_t& newest = Newest(item);
        items_.push_back(Slot{item, Listed(newest, item) ? newest : -1});
        newest = static_cast<int32_t>(items_.size() - 1);
        ++live_;
    }
    void Remove(I* item) {
        int32_t& newest = Newest(item);
        if (!Listed(newest, item)) return;
        Slot& slot = items_[static_cast<size_t>(newest)];
        newest = slot.before;
        slot.item = nullptr;
        --live_;
        ++holes_;
        if (!walking_ && holes_ > live_) Compact();
    }
    template <class Fn>
    void Walk(Fn&& call) {
        struct Guard {
            DriverList* l;
            ~Guard() {
                if (--l->walking_ == 0 && l->holes_ > l->live_) l->Compact();
            }
        } guard{this};
        ++walking_;
        for (size_t i = items_.size(); i-- > 0;) {
            I* item = items_[i].item;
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
    size_t size() const { return live_; }

private:
    struct Slot {
        I* item;         // null once removed
        int32_t before;  // the same object's registration before this one, or -1
    };

    static int32_t& Newest(I* item) { return static_cast<DriverSlot*>(item)->newestSlot_; }
    // The object's slot index points at it in this list (an index left from another
    // list, of a driver gone, does not).
    bool Listed(int32_t index, const I* item) const {
        return index >= 0 && static_cast<size_t>(index) < items_.size() && items_[static_cast<size_t>(index)].item == item;
    }

    void Compact() {
        // Every link points to an older entry, whose new position is known by the time it
        // is read; an object's newest registration is its last kept one.
        std::vector<int32_t>& moved = scratch_;
        moved.assign(items_.size(), -1);
        size_t kept = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            Slot slot = items_[i];
            if (!slot.item) continue;
            if (slot.before >= 0) slot.before = moved[static_cast<size_t>(slot.before)];
            moved[i] = static_cast<int32_t>(kept);
            Newest(slot.item) = static_cast<int32_t>(kept);
            items_[kept++] = slot;
        }
        items_.resize(kept);
        holes_ = 0;
    }

    std::vector<Slot> items_;
    std::vector<int32_t> scratch_;
    size_t live_ = 0;
    size_t holes_ = 0;
    int walking_ = 0;  // nesting depth of walks in progress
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
