// Material entries of bundles: JSON {"shader": name, "floats": {property: value},
// "colors": {property: [r, g, b, a]}, "keywords": [name, ...]}, every key optional.
#include "platform/engine/MaterialAsset.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace engine {

// A missing or non-string "shader" does not reject the record: the lookup then runs with an empty
// name. Values of the wrong kind are skipped one by one, so a bad property leaves the others in
// place.
std::shared_ptr<Material> DecodeMaterial(const std::string& name, std::string_view json) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so takes the same error path as valid JSON such as [1].
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) {
        Log::Error("[Material] " + name + " is not a material record");
        return nullptr;
    }
    const auto shader = doc.find("shader");
    auto material = std::make_shared<Material>(
        Shader::Find(shader != doc.end() && shader->is_string() ? shader->get<std::string>() : std::string()), name);
    if (auto floats = doc.find("floats"); floats != doc.end() && floats->is_object())
        for (const auto& [key, value] : floats->items())
            if (value.is_number()) material->SetFloat(Shader::PropertyToID(key), value.get<float>());
    if (auto colors = doc.find("colors"); colors != doc.end() && colors->is_object())
        for (const auto& [key, value] : colors->items()) {
            if (!value.is_array() || value.size() != 4) continue;
            float c[4];
            bool ok = true;
            for (size_t i = 0; i < 4; ++i) {
                // Once ok is false it stays false, which keeps get from throwing on a non-number;
                // [1, "x", 0, 1] therefore sets no colour at all.
                ok = ok && value[i].is_number();
                c[i] = ok ? value[i].get<float>() : 0.0f;
            }
            if (ok) material->SetVector(Shader::PropertyToID(key), {c[0], c[1], c[2], c[3]});
        }
    if (auto keywords = doc.find("keywords"); keywords != doc.end() && keywords->is_array())
        for (const auto& k : *keywords)
            if (k.is_string()) material->EnableKeyword(k.get<std::string>());
    return material;
}

}  // namespace engine
