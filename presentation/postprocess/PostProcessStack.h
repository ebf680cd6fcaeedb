#pragma once
// BX::Render::PostProcessStack: full-screen effects on the camera of its scene object:
// rendering at a reduced resolution (`scale`), a cheap bloom, FXAA, depth of field and a
// grey screen, all through passes 0..4 of one material of the shader "PostProcess",
// switched by keywords; and, independently, a copy of the opaque scene into the global
// texture "_BXGrabTexture" (the grab texture) by a command buffer on the camera.
//
// It works from the global camera callbacks. Before a camera renders: the grab buffer
// follows `grabTexture`; then, when processing is needed and this frame was not
// processed yet, a camera that renders to the same target as the component's camera
// is redirected into the scaled targets. After it rendered, its target is given back,
// and after the component's own camera the passes run into that target. So every
// camera of the frame sharing the target, up to the component's camera, draws into the
// scaled targets; later ones draw onto the processed picture. Visible to scripts (the
// settings and needPostProcess). Main thread only.
#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/Material.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderTexture.h"

namespace BX::Render {

class PostProcessStack : public engine::Component {
public:
    float scale = 1;
    bool fastBloom = false;
    float bloomThreshold = 0.95f;
    float bloomIntensity1 = 1;
    float bloomIntensity2 = 2;
    float bloomBlurSize = 1;
    bool fxaa = false;
    bool dof = false;
    float dofNear = 0.1f;
    float dofFar = 0.3f;
    bool grabTexture = false;
    bool greyScreen = false;
    float GreyValue = 0.75f;

    // The shader runs here, the camera is enabled, and an effect is on (scale below 1
    // counts; scale above 1 and the grab texture alone do not).
    bool needPostProcess() const;
    bool grabing() const { return grabing_; }

    void StartGrabing();
    void StopGrabing();
    void PrepareTargets(int width, int height);
    void DestroyTargets();
    void CameraPreRender(engine::Camera& camera);
    void CameraPostRender(engine::Camera& camera);
    // Runs the passes from src (colour) and depth into dest (nullptr: the screen).
    void Process(const std::shared_ptr<engine::render::RenderTexture>& src,
                 const std::shared_ptr<engine::render::RenderTexture>& depth,
                 const std::shared_ptr<engine::render::RenderTexture>& dest);

    const std::shared_ptr<engine::Material>& material() const { return material_; }
    const std::shared_ptr<engine::render::RenderTexture>& tempTargetTexture() const { return tempTargetTexture_; }
    const std::shared_ptr<engine::render::RenderTexture>& tempTargetDepth() const { return tempTargetDepth_; }
    int lastRenderFrame() const { return lastRenderFrame_; }
    engine::render::CameraEvent camEvt() const { return camEvt_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetTexelSize(const engine::Texture& texture);
    bool SameTarget(const engine::Camera& a, const engine::Camera& b) const;

    std::shared_ptr<engine::Shader> shader_;
    std::shared_ptr<engine::Material> material_;
    engine::Handle<engine::Camera> cam_;
    bool grabing_ = false;
    int screenCopyID_ = 0, grabTextureID_ = 0, bloomParameterID_ = 0, dofParameterID_ = 0;
    int Bloom1ID_ = 0, DOFTexID_ = 0, GreyValueID_ = 0, DepthTexID_ = 0;
    engine::render::CameraEvent camEvt_ = engine::render::CameraEvent::AfterSkybox;
    std::shared_ptr<engine::render::CommandBuffer> camBuf_;
    engine::Handle<engine::Camera> grabCamera_;  // the camera the buffer is installed on
    std::shared_ptr<engine::render::RenderTexture> oldTargetTexture_;
    std::shared_ptr<engine::render::RenderTexture> tempTargetTexture_;
    std::shared_ptr<engine::render::RenderTexture> tempTargetDepth_;
    int lastRenderFrame_ = -1;
    bool affectThisCamera_ = false;
    bool dofRangeWarned_ = false;
    bool noCameraWarned_ = false;
    int preRenderId_ = 0, postRenderId_ = 0;
};

}  // namespace BX::Render
