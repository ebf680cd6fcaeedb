// Global shader state: textures, floats and keywords every draw sees. Main thread only.
#include <map>
#include <set>

#include "platform/engine/Material.h"

namespace engine {
namespace {

struct Globals {
    std::map<int, std::shared_ptr<Texture>> textures;
    std::map<int, float> floats;
    // The transparent comparator lets find and count take a string_view without building a
    // std::string.
    std::set<std::string, std::less<>> keywords;
};

Globals& TheGlobals() {
    // Never freed, so the textures it holds are not released by static destruction at exit.
    static auto& globals = *new Globals;
    return globals;
}

}  // namespace

void Shader::SetGlobalTexture(int id, std::shared_ptr<Texture> texture) {
    // Null removes the entry, so a cleared global reads the same as one never set.
    if (texture) {
        TheGlobals().textures[id] = std::move(texture);
    } else {
        TheGlobals().textures.erase(id);
    }
}

std::shared_ptr<Texture> Shader::GetGlobalTexture(int id) {
    auto& textures = TheGlobals().textures;
    auto it = textures.find(id);
    return it == textures.end() ? nullptr : it->second;
}

void Shader::SetGlobalFloat(int id, float value) { TheGlobals().floats[id] = value; }

float Shader::GetGlobalFloat(int id) {
    auto& floats = TheGlobals().floats;
    auto it = floats.find(id);
    // Looked up with find, since operator[] would add an entry on a read.
    return it == floats.end() ? 0.0f : it->second;
}

void Shader::EnableKeyword(std::string_view keyword) { TheGlobals().keywords.emplace(keyword); }

void Shader::DisableKeyword(std::string_view keyword) {
    auto& keywords = TheGlobals().keywords;
    // Erased through the iterator: std::set::erase takes no string_view key before C++23.
    if (auto it = keywords.find(keyword); it != keywords.end()) keywords.erase(it);
}

bool Shader::IsKeywordEnabled(std::string_view keyword) { return TheGlobals().keywords.count(keyword) != 0; }

}  // namespace engine
