/*
 * Keeps one process-wide map from name to shared asset; registering fills it, loading looks a name
 * up and counts the attempt. Removing an entry drops only the map's reference, so whoever holds a
 * loaded asset keeps it alive.
 */
#include "platform/engine/Resources.h"

#include <map>

namespace engine {
namespace {
struct Registry {
    // The transparent std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets;
    int loads = 0;
};
Registry& TheRegistry() {
    static Registry r;
    return r;
}
}  // namespace

void Resources::Register(std::string name, std::shared_ptr<Asset> asset) {
    // A name registered twice keeps the later asset.
    TheRegistry().assets[std::move(name)] = std::move(asset);
}

void Resources::RegisterText(std::string name, std::string_view text) {
    auto asset = std::make_shared<TextAsset>(name, std::vector<uint8_t>(text.begin(), text.end()));
    Register(std::move(name), std::move(asset));
}

void Resources::Unregister(std::string_view name) {
    auto& a = TheRegistry().assets;
    if (auto it = a.find(name); it != a.end()) a.erase(it);
}

void Resources::Clear() { TheRegistry().assets.clear(); }

std::shared_ptr<Asset> Resources::Load(std::string_view name) {
    auto& r = TheRegistry();
    // Counted before the lookup, so a miss counts too.
    ++r.loads;
    auto it = r.assets.find(name);
    return it == r.assets.end() ? nullptr : it->second;
}

int Resources::loadCount() { return TheRegistry().loads; }

}  // namespace engine
