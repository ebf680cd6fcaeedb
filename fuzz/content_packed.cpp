// Packed multi-file reader: any file content loads or is refused with a log, and every
// entry of a loaded table reads back (plain or through its scrambled twin). A repeated
// name reads the first entry of that name.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "content/packed/VFS.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        engine::Log::SetConsoleLevel(99);
        return "/tmp/bx-fuzz-packed-" + std::to_string(::getpid()) + ".vfs";
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    auto vfs = BX::Util::VFS::Load(path);
    if (vfs) {
        int64_t total = 0;
        std::set<std::string> seen;
        for (const auto& name : vfs->GetNames()) {
            if (!seen.insert(name).second) continue;
            auto bytes = vfs->Get(name);
            if (!bytes) __builtin_trap();
            total += static_cast<int64_t>(bytes->size());
            vfs->Get(name + ".txt");
        }
        if (vfs->HeaderOffset() + total > static_cast<int64_t>(size)) __builtin_trap();
    }
    return 0;
}
