#pragma once
// Per-sheet sprite data stored beside each sprite sheet as a settings asset (".asset"),
// and the table of all of them, built from the bundles on first need.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Material.h"

namespace BX {

struct MaskInfo {
    std::string maskTexture;
    bool maskInUV2 = false;
};

class BXSpritesInfo final : public engine::Asset {
public:
    static constexpr const char* DEFAULT_SHADER_NAME = "UI/Default(AlphaSplit)";

    // Decodes the settings JSON {"type": "BXSpritesInfo", "atlasHash": [..], "needPolygon": [..],
    // "trimming": [[x,y,z,w], ..], "maskInfo": {"maskTexture": "", "maskInUV2": false}}.
    static std::shared_ptr<BXSpritesInfo> FromJson(std::string name, const std::string& json);
    // Makes bundle loads decode "BXSpritesInfo" settings records into this type.
    static void RegisterDecoder();

    std::vector<int32_t> atlasHash;  // ascending
    std::vector<bool> needPolygon;
    std::vector<std::array<float, 4>> trimming;
    MaskInfo maskInfo;
    std::string sheetName;

    static std::optional<std::string> GuessSheetname(std::string_view sprite);
    static std::shared_ptr<BXSpritesInfo> GetSpritesInfo(std::string_view sheetTextureName);
    static void LoadAllSpritesInfos();
    static size_t TableSize();

    void GetSpriteInfo(std::string_view sprite, std::array<float, 4>& trim, bool& polygon) const;
    bool Contains(int32_t hash) const;
    const MaskInfo& Mask() const { return maskInfo; }

    // The two shared materials of sheet images, on the shader DEFAULT_SHADER_NAME, kept
    // out of scenes and builds (hide flags 20): "Default BXSpritesInfo Material" with the
    // keyword "MASKINUV2" off, and "Default BXSpritesInfo Material(UV2)" with it on. Made
    // on first use and again when the kept one was destroyed.
    static const std::shared_ptr<engine::Material>& defaultMaterial();
    static const std::shared_ptr<engine::Material>& defaultMaterialUV2();

    explicit BXSpritesInfo(std::string name) : engine::Asset(std::move(name)) {}
};

// File name -> its path below the resource root, for a folder the scripts index.
class BXResourcePath {
public:
    static BXResourcePath* Instance();
    static void DestroyInstance();
    // Raises std::runtime_error on a repeated name hash; entries added before it stay.
    void LoadAssetPath(std::string_view dir);
    std::optional<std::string> GetAssetPath(std::string_view name) const;
    size_t Count() const { return assetPathDic.size(); }

private:
    std::unordered_map<int32_t, std::string> assetPathDic;
};

}  // namespace BX
