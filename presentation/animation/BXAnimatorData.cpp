/*
 * Reads slots from settings JSON, binds them to processors for one object, and writes curve values
 * through those processors. Init's list runs parallel to animatorData, and Apply pairs the two by
 * index. The caller keeps the list and the time, so one asset can drive several objects.
 */
#include "presentation/animation/BXAnimatorData.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "foundation/debug/Debug.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/JsonInteger.h"

namespace BX::Animation {

ProcessorList BXAnimatorData::Init(engine::SceneObject* object) const {
    ProcessorList processors(animatorData.size());
    for (size_t i = 0; i < animatorData.size(); ++i) {
        const BXAnimatorDataSlot& slot = animatorData[i];
        // The first earlier slot with the same kind and path: share its entry, even empty.
        size_t j = 0;
        while (j < i && (animatorData[j].type != slot.type || animatorData[j].path != slot.path)) ++j;
        if (j < i) {
            processors[i] = processors[j];
        } else if (auto p = BXAnimatorProcessor::GetProcessor(slot.type); p && p->InitSceneObject(object, slot.path)) {
            processors[i] = std::move(p);
        }
        // Runs for a shared processor too, because each slot brings its own property key.
        if (processors[i]) processors[i]->InitProperty(slot.property);
    }
    return processors;
}

float BXAnimatorData::CurveTime(float time) const {
    // The negated test also catches a NaN length, before the division.
    if (!(length > 0)) {
        if (!lengthReported_) {
            lengthReported_ = true;
            BX::Debug::LogError("[BXAnimatorData] " + name() + " has a length of 0 or less; its curves are read at 0");
        }
        return 0;
    }
    float t = time / length;
    // Subtracting the floor wraps negative times as well: with length 2, time 5 gives 2.5 - 2 =
    // 0.5, read at 1, and time -0.5 gives 0.75, read at 1.5.
    t = mode == kModeOnce ? std::clamp(t, 0.0f, 1.0f) : t - std::floor(t);
    return t * length;
}

void BXAnimatorData::Apply(float time, const ProcessorList& processors) const {
    const float at = CurveTime(time);
    const size_t n = std::min(processors.size(), animatorData.size());
    // Three separate passes, so every PreProcess comes before the first value and every
    // PostProcess after the last. A processor shared by two slots gets each call twice.
    for (size_t i = 0; i < n; ++i)
        if (processors[i]) processors[i]->PreProcess();
    for (size_t i = 0; i < n; ++i)
        if (processors[i]) processors[i]->Process(animatorData[i].property, animatorData[i].curve.Evaluate(at));
    for (size_t i = 0; i < n; ++i)
        if (processors[i]) processors[i]->PostProcess();
}

std::shared_ptr<BXAnimatorData> BXAnimatorData::FromJson(std::string name, std::string_view text) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    // Parsing without exceptions yields a discarded value for malformed text, which is not an
    // object and ends here.
    if (!doc.is_object()) return nullptr;
    auto type = doc.find("type");
    if (type != doc.end() && (!type->is_string() || type->get_ref<const std::string&>() != "BXAnimatorData"))
        return nullptr;
    auto data = std::make_shared<BXAnimatorData>(std::move(name));
    try {
        data->length = doc.value("length", 1.0f);
        data->mode = engine::IntegerValue(doc, "mode", 0);  // a float out of range is refused, not cast
        for (const auto& s : doc.value("animatorData", nlohmann::json::array())) {
            BXAnimatorDataSlot slot;
            slot.path = s.value("path", std::string());
            slot.property = s.value("property", std::string());
            slot.type = s.value("type", std::string());
            // A slot without a curve keeps the default one, but an unreadable curve rejects the
            // whole record.
            if (auto c = s.find("curve"); c != s.end() && !engine::ReadAnimationCurve(*c, slot.curve)) return nullptr;
            data->animatorData.push_back(std::move(slot));
        }
    } catch (const std::exception&) {
        return nullptr;  // a field of the wrong kind
    }
    return data;
}

void BXAnimatorData::RegisterDecoder() {
    engine::AssetBundle::RegisterSettingsDecoder("BXAnimatorData", [](const std::string& name, const std::string& json) {
        auto data = FromJson(name, json);
        if (!data) BX::Debug::LogError("[BXAnimatorData] " + name + " is not animator data");
        return std::static_pointer_cast<engine::Asset>(data);
    });
}

}  // namespace BX::Animation
