/*
 * Renders the scene's cameras in software, then the overlay canvases over the screen. A pass
 * collects drawables, canvases and cameras into scratch lists; each camera then runs its
 * callbacks, clear and command buffers, picks and sorts the drawables it shows, and projects them
 * to pixels for the raster routines. Callbacks may destroy cameras, change the callback lists or
 * start another render, so cameras are held by handle, list entries are removed late, and a busy
 * scratch is never reused.
 */
#include "platform/render/Rendering.h"

#include <algorithm>
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/detail/Raster.h"
#include "platform/render/detail/SceneDrawables.h"

namespace engine::render {
namespace {

// Scratch of one pass over the scene, kept between frames so a frame allocates nothing
// once it has grown.
struct Pass {
    std::vector<detail::SceneDrawable> drawables;
    std::vector<detail::SceneCanvas> canvases;
    // Indices into drawables, refilled for each camera and once more for the overlays; sorting
    // them leaves the drawables in place.
    std::vector<uint32_t> order;
    std::vector<Camera*> cameras;
    // The raw camera pointers can go stale once the first callback has run, so the render loop
    // goes through these.
    std::vector<Handle<Camera>> handles;
    bool busy = false;
};

// The frame pass and single renders have separate scratch, so a callback that calls Render during
// a frame does not overwrite the lists the frame is still reading.
struct FrameState {
    uint64_t attachedRun = 0;
    Pass frame, single;
    CameraCallbacks before, after;
};

FrameState& TheFrame() {
    static auto& frame = *new FrameState;
    return frame;
}

// Render order: depth ascending, then creation order.
void SortCameras(std::vector<Camera*>& cameras) {
    // std::sort does not keep the order of equal elements, so the instance id is needed to give
    // cameras of equal depth a fixed order.
    std::sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->GetInstanceID() < b->GetInstanceID();
    });
}

// Projects a world point (or, without the position, a world vector) to target pixels.
struct Projection {
    // On a target 1920 high with orthographicSize 5, pixelsPerUnit is 1920 / 10 = 192. A point 5
    // units above an unrotated camera lands at 5 * 192 + 960 = 1920, the top edge.
    Vector3 position;
    Quaternion inverseRotation;
    float pixelsPerUnit, halfWidth, halfHeight;

    Vector2 Point(Vector3 world) const {
        const Vector3 v = inverseRotation * (world - position);
        return {v.x * pixelsPerUnit + halfWidth, v.y * pixelsPerUnit + halfHeight};
    }
    // Edges are differences between points, so neither the camera position nor the half-size
    // offset may be added.
    Vector2 Vector(Vector3 world) const {
        const Vector3 v = inverseRotation * world;
        return {v.x * pixelsPerUnit, v.y * pixelsPerUnit};
    }
};

// Whether the camera draws the drawable: its own camera canvases, and sprites, tiles,
// world canvases and images below no canvas of its culling layers.
bool CameraDraws(const Camera& camera, const detail::SceneDrawable& d, const std::vector<detail::SceneCanvas>& canvases) {
    // A negative index means the drawable is on no canvas. A Camera canvas is matched by its
    // camera alone and ignores the culling mask; the placements not handled here fall through to
    // the layer test.
    if (d.canvas >= 0) {
        const detail::SceneCanvas& c = canvases[size_t(d.canvas)];
        if (c.placement == CanvasPlacement::Overlay || c.placement == CanvasPlacement::Hidden) return false;
        if (c.placement == CanvasPlacement::Camera) return c.camera == &camera;
    }
    // The range check comes first because shifting a 32-bit value by a negative count or by 32 or
    // more is undefined.
    return d.layer >= 0 && d.layer < 32 && (camera.cullingMask & (1u << d.layer));
}

// Draws in the given order, so later entries blend over earlier ones. Entries whose texture yields
// no image are skipped.
void DrawQuads(const Projection& p, const detail::TargetImage& out, const std::vector<detail::SceneDrawable>& drawables,
               const std::vector<uint32_t>& order) {
    for (uint32_t i : order) {
        const detail::SceneDrawable& d = drawables[i];
        const detail::SourceImage image = detail::ImageOf(d.texture.get());
        if (!image) continue;
        // A triangle has each corner projected as a point, while a quad is one projected point
        // plus two projected edges.
        if (d.triangle) {
            detail::Triangle t;
            for (int k = 0; k < 3; ++k) {
                t.corner[k] = p.Point(d.corners[k]);
                t.uv[k] = d.uvs[k];
            }
            t.tint = d.tint;
            detail::DrawTriangle(image, out, t);
            continue;
        }
        detail::Quad q;
        q.origin = p.Point(d.origin);
        q.edgeU = p.Vector(d.edgeU);
        q.edgeV = p.Vector(d.edgeV);
        q.u0 = d.u0;
        q.v0 = d.v0;
        q.u1 = d.u1;
        q.v1 = d.v1;
        q.tint = d.tint;
        detail::DrawQuad(image, out, q);
    }
}

