#include "platform/engine/MainThread.h"

#include <atomic>
#include <thread>

namespace engine {
namespace {
std::atomic<std::thread::id>& MainId() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}
// Touch at static initialisation so the id is the loading thread's.
[[maybe_unused]] const bool kInit = (MainId(), true);
}  // namespace

void MarkMainThread() { MainId().store(std::this_thread::get_id()); }
bool IsMainThread() { return MainId().load() == std::this_thread::get_id(); }

}  // namespace engine
