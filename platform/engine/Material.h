#pragma once
// Shaders, materials and textures of the headless renderer: what a draw would use, kept
// as data. Shaders are found by name (a headless engine has every shader: the first
// Find of a name makes it, later ones give the same shader); shader properties are
// named by ids from PropertyToID; a material keeps float properties by id and its
// enabled keywords. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/Asset.h"

namespace engine {

// Whether an object may be saved with a scene or into a build.
enum class HideFlags : uint8_t {
    None = 0,
    DontSaveInEditor = 1 << 0,
    DontSaveInBuild = 1 << 1,
    DontUnloadUnusedAsset = 1 << 2,
    DontSave = DontSaveInEditor | DontSaveInBuild | DontUnloadUnusedAsset,
};

class Shader final : public Asset {
public:
    // The shader of that name, made on first use; nullptr for an empty name.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // The id of a shader property name: the same id for the same name in the whole run.
    static int PropertyToID(std::string_view name);

    explicit Shader(std::string name) : Asset(std::move(name)) {}
};

class Texture : public Asset {
public:
    Texture(std::string name = {}, int width = 0, int height = 0)
        : Asset(std::move(name)), width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
};

class Material final : public Asset {
public:
    explicit Material(std::shared_ptr<Shader> shader, std::string name = {})
        : Asset(std::move(name)), shader_(std::move(shader)) {}

    const std::shared_ptr<Shader>& shader() const { return shader_; }

    // A property never set reads as 0.
    float GetFloat(int id) const;
    void SetFloat(int id, float value) { floats_[id] = value; }
    bool HasFloat(int id) const { return floats_.count(id) != 0; }

    void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;

    HideFlags hideFlags = HideFlags::None;

private:
    std::shared_ptr<Shader> shader_;
    std::unordered_map<int, float> floats_;
    std::unordered_set<std::string> keywords_;
};

}  // namespace engine
