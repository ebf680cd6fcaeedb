/*
 * Supplies memory figures through one replaceable report, by default one that reads the C
 * allocator's own counters. The managed figure comes from a separately installed function, which
 * stays in place when the report is replaced.
 */
#include "foundation/performance/MemoryReport.h"

#include <malloc.h>

#include <utility>

namespace BX::Performance {

namespace {

std::function<int64_t()>& ManagedSource() {
    static std::function<int64_t()> source;
    return source;
}

std::shared_ptr<IMemoryReport>& Installed() {
    static std::shared_ptr<IMemoryReport> report = std::make_shared<ProcessMemoryReport>();
    return report;
}

}  // namespace

int64_t ProcessMemoryReport::ReservedBytes() {
    const struct mallinfo2 mi = ::mallinfo2();
    // Mapped blocks are counted apart from the arenas, so both figures add hblkhd: arenas of 8 MB
    // plus 2 MB mapped give 10 MB reserved.
    return static_cast<int64_t>(mi.arena + mi.hblkhd);
}

int64_t ProcessMemoryReport::AllocatedBytes() {
    const struct mallinfo2 mi = ::mallinfo2();
    return static_cast<int64_t>(mi.uordblks + mi.hblkhd);
}

int64_t ProcessMemoryReport::ManagedHeapBytes() {
    const auto& source = ManagedSource();
    return source ? source() : 0;
}

void ProcessMemoryReport::SetManagedHeapSource(std::function<int64_t()> source) { ManagedSource() = std::move(source); }

// Do not keep the reference across SetMemoryReport, which may destroy the report behind it.
IMemoryReport& CurrentMemoryReport() { return *Installed(); }

void SetMemoryReport(std::shared_ptr<IMemoryReport> report) {
    Installed() = report ? std::move(report) : std::make_shared<ProcessMemoryReport>();
}

}  // namespace BX::Performance
