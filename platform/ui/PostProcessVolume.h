#pragma once
// The post-processing volume on a camera's object and its profile: a list of effect
// settings a camera draws with. Headless nothing is drawn; code reads and tweens the
// settings. The one effect here is the vignette: a darkening towards the screen's edges
// around `center` (screen fractions), `intensity` 0..1. Main thread only.
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace ui {

class PostProcessEffectSettings {
public:
    virtual ~PostProcessEffectSettings() = default;
    bool enabled = true;
};

class Vignette : public PostProcessEffectSettings {
public:
    engine::Vector2 center{0.5f, 0.5f};
    float intensity = 0;
    float smoothness = 0.2f;
    float roundness = 1;
    engine::Color color = engine::Color::black();
};

class PostProcessProfile {
public:
    // The profile's settings of type T, or null.
    template <class T>
    T* GetSetting() const {
        for (const auto& s : settings_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    // Adds settings of type T (or gives the ones it has).
    template <class T>
    T* AddSettings() {
        if (T* t = GetSetting<T>()) return t;
        settings_.push_back(std::make_unique<T>());
        return static_cast<T*>(settings_.back().get());
    }

private:
    std::vector<std::unique_ptr<PostProcessEffectSettings>> settings_;
};

class PostProcessVolume : public engine::Component {
public:
    std::shared_ptr<PostProcessProfile> profile = std::make_shared<PostProcessProfile>();
    bool isGlobal = true;
    float weight = 1;
};

}  // namespace ui
