/*
 * Flattens the running engine's scene into one list of drawables. CollectScene first lists the
 * canvases, because the walk looks objects up in that list and reads sorting values from it.
 * Collector then visits the root objects depth first and hands each enabled component to the Add
 * method for its kind. Those methods claim entries through Next, which reuses last frame's entries
 * and numbers them in scene order. When the walk ends, entries beyond the final count are dropped.
 */
#include "platform/render/detail/SceneDrawables.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/TileLayer.h"
#include "platform/render/Graphics.h"
#include "platform/render/SortingLayers.h"
#include "platform/render/UIDrawing.h"

namespace engine::render::detail {
namespace {

// Scratch kept between frames: the UI layer's canvas list, the same by object for the
// walk, and one tile layer's quads.
struct CollectScratch {
    std::vector<CanvasEntry> entries;
    std::vector<std::pair<const SceneObject*, int>> byObject;
    std::vector<TileQuad> tiles;
};

// Allocated once and never deleted, so no destructor runs on it at exit. Every collection shares
// this one object, so two collections must not overlap.
CollectScratch& TheScratch() {
    static auto& scratch = *new CollectScratch;
    return scratch;
}

struct Collector {
    std::vector<SceneDrawable>& out;
    std::vector<SceneCanvas>& canvases;
    // Null when the caller wants no cameras.
    std::vector<Camera*>* cameras;
    CollectScratch& scratch;
    // Entries of `out` filled so far. It never exceeds out.size(), and entries at or past it still
    // hold the previous frame's data.
    size_t count = 0;
    int defaultLayer = SortingLayers::ValueOf("Default");

    // The canvases, and the canvas of each canvas object for the walk to look up.
    void ListCanvases() {
        CanvasSource::List(scratch.entries);
        canvases.clear();
        scratch.byObject.clear();
        for (const CanvasEntry& e : scratch.entries) {
            // The size before the push below is the index this canvas is about to get.
            scratch.byObject.emplace_back(e.object, static_cast<int>(canvases.size()));
            canvases.push_back({e.placement, e.camera, SortingLayers::ValueOf(e.sortingLayer), e.sortingOrder,
                                e.creationOrder});
        }
        // CanvasOf does a binary search, so the pairs must be sorted before the walk starts.
        std::sort(scratch.byObject.begin(), scratch.byObject.end());
    }

    // Returns the object's own canvas if it is listed, else the enclosing one. The search key
    // carries -1, which sorts before every real index, so the search lands on the object's first
    // pair: with (A, 0) and (B, 2), looking for (B, -1) finds (B, 2) and gives 2.
    int CanvasOf(const SceneObject& object, int enclosing) const {
        auto it = std::lower_bound(scratch.byObject.begin(), scratch.byObject.end(),
                                   std::pair<const SceneObject*, int>{&object, -1});
        return it != scratch.byObject.end() && it->first == &object ? it->second : enclosing;
    }

    // Claims the next entry. Only the fields set here are reset; the rest may be left over from
    // another drawable of the last frame, so callers must write every other field that their kind
    // of drawable uses. The reference holds only until the next call, which may grow the vector
    // and move its entries.
    SceneDrawable& Next(const SceneObject& object) {
        if (count == out.size()) out.emplace_back();
        SceneDrawable& d = out[count];
        d.sequence = static_cast<uint32_t>(count);
        d.canvas = -1;
        ++count;
        d.layer = object.layer();
        d.triangle = false;
        return d;
    }

    // The triangles of one sub-mesh, placed by the object's transform; each is tinted by
    // its first corner's colour (times `tint`). Indices outside the mesh skip the triangle.
    void AddTriangles(const SceneObject& object, const Mesh& mesh, const Mesh::Triangles& triangles,
                      const std::shared_ptr<Texture>& texture, int sortingLayer, int sortingOrder, Color tint,
                      int canvas = -1) {
        if (!texture) return;
        const Transform& t = object.transform();
        const size_t n = mesh.vertices.size();
        // UVs and colours count only when there is exactly one per vertex; otherwise every corner
        // gets UV zero or white.
        const bool hasUV = mesh.uv.size() == n, hasColors = mesh.colors.size() == n;
        // Leftover indices that make no full triangle are ignored: with 7 indices, i takes 0 and 3
        // and stops at 6.
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const int32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            // Tested before Next, so a skipped triangle uses up neither an entry nor a sequence
            // number.
            if (a < 0 || b < 0 || c < 0 || size_t(a) >= n || size_t(b) >= n || size_t(c) >= n) continue;
            SceneDrawable& d = Next(object);
            d.triangle = true;
            d.canvas = canvas;
            d.sortingLayer = sortingLayer;
            d.sortingOrder = sortingOrder;
            const int32_t corner[3] = {a, b, c};
            for (int k = 0; k < 3; ++k) {
                d.corners[k] = t.TransformPoint(mesh.vertices[size_t(corner[k])]);
                d.uvs[k] = hasUV ? mesh.uv[size_t(corner[k])] : Vector2{};
            }
            const Color c0 = hasColors ? mesh.colors[size_t(a)] : Color::white();
            d.tint = {c0.r * tint.r, c0.g * tint.g, c0.b * tint.b, c0.a * tint.a};
            d.texture = texture;
        }
    }

