#pragma once
// Built-in resources: assets shipped inside the application, found by name (no
// extension), e.g. the text asset "Configuration" or the settings record "BXResourceData".
// The application (or a test) registers them; Load hands out shared assets.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Asset.h"

namespace engine {

class Resources {
public:
    static void Register(std::string name, std::shared_ptr<Asset> asset);
    static void RegisterText(std::string name, std::string_view text);
    static void Unregister(std::string_view name);
    static void Clear();

    static std::shared_ptr<Asset> Load(std::string_view name);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view name) {
        return std::dynamic_pointer_cast<T>(Load(name));
    }
    // Number of Load calls so far (tests check that a missing resource is not retried).
    static int loadCount();
};

}  // namespace engine
