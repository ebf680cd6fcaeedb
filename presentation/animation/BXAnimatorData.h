#pragma once
// The curve animator's authored data: slots (a child path, a property key, a target kind
// and a curve over time in seconds), the length of one pass and the wrap mode (the
// engine's values: 1 plays one pass and holds the end; every other value repeats the
// pass from the start). A data asset in bundles is a settings record:
//
//   {"type": "BXAnimatorData", "length": 2, "mode": 2,
//    "animatorData": [{"path": "Wing", "property": "m_LocalPosition.y",
//                      "type": "engine.Transform", "curve": [[0, 0, 0, 1], [2, 2, 1, 0]]}]}
//
// Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Asset.h"
#include "platform/engine/SceneObject.h"
#include "presentation/animation/BXAnimatorProcessor.h"

namespace BX::Animation {

struct BXAnimatorDataSlot {
    std::string path;      // below the animated object, "/"-separated; "" is the object
    std::string property;  // the property key (BXAnimatorProcessor.h)
    std::string type;      // the target kind: a processor factory's key
    engine::AnimationCurve curve;

    const std::string& Path() const { return path; }
    const std::string& Property() const { return property; }
    const std::string& Type() const { return type; }
    const engine::AnimationCurve& Curve() const { return curve; }
};

using ProcessorList = std::vector<std::shared_ptr<BXAnimatorProcessor>>;

class BXAnimatorData : public engine::Asset {
public:
    static constexpr int kModeOnce = 1;

    explicit BXAnimatorData(std::string name = {}) : engine::Asset(std::move(name)) {}

    std::vector<BXAnimatorDataSlot> animatorData;
    float length = 1;
    int mode = 0;

    // One processor entry per slot: slots with the same type and path share one (even an
    // empty one); a slot whose kind has no factory or whose target is missing gets none.
    ProcessorList Init(engine::SceneObject* object) const;
    // Writes every slot's curve value at `time` through its processor.
    void Apply(float time, const ProcessorList& processors) const;
    // The curves' time for an animation time: clamped to the pass in mode 1, wrapped into
    // it otherwise; 0 for a length of 0 or less (logged once per data asset).
    float CurveTime(float time) const;
    bool Repeats() const { return mode != kModeOnce; }

    // The settings record above; nullptr when the text is not one.
    static std::shared_ptr<BXAnimatorData> FromJson(std::string name, std::string_view json);
    // Lets bundles load "BXAnimatorData" settings records as this type.
    static void RegisterDecoder();

private:
    mutable bool lengthReported_ = false;
};

}  // namespace BX::Animation
