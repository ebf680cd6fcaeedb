#pragma once
// The two canvas components the UI draws with, kept as data until the UI layer adopts
// them: `CanvasRenderer` holds the colour a UI element is drawn with (its alpha fades
// the element), `CanvasGroup` an alpha that covers the element and all its children
// (clamped to 0..1, as the engine keeps it) and whether the group takes input.
#include <algorithm>

#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class CanvasRenderer : public Component {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float GetAlpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

private:
    Color color_ = Color::white();
};

class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = std::clamp(a, 0.0f, 1.0f); }

    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

private:
    float alpha_ = 1;
};

}  // namespace engine
