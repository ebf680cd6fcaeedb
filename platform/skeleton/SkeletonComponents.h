#pragma once
// The skeleton components: a scene object that shows a skeleton built from a skeleton
// data asset. Awake builds the skeleton (with the initial skin and the setup pose) and,
// for animating components, its animation state; each Update advances the state by the
// engine's frame time and poses the skeleton; each LateUpdate places the bones and
// rebuilds what is drawn from the slots in order.
//
// - WorldSkeleton draws in the world: a mesh (MeshFilter) through a MeshRenderer, one
//   sub-mesh and material per run of slots whose atlas page shares a material (the
//   page's renderer object). Its sorting layer and order are the renderer's. Made with
//   `animated` false it has no animation state (a skeleton posed by code).
// - UISkeleton draws in the UI: the skeleton's units times `pixelsPerUnit` in its
//   object's space, through the engine's canvas renderers with `material` and each
//   page's texture: its own object's canvas renderer for the first texture and, when
//   several are allowed, one child object "SkeletonPart<n>" per further texture
//   (otherwise attachments of further textures are not drawn, logged once).
//
// A component whose data asset is missing or does not read has no skeleton (valid()
// false) and does nothing. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Canvas.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SceneObject.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonDataAsset.h"

namespace skeleton {

// The drawing of a skeleton: one mesh whose sub-mesh i draws with materials[i].
struct SkeletonDrawing {
    std::shared_ptr<engine::Mesh> mesh = std::make_shared<engine::Mesh>("Skeleton Mesh");
    std::vector<std::shared_ptr<engine::Material>> materials;

    // Refills the mesh from the skeleton's slots; vertices in skeleton units times scale.
    void Build(const Skeleton& skeleton, float scale);

private:
    std::vector<float> scratch_;  // one mesh attachment's vertices
};

class SkeletonComponent : public engine::Component {
public:
    explicit SkeletonComponent(std::shared_ptr<SkeletonDataAsset> asset = nullptr, bool animated = true)
        : skeletonDataAsset(std::move(asset)), animated_(animated) {}

    std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
    // The skin shown once built; empty or "default" keeps the default skin.
    std::string initialSkinName;

    Skeleton* skeleton() const { return skeleton_.get(); }
    bool valid() const { return skeleton_ != nullptr; }
    // None for a component without an animation state, and before it is built.
    AnimationState* animationState() const { return state_.get(); }
    // Skeleton units to the object's local units.
    virtual float meshScale() const { return 1; }
    const SkeletonDrawing& drawing() const { return drawing_; }

    // Builds the skeleton from the data asset; without overwrite only when none is built.
    void Initialize(bool overwrite);
    // Places the bones and redraws now (LateUpdate does it every frame).
    void Refresh();

    void Awake() override;
    void Update() override;
    void LateUpdate() override { Refresh(); }

protected:
    // Hands the refilled drawing to the engine's renderers.
    virtual void Present() = 0;
    virtual void Prepare() {}

    SkeletonDrawing drawing_;

private:
    bool animated_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
};

class WorldSkeleton final : public SkeletonComponent {
public:
    using SkeletonComponent::SkeletonComponent;

    engine::MeshRenderer* meshRenderer() const { return renderer_.Get(); }

protected:
    void Prepare() override;
    void Present() override;

private:
    engine::Handle<engine::MeshRenderer> renderer_;
    engine::Handle<engine::MeshFilter> filter_;
};

class UISkeleton final : public SkeletonComponent {
public:
    UISkeleton() = default;
    UISkeleton(std::shared_ptr<SkeletonDataAsset> asset, std::shared_ptr<engine::Material> material,
               bool allowMultipleCanvasRenderers)
        : SkeletonComponent(std::move(asset), true),
          material(std::move(material)),
          allowMultipleCanvasRenderers(allowMultipleCanvasRenderers) {}

    std::shared_ptr<engine::Material> material;
    bool allowMultipleCanvasRenderers = false;
    // UI pixels per skeleton unit.
    float pixelsPerUnit = 100;
    float meshScale() const override { return pixelsPerUnit; }

    // The canvas renderers in use, in draw order (the own one first).
    std::vector<engine::CanvasRenderer*> canvasRenderers() const;

protected:
    void Prepare() override;
    void Present() override;

private:
    engine::CanvasRenderer* RendererFor(size_t part);

    engine::Handle<engine::CanvasRenderer> own_;
    std::vector<engine::Handle<engine::CanvasRenderer>> parts_;  // part n at n - 1
    std::vector<std::shared_ptr<engine::Mesh>> partMeshes_;
    size_t used_ = 0;
    bool warnedSingle_ = false;
};

}  // namespace skeleton