void DrawScene(Camera& camera, const std::shared_ptr<RenderTexture>& target, const Pass& pass,
               std::vector<uint32_t>& order) {
    const detail::TargetImage out = detail::TargetOf(target.get());
    // Written as a negation so that NaN is rejected along with zero and negative sizes, before the
    // size is used as a divisor.
    if (!(camera.orthographicSize > 0)) return;
    // The scale comes from the height alone, so a wider target shows more of the world instead of
    // stretching it.
    Projection p{camera.transform().position(), camera.transform().rotation().Inverse(),
                 static_cast<float>(out.height) / (2.0f * camera.orthographicSize), out.width * 0.5f,
                 out.height * 0.5f};
    const std::vector<detail::SceneDrawable>& drawables = pass.drawables;
    order.clear();
    for (uint32_t i = 0; i < drawables.size(); ++i)
        if (CameraDraws(camera, drawables[i], pass.canvases)) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const detail::SceneDrawable& x = drawables[a];
        const detail::SceneDrawable& y = drawables[b];
        if (x.sortingLayer != y.sortingLayer) return x.sortingLayer < y.sortingLayer;
        if (x.sortingOrder != y.sortingOrder) return x.sortingOrder < y.sortingOrder;
        // Sequence settles ties, so drawables on the same layer and order do not swap places
        // between frames.
        return x.sequence < y.sequence;
    });
    DrawQuads(p, out, drawables, order);
}

// The overlay canvases over the screen: lowest order first, then creation order; canvas
// space is screen pixels.
void DrawOverlays(Pass& pass) {
    std::vector<uint32_t>& order = pass.order;
    order.clear();
    for (uint32_t i = 0; i < pass.drawables.size(); ++i) {
        const int canvas = pass.drawables[i].canvas;
        if (canvas >= 0 && pass.canvases[size_t(canvas)].placement == CanvasPlacement::Overlay) order.push_back(i);
    }
    // Leaves early so that a scene without overlays never asks for the screen's pixels.
    if (order.empty()) return;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const detail::SceneDrawable& x = pass.drawables[a];
        const detail::SceneDrawable& y = pass.drawables[b];
        const detail::SceneCanvas& cx = pass.canvases[size_t(x.canvas)];
        const detail::SceneCanvas& cy = pass.canvases[size_t(y.canvas)];
        if (cx.sortingOrder != cy.sortingOrder) return cx.sortingOrder < cy.sortingOrder;
        if (cx.creationOrder != cy.creationOrder) return cx.creationOrder < cy.creationOrder;
        return x.sequence < y.sequence;
    });
    const detail::TargetImage out = detail::TargetOf(nullptr);
    const float halfWidth = out.width * 0.5f, halfHeight = out.height * 0.5f;
    // The position cancels the half-size offset at a scale of 1, so canvas coordinates pass
    // through unchanged: on a screen 1080 wide, x = 100 gives 100 - 540 + 540 = 100.
    const Projection p{{halfWidth, halfHeight, 0}, Quaternion::identity(), 1.0f, halfWidth, halfHeight};
    DrawQuads(p, out, pass.drawables, order);
}

void RenderCamera(Camera& camera, const Pass& pass, std::vector<uint32_t>& order) {
    FrameState& frame = TheFrame();
    // Taken before the first callback, because after one the reference alone cannot tell whether
    // the camera still exists.
    const Handle<Camera> alive(&camera);
    frame.before.Invoke(camera);
    if (!alive) return;
    // Looked up after the before-camera callbacks, so a target, clear setting or command buffer
    // they change applies to this render.
    CameraRenderState& state = CameraRenderState::Of(camera);
    CommandContext context;
    context.target = state.colourTarget();  // held here, so callbacks cannot free it mid-draw
    context.cameraWidth = state.pixelWidth();
    context.cameraHeight = state.pixelHeight();
    // Put back at the end, so a render started from a callback does not change where its caller's
    // next draws go.
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::SetActive(context.target.get());
    // Skybox clears to the background colour just as SolidColor does; with other flags the target
    // keeps its earlier contents.
    if (state.clearFlags == CameraClearFlags::Skybox || state.clearFlags == CameraClearFlags::SolidColor)
        detail::Fill(detail::TargetOf(context.target.get()), state.backgroundColor);
    for (CameraEvent event : {CameraEvent::AfterForwardOpaque, CameraEvent::AfterSkybox}) {
        const auto& buffers = state.commandBuffers(event);
        // The size is read again each round, so the loop follows a list that changes while a
        // buffer runs.
        for (size_t i = 0; i < buffers.size(); ++i) {
            const std::shared_ptr<CommandBuffer> buffer = buffers[i];  // held while it runs
            buffer->Execute(context);
            // A buffer may leave another target active, for example after a blit, so the camera's
            // own is set again before the next one runs.
            RenderTexture::SetActive(context.target.get());
        }
    }
    DrawScene(camera, context.target, pass, order);
    RenderTexture::SetActive(previous);
    if (alive) frame.after.Invoke(camera);
    // Runs even when the camera has been destroyed, as the temporaries belong to this context and
    // not to the camera.
    context.ReleaseAll();
}

}  // namespace

