#pragma once
// The memory figures the frame statistics and the performance report read. There is no
// engine allocator or garbage-collected runtime here, so the process stands in:
//   reserved  - bytes the allocator holds from the system (malloc arenas and mapped
//               blocks, mallinfo2), the engine's "reserved" figure;
//   allocated - bytes handed out by the allocator and not freed, the "allocated" figure;
//   managed   - bytes in use on a garbage-collected heap: none natively (0) until a host
//               (the Lua state's owner) installs its own reading.
// Tests install fixed figures. Readable from the main thread.
#include <cstdint>
#include <functional>
#include <memory>

namespace BX::Performance {

class IMemoryReport {
public:
    virtual ~IMemoryReport() = default;
    virtual int64_t ReservedBytes() = 0;
    virtual int64_t AllocatedBytes() = 0;
    virtual int64_t ManagedHeapBytes() = 0;
};

class ProcessMemoryReport final : public IMemoryReport {
public:
    int64_t ReservedBytes() override;
    int64_t AllocatedBytes() override;
    // The installed managed-heap reading, else 0.
    int64_t ManagedHeapBytes() override;
    static void SetManagedHeapSource(std::function<int64_t()> source);
};

// The report in use (a ProcessMemoryReport until replaced); a null argument restores it.
IMemoryReport& CurrentMemoryReport();
void SetMemoryReport(std::shared_ptr<IMemoryReport> report);

}  // namespace BX::Performance
