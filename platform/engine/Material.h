#pragma once
// Shaders, materials and textures of the headless renderer: what a draw would use, kept
// as data. Shaders are found by name (a headless engine has every shader: the first
// Find of a name makes it, later ones give the same shader); shader properties are
// named by ids from PropertyToID; a material keeps float, vector (colours are vectors)
// and texture properties by id and its enabled keywords. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/Asset.h"
#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace engine {

// Whether an object is shown, edited or saved by the authoring tool, saved into a build,
// or kept by an unload of unused assets. Stored and compared by value (20 is "not saved
// in the editor, not saved in a build").
enum class HideFlags : uint8_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = DontSaveInEditor | DontSaveInBuild | DontUnloadUnusedAsset,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
    return static_cast<HideFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

class Shader final : public Asset {
public:
    // The shader of that name, made on first use; nullptr for an empty name or one
    // marked missing.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // The id of a shader property name: the same id for the same name in the whole run.
    static int PropertyToID(std::string_view name);
    // Test hook: a build that lacks the shader (Find gives nullptr until it is unmarked).
    static void SetMissing(std::string_view name, bool missing);

    // Shader state every draw sees (ShaderGlobals.cpp): textures and floats by property
    // id and enabled keywords. A texture never set reads as nullptr.
    static void SetGlobalTexture(int id, std::shared_ptr<Texture> texture);
    static std::shared_ptr<Texture> GetGlobalTexture(int id);
    // Global floats by property id; one never set reads as 0.
    static void SetGlobalFloat(int id, float value);
    static float GetGlobalFloat(int id);
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);

    explicit Shader(std::string name) : Asset(std::move(name)) {}

    // Whether the device can run the shader (a test marks one unsupported).
    bool isSupported = true;
};

class Material final : public Asset {
public:
    explicit Material(std::shared_ptr<Shader> shader, std::string name = {})
        : Asset(std::move(name)), shader_(std::move(shader)) {}

    // A copy: a new object (own instance id and handle) with the same shader, name,
    // properties, keywords and hide flags (the engine's new Material(material)).
    Material(const Material& other)
        : Asset(other.name()), hideFlags(other.hideFlags), shader_(other.shader_), floats_(other.floats_),
          vectors_(other.vectors_), textures_(other.textures_), keywords_(other.keywords_) {}
    Material& operator=(const Material&) = delete;

    const std::shared_ptr<Shader>& shader() const { return shader_; }

    // A property never set reads as 0.
    float GetFloat(int id) const;
    void SetFloat(int id, float value) { floats_[id] = value; }
    bool HasFloat(int id) const { return floats_.count(id) != 0; }

    // A vector never set reads as (0, 0, 0, 0); a texture never set as nullptr.
    Vector4 GetVector(int id) const;
    void SetVector(int id, Vector4 value) { vectors_[id] = value; }
    bool HasVector(int id) const { return vectors_.count(id) != 0; }
    Color GetColor(int id) const {
        Vector4 v = GetVector(id);
        return {v.x, v.y, v.z, v.w};
    }
    void SetColor(int id, Color c) { SetVector(id, {c.r, c.g, c.b, c.a}); }
    std::shared_ptr<Texture> GetTexture(int id) const;
    void SetTexture(int id, std::shared_ptr<Texture> texture) { textures_[id] = std::move(texture); }
    bool HasTexture(int id) const { return textures_.count(id) != 0; }
    // The texture property "_MainTex".
    std::shared_ptr<Texture> mainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture> texture);

    void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;

    HideFlags hideFlags = HideFlags::None;

private:
    std::shared_ptr<Shader> shader_;
    std::unordered_map<int, float> floats_;
    std::unordered_map<int, Vector4> vectors_;
    std::unordered_map<int, std::shared_ptr<Texture>> textures_;
    std::unordered_set<std::string> keywords_;
};

}  // namespace engine
