#pragma once
// AlphaTween: fades its object. A UI object (isTwoD) fades through its canvas group
// (withChild: the group covers the children too) or else its canvas renderer's colour;
// a rendered object through the alpha of its own material's main colour ("_Color",
// keeping r, g and b). The targets are looked up at the first read or write and kept:
// changing isTwoD or withChild, or adding a group, later changes nothing. Without its
// target the tween reads 1 (3-D) and writes nothing.
#include <memory>

#include "platform/engine/Canvas.h"
#include "platform/engine/Material.h"
#include "presentation/tweens/ValueTween.h"

class AlphaTween : public ValueTween<AlphaTween> {
public:
    float from = 1;
    float to = 1;
    // Own settings, copied into the base when the component is created.
    Style mStyle = Style::Once;
    float mAlphaDelay = 0;
    float mAlphaDuration = 1;
    bool withChild = false;
    bool isTwoD = false;
    std::optional<engine::AnimationCurve> mAnimationCurve = engine::AnimationCurve::Identity();

    float value();
    void SetValue(float alpha);

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    void Cache();

    bool _cached = false;
    std::shared_ptr<engine::Material> _material;
    engine::Handle<engine::CanvasRenderer> _canvasRenderer;
    engine::Handle<engine::CanvasGroup> _group;
};
