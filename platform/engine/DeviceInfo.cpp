#include "platform/engine/DeviceInfo.h"

#include <mutex>

namespace engine {
namespace {
std::mutex deviceMutex;  // guards Current() only; nothing else is taken inside
DeviceInfo& Current() {
    static DeviceInfo info;
    return info;
}
}  // namespace

DeviceInfo DeviceInfo::Get() {
    std::lock_guard<std::mutex> lock(deviceMutex);
    return Current();
}

void DeviceInfo::Set(DeviceInfo info) {
    std::lock_guard<std::mutex> lock(deviceMutex);
    Current() = std::move(info);
}

}  // namespace engine
