#pragma once
// The two canvas components the UI draws with, kept as data until the UI layer adopts
// them: `CanvasRenderer` holds the colour a UI element is drawn with (its alpha fades
// the element), `CanvasGroup` an alpha that covers the element and all its children
// (clamped to 0..1, as the engine keeps it) and whether the group takes input.
// Elements that build their own geometry (a UI skeleton) give their canvas renderer a
// mesh in the object's local space, a material and the texture it samples.
#include <algorithm>
#include <memory>

#include "platform/engine/Material.h"
#include "platform/engine/Math.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class CanvasRenderer : public Component {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float GetAlpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMaterial(std::shared_ptr<Material> material, std::shared_ptr<Texture> texture) {
        material_ = std::move(material);
        texture_ = std::move(texture);
    }
    const std::shared_ptr<Material>& material() const { return material_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // Forgets the mesh, material and texture (the element draws nothing).
    void Clear() {
        mesh_.reset();
        material_.reset();
        texture_.reset();
    }

private:
    Color color_ = Color::white();
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Material> material_;
    std::shared_ptr<Texture> texture_;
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
