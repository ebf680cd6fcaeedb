/*
 * Loads the sprite a JSON entry names, through Load for a string and LoadSprite for an object.
 */
#include "content/resources/SpriteRecord.h"

#include <nlohmann/json.hpp>

#include "content/resources/ResourceManager.h"

namespace BX {

std::shared_ptr<engine::Sprite> LoadSpriteRecord(const nlohmann::json& entry) {
    ResourceManager* rm = ResourceManager::Instance();
    if (!rm) return nullptr;
    if (entry.is_string()) return rm->Load<engine::Sprite>(entry.get<std::string>());
    // An object without "sheet" passes an empty name, so LoadSprite guesses the sheet from the
    // sprite.
    if (entry.is_object())
        return rm->LoadSprite(entry.value("sheet", std::string()), entry.value("sprite", std::string()), true);
    return nullptr;
}

}  // namespace BX
