// The bundle body past its header: the input is the payload, and the target writes a
// header whose length and checksum match it, so every input reaches the entry table and
// the asset decoders (textures, sprite sheets, audio clips, settings records, JSON
// assets). Seeds are the payloads of bundles made by tools/bundle-builder.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "content/resources/BXSpritesInfo.h"
#include "presentation/animation/BXAnimatorData.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::Log::SetConsoleLevel(99);
        BX::BXSpritesInfo::RegisterDecoder();
        BX::Animation::BXAnimatorData::RegisterDecoder();
        return true;
    }();
    (void)ready;
    std::vector<uint8_t> file = {'B', 'X', 'B', 'D', 1, 0, 0, 0};
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    for (int i = 0; i < 8; ++i) file.push_back(static_cast<uint8_t>(uint64_t(size) >> (8 * i)));
    file.insert(file.end(), data, data + size);

    auto bundle = engine::AssetBundle::LoadFromMemory(file, "fuzz");
    if (!bundle) return 0;
    for (const auto& name : bundle->GetAllAssetNames()) {
        const auto assets = bundle->LoadAssetWithSubAssets(name);
        for (const auto& asset : assets) {
            if (!asset) std::abort();
            if (auto* sprite = dynamic_cast<engine::Sprite*>(asset.get()); sprite && !sprite->texture()) std::abort();
            if (auto* clip = dynamic_cast<audio::AudioClip*>(asset.get()); clip && (clip->samples() < 0 || !(clip->length() >= 0)))
                std::abort();
        }
        // A texture's bytes are decoded at its first draw, within its header's size.
        if (auto texture = bundle->LoadAsset<engine::Texture2D>(name)) {
            const auto& drawn = texture->uploadedPixels();
            if (!drawn.empty() && drawn.size() != size_t(texture->width()) * size_t(texture->height()) * 4) std::abort();
            engine::Texture2D decoded("fuzz", 1, 1);
            decoded.LoadImage(texture->encoded());
        }
    }
    bundle->Unload(true);
    return 0;
}
