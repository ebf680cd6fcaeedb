// The bundle manifest reader and the bundle file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "content/bundles/BundleManifest.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"

// Hands the same bytes to two parsers in turn and, where one accepts them, encodes or loads from
// the result; no output is compared, so only a crash or sanitizer report shows a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Initialising a static runs the call once, before the first input is parsed.
    static const bool quiet = (engine::Log::SetConsoleLevel(99), true);
    (void)quiet;
    std::span<const uint8_t> bytes(data, size);
    if (auto m = BX::Bundle::BundleManifest::CreateFromMemory(bytes)) {
        auto again = BX::Bundle::BundleManifest::Encode(*m);
        (void)again;
    }
    if (auto b = engine::AssetBundle::LoadFromMemory(bytes, "fuzz"))
        for (const auto& name : b->GetAllAssetNames()) (void)b->LoadAssetWithSubAssets(name);
    return 0;
}
