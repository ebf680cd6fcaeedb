/*
 * Turns a posed skeleton into a drawn mesh and hands it to the engine's renderers. Awake prepares
 * the renderers and builds the skeleton, Update poses it from the animation state, and Refresh
 * places the bones, has Build refill the shared drawing and then calls Present. Build groups
 * neighbouring slots by material so that sub-mesh i pairs with materials[i], and both forms of
 * Present rely on that pairing. WorldSkeleton passes the whole mesh on at once, while UISkeleton
 * splits it into one mesh per canvas renderer.
 */
#include "platform/skeleton/SkeletonComponents.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace skeleton {
namespace {

engine::Color Times(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

void SkeletonDrawing::Build(const Skeleton& skeleton, float scale) {
    engine::Mesh& m = *mesh;
    m.Clear();
    size_t batches = 0;
    float world[8];
    std::vector<float>& scratch = scratch_;
    for (const auto& slot : skeleton.slots()) {
        const Attachment* attachment = slot->attachment().get();
        if (!attachment) continue;
        const auto page = attachment->page();
        const std::shared_ptr<engine::Material>& material = page ? page->rendererObject : nullptr;
        // A slot without a page or material is skipped before anything is added, so it neither
        // starts a batch nor ends the run around it.
        if (!material) continue;
        // A new batch starts only when the material differs from the previous drawn slot's. Slots
        // with materials A, A, B, A give three batches, not two: merging the last A into the first
        // would break the draw order.
        if (batches == 0 || materials[batches - 1] != material) {
            if (batches == materials.size())
                materials.push_back(material);
            else
                materials[batches] = material;
            if (m.subMeshes.size() <= batches) m.subMeshes.emplace_back();
            ++batches;
        }
        engine::Mesh::Triangles& triangles = m.subMeshes[batches - 1];
        const engine::Color color = Times(Times(skeleton.color, slot->color), attachment->color);
        // All slots share one vertex list, so an attachment's own indices are shifted by the
        // vertices already there. A region that follows four vertices gets the triangles 4, 5, 6
        // and 6, 7, 4.
        const int32_t first = static_cast<int32_t>(m.vertices.size());
        const float* xy = nullptr;
        const float* uv = nullptr;
        size_t count = 0;
        if (attachment->type() == AttachmentType::Region) {
            const auto& region = static_cast<const RegionAttachment&>(*attachment);
            region.ComputeWorldVertices(slot->bone(), world);
            xy = world;
            uv = region.uvs.data();
            count = 4;
            for (int32_t i : {0, 1, 2, 2, 3, 0}) triangles.push_back(first + i);
        } else {
            const auto& mesh = static_cast<const MeshAttachment&>(*attachment);
            count = mesh.geometry->vertexCount();
            scratch.resize(count * 2);
            mesh.ComputeWorldVertices(slot->bone(), scratch.data());
            xy = scratch.data();
            uv = mesh.uvs.data();
            for (uint16_t i : mesh.geometry->triangles) triangles.push_back(first + i);
        }
        for (size_t i = 0; i < count; ++i) {
            m.vertices.push_back({xy[2 * i] * scale, xy[2 * i + 1] * scale, 0});
            m.uv.push_back({uv[2 * i], uv[2 * i + 1]});
            m.colors.push_back(color);
        }
    }
    // Drops entries left from an earlier build with more batches, which also releases their
    // materials and keeps both lists the same length.
    materials.resize(batches);
    m.subMeshes.resize(batches);
    m.RecalculateBounds();
}

void SkeletonComponent::Awake() {
    Prepare();
    Initialize(false);
}

// With overwrite the old skeleton and state go first, so pointers handed out earlier become stale,
// and a failed load leaves the component without a skeleton instead of with the old one.
void SkeletonComponent::Initialize(bool overwrite) {
    if (skeleton_ && !overwrite) return;
    skeleton_.reset();
    state_.reset();
    std::shared_ptr<SkeletonData> data = skeletonDataAsset ? skeletonDataAsset->GetSkeletonData(false) : nullptr;
    if (!data) {
        engine::Log::Error("[Skeleton] " + name() + " has no skeleton data");
        return;
    }
    skeleton_ = std::make_unique<Skeleton>(data);
    // The skin is chosen before the setup pose because the slots' setup attachment names are
    // looked up in the skin.
    if (!initialSkinName.empty() && initialSkinName != "default") skeleton_->SetSkin(initialSkinName);
    skeleton_->SetSlotsToSetupPose();
    skeleton_->UpdateWorldTransform();
    if (animated_) state_ = std::make_unique<AnimationState>(data);
}

void SkeletonComponent::Update() {
    if (!skeleton_ || !state_) return;
    state_->Update(engine::Time::deltaTime());
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
}

void SkeletonComponent::Refresh() {
    if (!skeleton_) return;
    // Placed again although Update has done so, so that bones moved by code after Update, or on a
    // component without animation state, are drawn where they are now.
    skeleton_->UpdateWorldTransform();
    drawing_.Build(*skeleton_, meshScale());
    Present();
}

void WorldSkeleton::Prepare() {
    engine::SceneObject& o = *sceneObject();
    engine::MeshFilter* filter = o.GetComponent<engine::MeshFilter>();
    if (!filter) filter = o.AddComponent<engine::MeshFilter>();
    engine::MeshRenderer* renderer = o.GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = o.AddComponent<engine::MeshRenderer>();
    filter_ = filter;
    renderer_ = renderer;
}

void WorldSkeleton::Present() {
    engine::MeshFilter* filter = filter_.Get();
    engine::MeshRenderer* renderer = renderer_.Get();
    if (!filter || !renderer) return;
    filter->sharedMesh = drawing_.mesh;
    const auto& materials = drawing_.materials;
    // The list is handed over only when its length or one of its entries differs. Unequal lengths
    // keep the loop from running, so no index leaves either list.
    bool same = renderer->materialCount() == materials.size();
    for (size_t i = 0; same && i < materials.size(); ++i) same = renderer->sharedMaterialAt(i) == materials[i];
    if (!same) renderer->SetSharedMaterials(materials);
}

void UISkeleton::Prepare() {
    engine::CanvasRenderer* own = sceneObject()->GetComponent<engine::CanvasRenderer>();
    if (!own) own = sceneObject()->AddComponent<engine::CanvasRenderer>();
    own_ = own;
}

// Part 0 is the object's own renderer and part n sits at parts_[n - 1]. Part 2, for instance,
// grows the list to two and uses parts_[1]. An empty handle gets a new child object, so children
// are made on demand and reused by later frames.
engine::CanvasRenderer* UISkeleton::RendererFor(size_t part) {
    if (part == 0) return own_.Get();
    if (parts_.size() < part) parts_.resize(part);
    engine::Handle<engine::CanvasRenderer>& h = parts_[part - 1];
    if (!h) {
        engine::SceneObject* child = engine::SceneObject::Create("SkeletonPart" + std::to_string(part), sceneObject());
        child->SetLayer(sceneObject()->layer());
        h = child->AddComponent<engine::CanvasRenderer>();
    }
    return h.Get();
}

void UISkeleton::Present() {
    const engine::Mesh& whole = *drawing_.mesh;
    size_t parts = whole.subMeshes.size();
    if (parts > 1 && !allowMultipleCanvasRenderers) {
        if (!warnedSingle_)
            engine::Log::Warning("[Skeleton] " + name() +
                                 " draws only its first texture: it may not use several canvas renderers");
        warnedSingle_ = true;
        parts = 1;
    }
    if (partMeshes_.size() < parts) partMeshes_.resize(parts);
    for (size_t i = 0; i < parts; ++i) {
        engine::CanvasRenderer* r = RendererFor(i);
        if (!r) continue;
        auto& mesh = partMeshes_[i];
        if (!mesh) mesh = std::make_shared<engine::Mesh>("Skeleton Part Mesh");
        // Each part takes the full vertex list and only its own triangles, so the indices from
        // Build stay valid without renumbering.
        mesh->vertices.assign(whole.vertices.begin(), whole.vertices.end());
        mesh->uv.assign(whole.uv.begin(), whole.uv.end());
        mesh->colors.assign(whole.colors.begin(), whole.colors.end());
        mesh->subMeshes.resize(1);
        mesh->subMeshes[0].assign(whole.subMeshes[i].begin(), whole.subMeshes[i].end());
        const auto& page = drawing_.materials[i];
        r->SetMesh(mesh);
        r->SetMaterial(material, page ? page->mainTexture() : nullptr);
    }
    // Renderers no longer needed draw nothing.
    for (size_t i = parts; i < used_; ++i)
        if (engine::CanvasRenderer* r = i == 0 ? own_.Get() : (i - 1 < parts_.size() ? parts_[i - 1].Get() : nullptr))
            r->Clear();
    // Stored last, because the loop above needs the previous count: going from three parts to one
    // clears parts 1 and 2.
    used_ = parts;
}

// Reports what the last Present used and creates nothing; empty handles are left out, so the list
// can be shorter than used_.
std::vector<engine::CanvasRenderer*> UISkeleton::canvasRenderers() const {
    std::vector<engine::CanvasRenderer*> out;
    for (size_t i = 0; i < used_; ++i) {
        engine::CanvasRenderer* r = i == 0 ? own_.Get() : (i - 1 < parts_.size() ? parts_[i - 1].Get() : nullptr);
        if (r) out.push_back(r);
    }
    return out;
}

}  // namespace skeleton
