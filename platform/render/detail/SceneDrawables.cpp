#include "platform/render/detail/SceneDrawables.h"

#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/render/Graphics.h"
#include "platform/render/SortingLayers.h"
#include "platform/render/UIDrawing.h"

namespace engine::render::detail {
namespace {

struct Collector {
    std::vector<SceneDrawable>& out;
    std::vector<Camera*>* cameras;
    size_t count = 0;
    int defaultLayer = SortingLayers::ValueOf("Default");

    SceneDrawable& Next(const SceneObject& object) {
        if (count == out.size()) out.emplace_back();
        SceneDrawable& d = out[count];
        d.sequence = static_cast<uint32_t>(count);
        ++count;
        d.layer = object.layer();
        return d;
    }

    // A local rectangle [x0, x1] x [y0, y1] of the object, placed in the world.
    static void Place(SceneDrawable& d, const Transform& t, float x0, float y0, float x1, float y1) {
        d.origin = t.TransformPoint({x0, y0, 0});
        d.edgeU = t.TransformPoint({x1, y0, 0}) - d.origin;
        d.edgeV = t.TransformPoint({x0, y1, 0}) - d.origin;
    }

    void AddSprite(const SpriteRenderer& r) {
        const Sprite& sprite = *r.sprite;
        const Texture2D* texture = sprite.texture().get();
        if (!texture || texture->width() <= 0 || texture->height() <= 0 || !(sprite.pixelsPerUnit() > 0)) return;
        const Rect px = sprite.rect();
        const float ppu = sprite.pixelsPerUnit();
        float x0 = -sprite.pivot().x / ppu, x1 = (px.width - sprite.pivot().x) / ppu;
        float y0 = -sprite.pivot().y / ppu, y1 = (px.height - sprite.pivot().y) / ppu;
        float u0 = px.x / texture->width(), u1 = (px.x + px.width) / texture->width();
        float v0 = px.y / texture->height(), v1 = (px.y + px.height) / texture->height();
        // A flip mirrors the drawing about the object's origin.
        if (r.flipX) {
            const float left = -x1, right = -x0;
            x0 = left;
            x1 = right;
            std::swap(u0, u1);
        }
        if (r.flipY) {
            const float bottom = -y1, top = -y0;
            y0 = bottom;
            y1 = top;
            std::swap(v0, v1);
        }
        SceneDrawable& d = Next(*r.sceneObject());
        d.sortingLayer = SortingLayers::ValueOf(r.sortingLayerName);
        d.sortingOrder = r.sortingOrder;
        Place(d, r.transform(), x0, y0, x1, y1);
        d.u0 = u0;
        d.u1 = u1;
        d.v0 = v0;
        d.v1 = v1;
        d.tint = r.color;
        d.texture = sprite.texture();
    }

    void AddUI(const SceneObject& object, const RectTransform& rect, std::shared_ptr<Texture> texture, Rect uv,
               Color tint) {
        const Vector2 size = rect.size();
        const float x0 = -rect.pivot().x * size.x, y0 = -rect.pivot().y * size.y;
        SceneDrawable& d = Next(object);
        d.sortingLayer = defaultLayer;
        d.sortingOrder = 0;
        Place(d, object.transform(), x0, y0, x0 + size.x, y0 + size.y);
        d.u0 = uv.x;
        d.v0 = uv.y;
        d.u1 = uv.x + uv.width;
        d.v1 = uv.y + uv.height;
        d.tint = tint;
        d.texture = std::move(texture);
    }

    void Visit(const SceneObject& object) {
        if (!object.activeInHierarchy()) return;
        const RectTransform* rect = object.GetComponent<RectTransform>();
        for (const auto& c : object.components()) {
            Component* component = c.get();
            if (!component->isActiveAndEnabled()) continue;
            if (auto* camera = dynamic_cast<Camera*>(component)) {
                if (cameras) cameras->push_back(camera);
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(component)) {
                if (sr->sprite) AddSprite(*sr);
            } else if (auto* image = dynamic_cast<Image*>(component)) {
                if (rect) AddUI(object, *rect, UIDrawing::TextureOf(*image), UIDrawing::UVRectOf(*image), image->color);
            } else if (auto* raw = dynamic_cast<RawImage*>(component)) {
                if (rect) AddUI(object, *rect, UIDrawing::MainTextureOf(*raw), raw->uvRect, raw->color);
            }
        }
        for (const Transform* child : object.transform().children()) Visit(*child->sceneObject());
    }
};

}  // namespace

void CollectScene(std::vector<SceneDrawable>& out, std::vector<Camera*>* cameras) {
    if (cameras) cameras->clear();
    Collector collector{out, cameras};
    if (Engine* engine = Engine::TryCurrent())
        for (SceneObject* root : engine->RootObjects()) collector.Visit(*root);
    out.resize(collector.count);  // the storage stays for the next frame
}

}  // namespace engine::render::detail
