/*
 * Holds the registries of shaders, property ids and missing shader names, and the material reads
 * that are more than one line. PropertyToID turns a name into the id that keys a material's
 * property maps, as the main texture methods show. The registries have no lock.
 */
#include "platform/engine/Material.h"

#include <map>
#include <set>

namespace engine {
namespace {

// Shaders and property ids live for the whole run, like the engine's shader cache.
std::map<std::string, std::shared_ptr<Shader>, std::less<>>& Shaders() {
    // Allocated and never freed, so destructors of other static objects can still use the map at
    // exit.
    static auto& shaders = *new std::map<std::string, std::shared_ptr<Shader>, std::less<>>;
    return shaders;
}

std::map<std::string, int, std::less<>>& PropertyIds() {
    static auto& ids = *new std::map<std::string, int, std::less<>>;
    return ids;
}

std::set<std::string, std::less<>>& MissingShaders() {
    static auto& names = *new std::set<std::string, std::less<>>;
    return names;
}

}  // namespace

void Shader::SetMissing(std::string_view name, bool missing) {
    if (missing) {
        MissingShaders().emplace(name);
    } else if (auto it = MissingShaders().find(name); it != MissingShaders().end()) {
        MissingShaders().erase(it);
    }
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    // Marking a name only hides it: a shader made earlier stays in the table, and the same object
    // is found again after unmarking.
    if (name.empty() || MissingShaders().count(name) != 0) return nullptr;
    auto& shaders = Shaders();
    auto it = shaders.find(name);
    if (it == shaders.end()) it = shaders.emplace(std::string(name), std::make_shared<Shader>(std::string(name))).first;
    return it->second;
}

int Shader::PropertyToID(std::string_view name) {
    auto& ids = PropertyIds();
    auto it = ids.find(name);
    // The size is read before the insertion, so ids start at 1 and the third distinct name gets 3.
    // Names are never removed, so no id is given twice.
    if (it == ids.end()) it = ids.emplace(std::string(name), static_cast<int>(ids.size()) + 1).first;
    return it->second;
}

float Material::GetFloat(int id) const {
    auto it = floats_.find(id);
    // A read adds no entry, so HasFloat stays false for a property that was only read.
    return it == floats_.end() ? 0.0f : it->second;
}

Vector4 Material::GetVector(int id) const {
    auto it = vectors_.find(id);
    return it == vectors_.end() ? Vector4{} : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : it->second;
}

std::shared_ptr<Texture> Material::mainTexture() const {
    // Looked up once and kept, which works because a name's id never changes.
    static const int id = Shader::PropertyToID("_MainTex");
    return GetTexture(id);
}

void Material::SetMainTexture(std::shared_ptr<Texture> texture) {
    static const int id = Shader::PropertyToID("_MainTex");
    SetTexture(id, std::move(texture));
}

void Material::DisableKeyword(std::string_view keyword) {
    // The set is keyed by std::string without a lookup by view, hence the temporary. Disabling a
    // keyword that is not enabled does nothing.
    auto it = keywords_.find(std::string(keyword));
    if (it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const { return keywords_.count(std::string(keyword)) != 0; }

}  // namespace engine
