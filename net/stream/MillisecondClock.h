#pragma once
// The game-server connection's clock: unsigned 32-bit milliseconds that wrap. The
// transports take one at construction so tests can drive time by hand; the default is
// the wall clock of TimeUtil::GetMilliseconds.
#include <cstdint>
#include <functional>

namespace BX::Network::skynet {

using MillisecondClock = std::function<uint32_t()>;

// TimeUtil::GetMilliseconds as a MillisecondClock.
MillisecondClock SystemMillisecondClock();

}  // namespace BX::Network::skynet
