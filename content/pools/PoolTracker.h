#pragma once
// BX::Pool::PoolTracker: diagnostics counters per pool name. Nothing in the system
// calls it; it is there for whoever wants to watch pools. Main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "content/pools/PoolTypes.h"
#include "foundation/singleton/Singleton.h"

namespace BX::Pool {

class PoolTracker : public Singleton<PoolTracker> {
public:
    struct UserData {
        std::string name;
        int32_t getCount = 0;
        int32_t recycleCount = 0;
        int32_t recycleErrorCount = 0;
        int32_t spawnCount = 0;
        int32_t unspawnCount = 0;
        int32_t activeCount = 0;
        int32_t inactiveCount = 0;
        int32_t totalCount = 0;
    };

    void OnUse(const std::string& poolName, PoolOperateType eOperate, int32_t intValue = 0, int32_t intValue2 = 0);

    std::map<std::string, UserData> DataDict;
};

}  // namespace BX::Pool