    void AddMesh(const MeshRenderer& r) {
        const MeshFilter* filter = r.sceneObject()->GetComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh) return;
        const Mesh& mesh = *filter->sharedMesh;
        const int layer = SortingLayers::ValueOf(r.sortingLayerName);
        // Sub-mesh i uses material i. Sub-meshes beyond the last material are not drawn, and an
        // empty material slot skips just its own sub-mesh.
        for (size_t i = 0; i < mesh.subMeshes.size() && i < r.materialCount(); ++i)
            if (const auto& m = r.sharedMaterialAt(i))
                AddTriangles(*r.sceneObject(), mesh, mesh.subMeshes[i], m->mainTexture(), layer, r.sortingOrder,
                             Color::white());
    }

    // With its canvas's sorting, as UI images.
    void AddCanvasMesh(const CanvasRenderer& r, int canvas) {
        // Visit calls this only when mesh() is not null.
        const Mesh& mesh = *r.mesh();
        std::shared_ptr<Texture> texture = r.texture();
        // The renderer's own texture wins, then its material's main texture. Plain white comes
        // last, so that the mesh still draws in its colours, since AddTriangles drops anything
        // without a texture.
        if (!texture && r.material()) texture = r.material()->mainTexture();
        if (!texture) texture = Graphics::whiteTexture();
        for (const auto& triangles : mesh.subMeshes)
            AddTriangles(*r.sceneObject(), mesh, triangles, texture,
                         canvas < 0 ? defaultLayer : canvases[size_t(canvas)].sortingLayer,
                         canvas < 0 ? 0 : canvases[size_t(canvas)].sortingOrder, r.GetColor(), canvas);
    }

    // A local rectangle [x0, x1] x [y0, y1] of the object, placed in the world.
    static void Place(SceneDrawable& d, const Transform& t, float x0, float y0, float x1, float y1) {
        // The edges are differences of transformed corners, so they carry the object's rotation
        // and scale but not its position.
        d.origin = t.TransformPoint({x0, y0, 0});
        d.edgeU = t.TransformPoint({x1, y0, 0}) - d.origin;
        d.edgeV = t.TransformPoint({x0, y1, 0}) - d.origin;
    }

