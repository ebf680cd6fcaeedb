/*
 * Decodes sprite settings records and answers lookups by name hash. FromJson, reached through the
 * registered decoder, checks one record; LoadAllSpritesInfos gathers the decoded objects into a
 * single shared table sorted by the hash of each info's name. Sheet lookups search that table,
 * loading it first while it is empty, and sprite lookups search one sheet's sorted atlasHash.
 * BXResourcePath is a separate index from file name to path, filled by LoadAssetPath.
 */
#include "content/resources/BXSpritesInfo.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "content/bundles/BundleManager.h"
#include "content/resources/NameHash.h"
#include "content/resources/ResourceManager.h"
#include "foundation/text/AsciiCase.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/JsonInteger.h"

namespace BX {
namespace {

struct Table {
    bool built = false;
    std::vector<std::pair<int64_t, std::shared_ptr<BXSpritesInfo>>> entries;  // ascending key
};
Table& TheTable() {
    static Table t;
    return t;
}

std::string Lower(std::string_view s) { return Text::AsciiLower(s); }

// The kept material, made again when it is missing or was destroyed.
const std::shared_ptr<engine::Material>& DefaultMaterial(std::shared_ptr<engine::Material>& kept, const char* name,
                                                         bool maskInUV2) {
    // The pointer can outlive the engine object, so non-null is not enough. The result refers to
    // the caller's static slot, so a reference kept from before shows the remade material.
    if (kept && engine::IsLive(kept.get())) return kept;
    kept = std::make_shared<engine::Material>(engine::Shader::Find(BXSpritesInfo::DEFAULT_SHADER_NAME), name);
    kept->hideFlags = engine::HideFlags::DontSaveInEditor | engine::HideFlags::DontSaveInBuild;
    if (maskInUV2)
        kept->EnableKeyword("MASKINUV2");
    else
        kept->DisableKeyword("MASKINUV2");
    return kept;
}

}  // namespace

const std::shared_ptr<engine::Material>& BXSpritesInfo::defaultMaterial() {
    static std::shared_ptr<engine::Material> s_DefaultMaterial;
    return DefaultMaterial(s_DefaultMaterial, "Default BXSpritesInfo Material", false);
}

const std::shared_ptr<engine::Material>& BXSpritesInfo::defaultMaterialUV2() {
    static std::shared_ptr<engine::Material> s_DefaultMaterialUV2;
    return DefaultMaterial(s_DefaultMaterialUV2, "Default BXSpritesInfo Material(UV2)", true);
}

std::shared_ptr<BXSpritesInfo> BXSpritesInfo::FromJson(std::string name, const std::string& json) {
    // With exceptions off, malformed text gives a discarded value, which is no object and so ends
    // as null.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) return nullptr;
    // A "type" that is not text is no sprite info (reading it as text would throw).
    auto type = doc.find("type");
    if (type == doc.end() || !type->is_string() || type->get_ref<const std::string&>() != "BXSpritesInfo")
        return nullptr;
    auto info = std::make_shared<BXSpritesInfo>(std::move(name));
    try {
        // A value of the wrong kind makes the json library throw; the catch turns that into null,
        // so one bad element refuses the whole record.
        for (auto& h : doc.value("atlasHash", nlohmann::json::array())) info->atlasHash.push_back(engine::GetInteger<int32_t>(h));
        for (auto& p : doc.value("needPolygon", nlohmann::json::array())) info->needPolygon.push_back(p.get<bool>());
        for (auto& t : doc.value("trimming", nlohmann::json::array())) {
            std::array<float, 4> v{};
            // Absent numbers stay 0 and those after the fourth are dropped: [1, 2] gives {1, 2, 0,
            // 0}.
            for (size_t i = 0; i < 4 && i < t.size(); ++i) v[i] = t[i].get<float>();
            info->trimming.push_back(v);
        }
        if (doc.contains("maskInfo") && doc["maskInfo"].is_object()) {
            info->maskInfo.maskTexture = doc["maskInfo"].value("maskTexture", std::string());
            info->maskInfo.maskInUV2 = doc["maskInfo"].value("maskInUV2", false);
        }
    } catch (const std::exception&) {
        return nullptr;
    }
    // Lookups are binary searches; the per-sprite arrays follow the hashes' order.
    if (!std::is_sorted(info->atlasHash.begin(), info->atlasHash.end())) return nullptr;
    // Short arrays are padded and long ones cut, so an index found in atlasHash is valid in all
    // three. With 3 hashes and 1 trimming entry, the last two sprites get zeros.
    info->needPolygon.resize(info->atlasHash.size(), false);
    info->trimming.resize(info->atlasHash.size(), std::array<float, 4>{});
    return info;
}

void BXSpritesInfo::RegisterDecoder() {
    engine::AssetBundle::RegisterSettingsDecoder("BXSpritesInfo", [](const std::string& name, const std::string& json) {
        return std::static_pointer_cast<engine::Asset>(FromJson(name, json));
    });
}

void BXSpritesInfo::LoadAllSpritesInfos() {
    ResourceManager* rm = ResourceManager::Instance();
    // Keeps the present table; while that has no entries, the next lookup tries again.
    if (!rm || !rm->IsReady()) return;
    std::vector<std::shared_ptr<engine::Asset>> objects;
    std::vector<std::string> keys;
    rm->LoadAllInFolder("", ".asset", false, &Resource::IsAssetOf<BXSpritesInfo>, objects, &keys);
    Table fresh;
    fresh.built = true;
    fresh.entries.reserve(objects.size());
    for (size_t i = 0; i < objects.size() && i < keys.size(); ++i) {
        auto info = std::dynamic_pointer_cast<BXSpritesInfo>(objects[i]);
        if (!info || !engine::IsLive(info.get())) continue;
        // Drops the 19 characters of "assets/bxresources/": assets/bxresources/ui/icons.asset
        // gives ui/icons, then the sheet name ui/icons.png.
        std::string rel = keys[i].size() > 19 ? keys[i].substr(19) : std::string();
        if (auto dot = rel.rfind('.'); dot != std::string::npos) rel.resize(dot);
        info->sheetName = rel + ".png";
        fresh.entries.emplace_back(Resource::AbsNameHash(Resource::NameHash(info->name())), info);
    }
    // GetSpritesInfo needs ascending keys for its binary search. Stability keeps equal keys in
    // load order, so it returns the first one loaded.
    std::stable_sort(fresh.entries.begin(), fresh.entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    TheTable() = std::move(fresh);
}

size_t BXSpritesInfo::TableSize() { return TheTable().entries.size(); }

std::optional<std::string> BXSpritesInfo::GuessSheetname(std::string_view sprite) {
    if (TheTable().entries.empty()) LoadAllSpritesInfos();
    if (sprite.empty() || !TheTable().built) return std::nullopt;
    int32_t h = Resource::NameHash(sprite);
    // Goes through the sheets in ascending key order; a hash found in several sheets yields the
    // one with the lowest key.
    for (const auto& [key, info] : TheTable().entries)
        if (info->Contains(h)) return info->sheetName;
    return std::nullopt;
}

std::shared_ptr<BXSpritesInfo> BXSpritesInfo::GetSpritesInfo(std::string_view name) {
    if (TheTable().entries.empty()) LoadAllSpritesInfos();
    int64_t key = Resource::AbsNameHash(Resource::NameHash(name));
    auto& e = TheTable().entries;
    // Stops at the first key not below the wanted one: with keys 10 and 20, looking for 15 stops
    // at 20 and fails the equality test.
    auto it = std::lower_bound(e.begin(), e.end(), key, [](const auto& p, int64_t k) { return p.first < k; });
    return it != e.end() && it->first == key ? it->second : nullptr;
}

void BXSpritesInfo::GetSpriteInfo(std::string_view sprite, std::array<float, 4>& trim, bool& polygon) const {
    // Reset first, so an empty or unknown name gives zero trim and no polygon, not the caller's
    // old values.
    trim = {0, 0, 0, 0};
    polygon = false;
    if (sprite.empty() || atlasHash.empty()) return;
    int32_t h = Resource::NameHash(sprite);
    auto it = std::lower_bound(atlasHash.begin(), atlasHash.end(), h);
    if (it == atlasHash.end() || *it != h) return;
    size_t k = static_cast<size_t>(it - atlasHash.begin());
    trim = trimming[k];
    polygon = needPolygon[k];
}

bool BXSpritesInfo::Contains(int32_t hash) const { return std::binary_search(atlasHash.begin(), atlasHash.end(), hash); }

// ---- BXResourcePath ----

namespace {
std::unique_ptr<BXResourcePath>& PathInstance() {
    static std::unique_ptr<BXResourcePath> p;
    return p;
}
}  // namespace

BXResourcePath* BXResourcePath::Instance() {
    if (!PathInstance()) PathInstance() = std::make_unique<BXResourcePath>();
    return PathInstance().get();
}

// Pointers from Instance() dangle after this; the next Instance() starts with an empty index.
void BXResourcePath::DestroyInstance() { PathInstance().reset(); }

void BXResourcePath::LoadAssetPath(std::string_view dir) {
    // dir brings its own leading slash: "/Lua" gives the prefix assets/bxresources/lua.
    std::string prefix = Lower(std::string("Assets/BXResources") + std::string(dir));
    std::vector<std::string> keys;
    BundleManager::Instance()->Asset2AssetBundle.ForEach([&](const std::string& key, const std::string&) {
        if (key.compare(0, prefix.size(), prefix) == 0) keys.push_back(key);
    });
    for (const std::string& key : keys) {
        std::string file = key.substr(key.find_last_of('/') + 1);
        int32_t h = Resource::NameHash(file);
        // The hash covers the file name alone, so one name in two folders, or a second call for
        // the same folder, ends here.
        if (assetPathDic.count(h))
            throw std::runtime_error("An item with the same key has already been added. Key: " + std::to_string(h));
        assetPathDic.emplace(h, key.size() > 19 ? key.substr(19) : std::string());
    }
}

std::optional<std::string> BXResourcePath::GetAssetPath(std::string_view name) const {
    // The name needs its extension, as the index hashes everything after the last slash.
    int32_t h = Resource::NameHash(Lower(name));
    auto it = assetPathDic.find(h);
    return it == assetPathDic.end() ? std::nullopt : std::optional<std::string>(it->second);
}

}  // namespace BX
