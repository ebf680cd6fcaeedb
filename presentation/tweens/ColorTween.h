#pragma once
// ColorTween: tints its object: its UI image's colour, or else (no image) its renderer's
// own material's main colour ("_Color"), or else its light's colour, which also switches
// the light on exactly when r + g + b > 0.01. The targets are looked up at the first
// read or write and kept; without any the tween reads black and writes nothing.
#include <memory>

#include "platform/engine/Image.h"
#include "platform/engine/Light.h"
#include "platform/engine/Material.h"
#include "presentation/tweens/ValueTween.h"

class ColorTween : public ValueTween<ColorTween> {
public:
    engine::Color from = engine::Color::white();
    engine::Color to = engine::Color::white();
    Style mStyle = Style::Once;
    float mColDelay = 0;
    float mColDuration = 1;

    engine::Color value();
    void SetValue(engine::Color color);

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    void Cache();

    bool mCached = false;
    std::shared_ptr<engine::Material> mMat;
    engine::Handle<engine::Light> mLight;
    engine::Handle<engine::Image> image;
};