// Ids start at 1, so the 0 returned for an empty callback matches no entry and is harmless to pass
// to Remove.
int CameraCallbacks::Add(Callback callback) {
    if (!callback) return 0;
    entries_.emplace_back(nextId_, std::move(callback));
    return nextId_++;
}

// While any Invoke is running, the entry is only emptied, because erasing it would shift the
// indices that loop is using. The outermost Invoke erases it afterwards.
void CameraCallbacks::Remove(int id) {
    for (auto& e : entries_)
        if (e.first == id) e.second = nullptr;
    if (depth_ == 0) std::erase_if(entries_, [](const auto& e) { return !e.second; });
}

// Leaves out entries that were removed during a run but not yet erased.
size_t CameraCallbacks::size() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return bool(e.second); }));
}

void CameraCallbacks::Invoke(Camera& camera) {
    ++depth_;
    // Fixed before the loop, so callbacks added meanwhile wait for a later Invoke. Access is by
    // index because adding one may reallocate the vector.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!entries_[i].second) continue;
        Callback callback = entries_[i].second;  // the entry may be removed while it runs
        callback(camera);
    }
    // Invoke can nest when a callback renders a camera; only the outermost level may erase
    // entries.
    if (--depth_ == 0) std::erase_if(entries_, [](const auto& e) { return !e.second; });
}

void Rendering::AttachToEngine() {
    Engine* engine = Engine::TryCurrent();
    FrameState& frame = TheFrame();
    // Comparing run ids lets a new engine run attach again. Without a current engine nothing is
    // remembered, so a later call can still succeed.
    if (!engine || frame.attachedRun == engine->runId()) return;
    frame.attachedRun = engine->runId();
    engine->AddFrameService([] { Rendering::RenderFrame(); });
}

void Rendering::RenderFrame() {
    FrameState& state = TheFrame();
    Pass local;
    // A frame pass run from a camera callback gets its own scratch.
    Pass& pass = state.frame.busy ? local : state.frame;
    pass.busy = true;
    CameraRenderState::DropDestroyed();
    // The scene is collected once for all cameras, so a drawable that a callback adds shows from
    // the next pass on.
    detail::CollectScene(pass.drawables, pass.canvases, &pass.cameras);
    std::erase_if(pass.cameras, [](Camera* c) { return !c->isActiveAndEnabled(); });
    SortCameras(pass.cameras);
    // By handle, so a camera destroyed by an earlier camera's callback is skipped.
    pass.handles.assign(pass.cameras.begin(), pass.cameras.end());
    for (const Handle<Camera>& h : pass.handles)
        if (Camera* camera = h.Get()) RenderCamera(*camera, pass, pass.order);
    // Comes after the last camera, whose clear could otherwise wipe the overlays off the screen.
    DrawOverlays(pass);
    pass.busy = false;
    RenderTexture::ReleaseIdleTemporaries(RenderTexture::kTemporaryIdleFrames);
}

// Collects the scene anew and runs the same callbacks as a frame, but draws no overlay canvases
// and destroys no idle temporaries.
void Rendering::Render(Camera& camera) {
    FrameState& state = TheFrame();
    Pass local;
    Pass& pass = state.single.busy ? local : state.single;
    pass.busy = true;
    detail::CollectScene(pass.drawables, pass.canvases, nullptr);
    RenderCamera(camera, pass, pass.order);
    pass.busy = false;
}

// Uses its own lists instead of the shared scratch, so calling it from a camera callback does not
// disturb the pass in progress.
std::vector<Camera*> Rendering::RenderOrder() {
    std::vector<detail::SceneDrawable> drawables;
    std::vector<detail::SceneCanvas> canvases;
    std::vector<Camera*> cameras;
    detail::CollectScene(drawables, canvases, &cameras);
    std::erase_if(cameras, [](Camera* c) { return !c->isActiveAndEnabled(); });
    SortCameras(cameras);
    return cameras;
}

// Both lists serve RenderFrame and Render alike. They are not tied to an engine run, so a callback
// stays registered until it is removed.
CameraCallbacks& Rendering::beforeCamera() { return TheFrame().before; }
CameraCallbacks& Rendering::afterCamera() { return TheFrame().after; }

}  // namespace engine::render
