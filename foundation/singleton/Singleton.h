#pragma once
// Base of managers that are plain objects: made on the first Instance(), then Init().
#include <memory>

namespace BX {

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    // The instance, made and initialised on first use. Never null. The instance is
    // stored before Init() runs, so an Init() that reads Instance() gets the same object.
    static T* Instance() {
        if (!instance_) {
            instance_.reset(new T());
            instance_->Init();
        }
        return instance_.get();
    }
    static T* GetInstance() { return Instance(); }
    static bool HasInstance() { return instance_ != nullptr; }

    // Runs UnInit() and forgets the instance; a later Instance() makes a fresh one.
    static void DestroyInstance() {
        if (!instance_) return;
        instance_->UnInit();
        instance_.reset();
    }

    virtual void Init() {}
    virtual void UnInit() {}

private:
    static inline std::unique_ptr<T> instance_;
};

}  // namespace BX
