/*
 * Supplies the default clock; each call of the returned function reads the time anew.
 */
#include "net/stream/MillisecondClock.h"

#include "foundation/time/TimeUtil.h"

namespace BX::Network::skynet {

MillisecondClock SystemMillisecondClock() {
    return [] { return Util::TimeUtil::GetMilliseconds(); };
}

}  // namespace BX::Network::skynet
