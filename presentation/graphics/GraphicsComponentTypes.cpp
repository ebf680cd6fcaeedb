/*
 * Teaches the object tree to build the graphics components from JSON records.
 * RegisterGraphicsTypes hands over one factory per type name; a factory adds its component to the
 * scene object, copies the fields it recognises and returns the component. Missing or wrongly
 * typed fields are skipped, so the component's own defaults stay.
 */
#include "presentation/graphics/GraphicsComponentTypes.h"

#include <nlohmann/json.hpp>

#include "content/resources/ResourceManager.h"
#include "foundation/debug/Debug.h"
#include "platform/engine/ObjectTree.h"
#include "presentation/graphics/TextureSpriteRenderer.h"
#include "presentation/graphics/WaterRipple.h"
#include "presentation/graphics/WaterSurface.h"

namespace BX::Presentation {
namespace {

using json = nlohmann::json;

// Leaves `into` untouched when the key is missing or its value is not a number, so a bad record
// keeps the default.
void ReadFloat(const json& d, const char* key, float& into) {
    if (auto it = d.find(key); it != d.end() && it->is_number()) into = it->get<float>();
}

}  // namespace

void RegisterGraphicsTypes() {
    engine::ComponentTypes::Register("TextureSpriteRenderer", [](engine::SceneObject& o, const json& d) {
        auto* c = o.AddComponent<TextureSpriteRenderer>();
        if (auto it = d.find("TexutreRes"); it != d.end() && it->is_string()) {
            if (ResourceManager* rm = ResourceManager::Instance())
                c->TexutreRes = rm->Load<engine::Texture2D>(it->get<std::string>());
            // Also reached when there is no resource manager, since the texture is then still
            // null; the component is returned all the same.
            if (!c->TexutreRes) Debug::LogError("[TextureSpriteRenderer] no texture " + it->get<std::string>());
        }
        // Needs exactly two numbers: [64] or [64, "32"] leaves the size as it was.
        if (auto it = d.find("CurrentSpriteSize");
            it != d.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number())
            c->CurrentSpriteSize = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        return c;
    });
    engine::ComponentTypes::Register("WaterSurface", [](engine::SceneObject& o, const json& d) {
        auto* c = o.AddComponent<WaterSurface>();
        ReadFloat(d, "parentScaleX", c->parentScaleX);
        ReadFloat(d, "parentScaleY", c->parentScaleY);
        return c;
    });
    engine::ComponentTypes::Register("WaterRipple",
                                     [](engine::SceneObject& o, const json&) { return o.AddComponent<WaterRipple>(); });
}

}  // namespace BX::Presentation
