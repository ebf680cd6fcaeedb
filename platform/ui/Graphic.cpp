/*
 * Gives UI graphics a cached mesh, a default quad and the test for taking ray casts. mesh()
 * rebuilds through the virtual OnPopulateMesh only when marked dirty, so a derived class changes
 * its shape there.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Image.h"
#include "platform/engine/RichText.h"
#include "platform/engine/UI.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransformUtility.h"

namespace ui {

Color32 Color32::From(engine::Color c) {
    // Rounds to the nearest step after clamping: 0.5 gives 127.5 and so 128, and 1.7 gives 255.
    auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

const VertexHelper& Graphic::mesh() {
    if (dirty_) {
        // Cleared before the rebuild, so a dirty mark made during OnPopulateMesh holds for the
        // next call.
        dirty_ = false;
        mesh_.Clear();
        OnPopulateMesh(mesh_);
    }
    return mesh_;
}

bool Graphic::IsRaycastLocationValid(engine::Vector2, const engine::Camera*) const { return true; }

Canvas* Graphic::canvas() const { return Canvas::Nearest(*sceneObject()); }

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const engine::RectTransform* rect = rectTransform();
    // Without a rect the mesh stays empty.
    if (!rect) return;
    const Corners c = RectTransformUtility::LocalCorners(*rect);
    const Color32 col = Color32::From(color);
    vh.AddVert(c[0], col, {0, 0});
    vh.AddVert(c[1], col, {0, 1});
    vh.AddVert(c[2], col, {1, 1});
    vh.AddVert(c[3], col, {1, 0});
    // The two triangles share the diagonal from corner 0 to corner 2.
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

// Disabled components and other types never take ray casts.
bool IsRaycastGraphic(const engine::Component& c) {
    if (!c.enabled()) return false;
    if (const auto* g = dynamic_cast<const Graphic*>(&c)) return g->raycastTarget;
    if (const auto* i = dynamic_cast<const engine::Image*>(&c)) return i->raycastTarget;
    if (const auto* r = dynamic_cast<const engine::RawImage*>(&c)) return r->raycastTarget;
    if (const auto* t = dynamic_cast<const engine::Text*>(&c)) return t->raycastTarget;
    if (const auto* t = dynamic_cast<const engine::RichText*>(&c)) return t->raycastTarget;
    return false;
}

}  // namespace ui
