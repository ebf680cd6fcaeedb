// The skeletal runtime's readers on arbitrary bytes: skeleton files (read, written back
// and read again, which must give the same bytes) and atlas texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/engine/Log.h"
#include "platform/skeleton/AtlasText.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetConsoleLevel(99), true);
    (void)quiet;
    std::span<const uint8_t> bytes(data, size);
    std::string error;
    if (auto d = skeleton::SkeletonFile::Read(bytes, {}, 1, &error)) {
        const auto written = skeleton::SkeletonFile::Write(*d);
        auto again = skeleton::SkeletonFile::Read(written, {}, 1, &error);
        if (!again || skeleton::SkeletonFile::Write(*again) != written) std::abort();
        skeleton::Skeleton posed(d);
        for (const auto& skin : d->skins) posed.SetSkin(skin);
        posed.UpdateWorldTransform();
    }
    (void)skeleton::ReadAtlasText(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, &error);
    return 0;
}
