#include "net/stream/MillisecondClock.h"

#include <chrono>

namespace BX::Network::skynet {

MillisecondClock SystemMillisecondClock() {
    return [] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        return static_cast<uint32_t>(ms.count());
    };
}

}  // namespace BX::Network::skynet
