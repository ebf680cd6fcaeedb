// Sprite info and sprite atlas JSON from the bundles: the input is a sprite-info record,
// a 0 byte, a sprite atlas record, a 0 byte and a sprite name. Both records go through
// the resource manager (over an in-memory loader), and what comes back is consistent:
// a sprite found is the one asked for, looked-up trimming belongs to a listed sprite.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/resources/BXSpritesInfo.h"
#include "content/resources/IBXResourceLoader.h"
#include "content/resources/NameHash.h"
#include "content/resources/ResourceManager.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

constexpr std::string_view kAtlasKey = "assets/bxresources/ui/fuzz.spriteatlas";
constexpr std::string_view kInfoKey = "assets/bxresources/ui/atlas/common.asset";

// Serves the fuzzed records and, for any sheet, a texture with three sprites.
class MemoryLoader final : public BX::Resource::IBXResourceLoader {
public:
    std::string infoJson, atlasJson;

    bool IsReady() const override { return true; }
    std::shared_ptr<engine::Asset> Load(std::string_view path, BX::Resource::AssetTypeTest type) override {
        if (path != kAtlasKey) return nullptr;
        auto atlas = std::make_shared<engine::DataAsset>("fuzz", engine::AssetType::SpriteAtlas, atlasJson);
        return type(atlas.get()) ? atlas : nullptr;
    }
    std::shared_ptr<std::vector<std::shared_ptr<engine::Asset>>> LoadAll(std::string_view path,
                                                                         BX::Resource::AssetTypeTest type) override {
        if (path.empty() || path == kAtlasKey) return nullptr;
        auto texture = std::make_shared<engine::Texture2D>("sheet", 8, 8);
        auto out = std::make_shared<std::vector<std::shared_ptr<engine::Asset>>>();
        for (const char* name : {"gold", "silver", "gold"}) {
            auto sprite = std::make_shared<engine::Sprite>(name, texture, engine::Rect{0, 0, 4, 4});
            if (type(sprite.get())) out->push_back(sprite);
        }
        return out;
    }
    void LoadAllInFolder(std::string_view, std::string_view ext, BX::Resource::AssetTypeTest type,
                         std::vector<std::shared_ptr<engine::Asset>>& objects, std::vector<std::string>& paths) override {
        if (ext != ".asset") return;
        auto info = BX::BXSpritesInfo::FromJson("common", infoJson);
        if (!info || !type(info.get())) return;
        objects.push_back(info);
        paths.emplace_back(kInfoKey);
    }
    std::shared_ptr<BX::Yield::WaitForAssetLoad> LoadAsync(const std::string&, BX::Resource::AssetTypeTest) override {
        return nullptr;
    }
    std::shared_ptr<BX::Yield::WaitForAllAssetsLoad> LoadAllAsync(const std::string&, BX::Resource::AssetTypeTest) override {
        return nullptr;
    }
    bool Exists(std::string_view path) const override { return path == kAtlasKey || path == kInfoKey; }
    void ForeachAllInFolder(std::string_view, std::string_view, const std::function<void(const std::string&)>&) override {}
};

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Engine* eng = [] {
        engine::Log::SetConsoleLevel(99);
        return new engine::Engine();  // kept for the run: the resource manager lives on its host object
    }();
    static MemoryLoader loader;
    (void)eng;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t cut1 = std::min(all.find('\0'), all.size());
    const std::string_view rest = all.substr(std::min(cut1 + 1, all.size()));
    const size_t cut2 = std::min(rest.find('\0'), rest.size());
    loader.infoJson = std::string(all.substr(0, cut1));
    loader.atlasJson = std::string(rest.substr(0, cut2));
    const std::string sprite(rest.substr(std::min(cut2 + 1, rest.size())));

    // The records themselves: a sprite info keeps its per-sprite arrays as long as its
    // sorted hashes, so every look-up lands inside them.
    if (auto info = BX::BXSpritesInfo::FromJson("common", loader.infoJson)) {
        Check(std::is_sorted(info->atlasHash.begin(), info->atlasHash.end()));
        Check(info->needPolygon.size() == info->atlasHash.size() && info->trimming.size() == info->atlasHash.size());
        std::array<float, 4> trim{};
        bool polygon = false;
        info->GetSpriteInfo(sprite, trim, polygon);
        if (!info->Contains(BX::Resource::NameHash(sprite))) Check(!polygon && trim == (std::array<float, 4>{}));
    }

    BX::ResourceManager* rm = BX::ResourceManager::Instance();
    rm->SetLoader(&loader);
    rm->ClearData();
    BX::BXSpritesInfo::LoadAllSpritesInfos();
    if (auto found = rm->LoadSpriteFromSpriteAtlas("UI/fuzz.spriteatlas", sprite, false)) Check(found->name() == sprite);
    if (auto sheet = BX::BXSpritesInfo::GuessSheetname(sprite)) Check(*sheet == "ui/atlas/common.png");
    if (auto found = rm->LoadSprite("", sprite, false)) Check(found->name() == sprite);
    (void)BX::BXSpritesInfo::GetSpritesInfo("common");
    rm->ClearData();
    return 0;
}