    void AddSprite(const SpriteRenderer& r) {
        const Sprite& sprite = *r.sprite;
        const Texture2D* texture = sprite.texture().get();
        // The sizes and pixelsPerUnit are divisors below. Writing the last test as !(x > 0) also
        // turns away NaN.
        if (!texture || texture->width() <= 0 || texture->height() <= 0 || !(sprite.pixelsPerUnit() > 0)) return;
        const Rect px = sprite.rect();
        const float ppu = sprite.pixelsPerUnit();
        // The pivot, in pixels from the rectangle's corner, lands on the object's origin. A 64
        // pixel wide sprite with pivot x 16 at 32 pixels per unit spans -0.5 to 1.5.
        float x0 = -sprite.pivot().x / ppu, x1 = (px.width - sprite.pivot().x) / ppu;
        float y0 = -sprite.pivot().y / ppu, y1 = (px.height - sprite.pivot().y) / ppu;
        float u0 = px.x / texture->width(), u1 = (px.x + px.width) / texture->width();
        float v0 = px.y / texture->height(), v1 = (px.y + px.height) / texture->height();
        // A flip mirrors the drawing about the object's origin.
        if (r.flipX) {
            // Negating swaps the roles of the ends, so x0 stays the smaller: -0.5 to 1.5 becomes
            // -1.5 to 0.5. Swapping u0 and u1 then mirrors the picture inside the moved rectangle.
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

    // Tiles back to front, as the layer gives them; each keeps its scene order.
    void AddTiles(const TileLayer& layer) {
        layer.GetTileQuads(scratch.tiles);
        const int sortingLayer = SortingLayers::ValueOf(layer.sortingLayerName);
        for (TileQuad& q : scratch.tiles) {
            // A tile without a usable texture is passed over before it claims an entry.
            if (!q.texture || q.texture->width() <= 0 || q.texture->height() <= 0) continue;
            SceneDrawable& d = Next(*layer.sceneObject());
            d.sortingLayer = sortingLayer;
            d.sortingOrder = layer.sortingOrder;
            d.origin = q.origin;
            d.edgeU = q.edgeU;
            d.edgeV = q.edgeV;
            d.u0 = q.u0;
            d.v0 = q.v0;
            d.u1 = q.u1;
            d.v1 = q.v1;
            d.tint = q.tint;
            // Moved rather than copied, so the scratch list does not keep the texture alive
            // between frames.
            d.texture = std::move(q.texture);
        }
    }

    void AddUI(const SceneObject& object, int canvas, const RectTransform& rect, std::shared_ptr<Texture> texture,
               Rect uv, Color tint) {
        const Vector2 size = rect.size();
        // Here the pivot is a fraction of the size, unlike a sprite's: width 200 with pivot x 0.25
        // runs from -50 to 150.
        const float x0 = -rect.pivot().x * size.x, y0 = -rect.pivot().y * size.y;
        SceneDrawable& d = Next(object);
        // Must follow Next, which resets the canvas to -1.
        d.canvas = canvas;
        d.sortingLayer = canvas < 0 ? defaultLayer : canvases[size_t(canvas)].sortingLayer;
        d.sortingOrder = canvas < 0 ? 0 : canvases[size_t(canvas)].sortingOrder;
        Place(d, object.transform(), x0, y0, x0 + size.x, y0 + size.y);
        d.u0 = uv.x;
        d.v0 = uv.y;
        d.u1 = uv.x + uv.width;
        d.v1 = uv.y + uv.height;
        d.tint = tint;
        d.texture = std::move(texture);
    }

    // `canvas`: the canvas the object's parent belongs to.
    void Visit(const SceneObject& object, int canvas) {
        // Returning here leaves out the whole subtree, not just this object.
        if (!object.activeInHierarchy()) return;
        const RectTransform* rect = object.GetComponent<RectTransform>();
        // Only an object with a RectTransform can switch to a canvas of its own; others pass their
        // parent's canvas on to their children.
        if (rect && !scratch.byObject.empty()) canvas = CanvasOf(object, canvas);
        for (const auto& c : object.components()) {
            Component* component = c.get();
            if (!component->isActiveAndEnabled()) continue;
            // A component takes the first branch whose type fits, so a class derived from one of
            // these is handled as its base.
            if (auto* camera = dynamic_cast<Camera*>(component)) {
                if (cameras) cameras->push_back(camera);
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(component)) {
                if (sr->sprite) AddSprite(*sr);
            } else if (auto* tiles = dynamic_cast<TileLayer*>(component)) {
                AddTiles(*tiles);
            } else if (auto* mr = dynamic_cast<MeshRenderer*>(component)) {
                AddMesh(*mr);
            } else if (auto* cr = dynamic_cast<CanvasRenderer*>(component)) {
                if (cr->mesh()) AddCanvasMesh(*cr, canvas);
            } else if (auto* image = dynamic_cast<Image*>(component)) {
                if (rect) AddUI(object, canvas, *rect, UIDrawing::TextureOf(*image), UIDrawing::UVRectOf(*image), image->color);
            } else if (auto* raw = dynamic_cast<RawImage*>(component)) {
                if (rect) AddUI(object, canvas, *rect, UIDrawing::MainTextureOf(*raw), raw->uvRect, raw->color);
            }
        }
        // Children come after the object's own components, so at equal sorting a parent's
        // drawables have the lower sequence.
        for (const Transform* child : object.transform().children()) Visit(*child->sceneObject(), canvas);
    }
};

}  // namespace

void CollectScene(std::vector<SceneDrawable>& out, std::vector<SceneCanvas>& canvases, std::vector<Camera*>* cameras) {
    if (cameras) cameras->clear();
    Collector collector{out, canvases, cameras, TheScratch()};
    collector.ListCanvases();
    // Without a current engine nothing is visited, and the resize below empties `out`.
    if (Engine* engine = Engine::TryCurrent())
        for (SceneObject* root : engine->RootObjects()) collector.Visit(*root, -1);
    // Destroys last frame's surplus entries and with them their texture references: after 100
    // entries then 80, the last 20 go.
    out.resize(collector.count);  // the storage stays for the next frame
}

}  // namespace engine::render::detail
