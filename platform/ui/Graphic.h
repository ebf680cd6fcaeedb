#pragma once
// A UI graphic that fills its own mesh: the base of widgets that draw something other
// than a sprite or a texture (a dimming layer with holes, an invisible touch target).
// The mesh is built by OnPopulateMesh when it is read after SetVerticesDirty (and once
// at first); the default fills the rectangle with the graphic's colour. engine::Image,
// RawImage, Text and RichText are the engine's own graphics: the ray casters treat them
// and every Graphic alike (raycastTarget, the rectangle, the canvas groups).
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Material.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SceneObject.h"

namespace ui {

class Canvas;

// A colour as 8-bit channels (each float channel clamped to 0..1, times 255, rounded).
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    static Color32 From(engine::Color c);
    bool operator==(const Color32&) const = default;
};

struct UIVertex {
    engine::Vector3 position;
    Color32 color;
    engine::Vector2 uv0;
};

// The mesh a graphic fills: vertices and triangles (three indices each).
class VertexHelper {
public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }
    void AddVert(engine::Vector3 position, Color32 color, engine::Vector2 uv0) {
        vertices_.push_back({position, color, uv0});
    }
    void AddTriangle(int a, int b, int c) {
        indices_.push_back(a);
        indices_.push_back(b);
        indices_.push_back(c);
    }
    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

class Graphic : public engine::Component {
public:
    engine::Color color = engine::Color::white();
    bool raycastTarget = true;
    std::shared_ptr<engine::Material> material;  // null: the UI's default material

    // Marks the mesh for rebuilding at its next read.
    void SetVerticesDirty() { dirty_ = true; }
    bool verticesDirty() const { return dirty_; }
    // The mesh, rebuilt first when it is marked.
    const VertexHelper& mesh();

    // Whether a ray cast that met the rectangle at this screen point hits the graphic.
    virtual bool IsRaycastLocationValid(engine::Vector2 screen, const engine::Camera* eventCamera) const;

    engine::RectTransform* rectTransform() const { return sceneObject()->GetComponent<engine::RectTransform>(); }
    // The canvas it belongs to: the nearest enabled one at or above its object.
    Canvas* canvas() const;

    void OnEnable() override { SetVerticesDirty(); }

protected:
    virtual void OnPopulateMesh(VertexHelper& vh);

private:
    VertexHelper mesh_;
    bool dirty_ = true;
};

// Whether a component is a graphic that ray casts may hit: a Graphic, an engine Image,
// RawImage, Text or RichText, enabled, with raycastTarget set.
bool IsRaycastGraphic(const engine::Component& c);

}  // namespace ui
