/*
 * Registers three factories under their type names. Each adds its component to the object being
 * built, copies the record's values into public fields and returns the component. A missing key
 * takes the default beside it, while a present key of the wrong type makes nlohmann's value()
 * throw.
 */
#include "content/templates/TemplateComponents.h"

#include <nlohmann/json.hpp>

#include "content/templates/TemplateBatchLoader.h"
#include "content/templates/TemplateLoader.h"
#include "content/templates/TemplateSaver.h"
#include "platform/engine/JsonInteger.h"
#include "platform/engine/ObjectTree.h"

namespace BX::Template {

void RegisterComponentTypes() {
    using json = nlohmann::json;
    engine::ComponentTypes::Register("TemplateLoader", [](engine::SceneObject& o, const json& d) {
        auto* c = o.AddComponent<TemplateLoader>();
        c->templatePath = d.value("templatePath", std::string());
        c->editorOnly = d.value("editorOnly", false);
        c->autoLoad = d.value("autoLoad", false);
        c->autoLoadDelayFrames = engine::IntegerValue(d, "autoLoadDelayFrames", 0);
        return c;
    });
    // These defaults repeat the member initialisers of TemplateBatchLoader (count 1, interval 5,
    // lifetime 3), so a changed default has to be changed in both places.
    engine::ComponentTypes::Register("TemplateBatchLoader", [](engine::SceneObject& o, const json& d) {
        auto* c = o.AddComponent<TemplateBatchLoader>();
        c->folder = d.value("folder", std::string());
        c->templateName = d.value("templateName", std::string());
        c->range = d.value("range", 0.0f);
        c->count = engine::IntegerValue(d, "count", 1);
        c->generateInterval = d.value("generateInterval", 5.0f);
        c->lifeTime = d.value("lifeTime", 3.0f);
        return c;
    });
    // Reads the same four keys with the same defaults as TemplateLoader.
    engine::ComponentTypes::Register("TemplateSaver", [](engine::SceneObject& o, const json& d) {
        auto* c = o.AddComponent<TemplateSaver>();
        c->templatePath = d.value("templatePath", std::string());
        c->editorOnly = d.value("editorOnly", false);
        c->autoLoad = d.value("autoLoad", false);
        c->autoLoadDelayFrames = engine::IntegerValue(d, "autoLoadDelayFrames", 0);
        return c;
    });
}

}  // namespace BX::Template
