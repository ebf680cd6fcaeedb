/*
 * Redirects cameras into scaled targets and draws the result back through a chain of blits.
 * OnEnable hooks CameraPreRender and CameraPostRender to the global callbacks; the first swaps a
 * camera's target and leaves affectThisCamera_ and oldTargetTexture_ for the second, which has to
 * run before another camera starts. The scaled targets are kept between frames until the size
 * changes or the component is disabled, while the smaller effect textures live within one Process
 * call. Keywords stay on the material as well, so Process sets or clears each effect's keyword on
 * every run.
 */
#include "presentation/postprocess/PostProcessStack.h"

#include <algorithm>
#include <cmath>

#include "foundation/debug/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/Graphics.h"
#include "platform/render/Rendering.h"
#include "platform/render/Screen.h"
#include "presentation/ShaderUtil.h"

namespace BX::Render {
namespace {

using engine::render::CameraRenderState;
using engine::render::Graphics;
using engine::render::RenderTexture;
using engine::render::RenderTextureFormat;
using engine::render::RenderTextureReadWrite;

// The depth-of-field ramp is never narrower than this: a far depth at or before the near
// one gives a step at the near depth instead of a division by zero.
constexpr float kMinDofRange = 1e-4f;

// The contents start out discarded, so a pass has to write the texture before another samples it.
// The caller releases it.
std::shared_ptr<RenderTexture> Temporary(int width, int height) {
    auto t = RenderTexture::GetTemporary(width, height, 0, RenderTextureFormat::ARGB32);
    t->DiscardContents();
    return t;
}

// A part of a side, never below one pixel, so tiny sources still get real targets.
int Part(int side, int divisor) { return std::max(1, side / divisor); }

int ScaledSide(int side, float scale) {
    // Rounded to the nearest integer, halves to even, inside the sizes a target can have.
    const float scaled = std::nearbyint(static_cast<float>(side) * scale);
    // The negated test also catches NaN, which would pass a plain "less than 1" check and reach
    // the integer cast. The upper limit is applied before the cast for the same reason: the value
    // must fit an int.
    if (!(scaled >= 1)) return 1;
    return static_cast<int>(std::min(scaled, static_cast<float>(RenderTexture::kMaxSize)));
}

}  // namespace

void PostProcessStack::Awake() {
    shader_ = engine::Shader::Find("PostProcess");
    material_ = std::make_shared<engine::Material>(shader_, "PostProcess");
    material_->hideFlags = engine::HideFlags::DontSave;
    // Looked up once. If no camera is found, needPostProcess stays false and StartGrabing only
    // logs.
    cam_ = sceneObject()->GetComponent<engine::Camera>();
    screenCopyID_ = engine::Shader::PropertyToID("_ScreenCopyTexture");
    grabTextureID_ = engine::Shader::PropertyToID("_BXGrabTexture");
    bloomParameterID_ = engine::Shader::PropertyToID("_bloomParameter");
    dofParameterID_ = engine::Shader::PropertyToID("_dofParameter");
    Bloom1ID_ = engine::Shader::PropertyToID("_Bloom1");
    DOFTexID_ = engine::Shader::PropertyToID("_DOFTex");
    GreyValueID_ = engine::Shader::PropertyToID("_GreyValue");
    DepthTexID_ = engine::Shader::PropertyToID("_DepthTex");
}

void PostProcessStack::OnEnable() {
    engine::render::Rendering::AttachToEngine();
    // The callbacks hold a handle instead of this, so they do nothing once the handle no longer
    // yields the component.
    const engine::Handle<PostProcessStack> self(this);
    preRenderId_ = engine::render::Rendering::beforeCamera().Add([self](engine::Camera& c) {
        if (PostProcessStack* p = self.Get()) p->CameraPreRender(c);
    });
    postRenderId_ = engine::render::Rendering::afterCamera().Add([self](engine::Camera& c) {
        if (PostProcessStack* p = self.Get()) p->CameraPostRender(c);
    });
}

void PostProcessStack::OnDisable() {
    // The grabTexture setting is left as it is, so after re-enabling, the next CameraPreRender
    // installs the buffer again.
    StopGrabing();
    engine::render::Rendering::beforeCamera().Remove(preRenderId_);
    engine::render::Rendering::afterCamera().Remove(postRenderId_);
    preRenderId_ = postRenderId_ = 0;
    DestroyTargets();
}

bool PostProcessStack::needPostProcess() const {
    const engine::Camera* cam = cam_.Get();
    if (!shader_ || !shader_->isSupported || !cam || !cam->enabled()) return false;
    return scale < 1 || fastBloom || fxaa || dof || greyScreen;
}

void PostProcessStack::StartGrabing() {
    engine::Camera* cam = cam_.Get();
    if (!cam) {
        // CameraPreRender tries again for each camera while grabTexture is set, because grabing_
        // stays false; the flag keeps that to one log entry.
        if (!noCameraWarned_) Debug::LogError("[PostProcessStack] no camera on the object: the grab texture stays off");
        noCameraWarned_ = true;
        return;
    }
    using engine::render::RenderTargetIdentifier;
    grabing_ = true;
    camBuf_ = std::make_shared<engine::render::CommandBuffer>("BXGrabTexture");
    // The commands run in this order when the camera reaches the event: allocate the copy, fill it
    // from the active target, then publish it under the global name.
    camBuf_->GetTemporaryRT(screenCopyID_, -1, -1, 0, engine::FilterMode::Point);
    camBuf_->Blit(RenderTargetIdentifier::CurrentActive(), RenderTargetIdentifier::Temporary(screenCopyID_));
    camBuf_->SetGlobalTexture(grabTextureID_, RenderTargetIdentifier::Temporary(screenCopyID_));
    CameraRenderState& state = CameraRenderState::Of(*cam);
    // Chosen now: a later change of the clear takes effect when the buffer is installed again.
    camEvt_ = state.clearFlags == engine::render::CameraClearFlags::Skybox ? engine::render::CameraEvent::AfterSkybox
                                                                           : engine::render::CameraEvent::AfterForwardOpaque;
    state.AddCommandBuffer(camEvt_, camBuf_);
    // StopGrabing needs the same camera, event and buffer to take the buffer off again, so all
    // three are remembered.
    grabCamera_ = cam;
    engine::Shader::EnableKeyword("_BXGRABTEXTURE");
}

void PostProcessStack::StopGrabing() {
    // Lets OnDisable call this whether or not a grab is running.
    if (!grabing_) return;
    grabing_ = false;
    engine::Shader::SetGlobalTexture(grabTextureID_, nullptr);
    engine::Shader::DisableKeyword("_BXGRABTEXTURE");
    if (engine::Camera* cam = grabCamera_.Get()) CameraRenderState::Of(*cam).RemoveCommandBuffer(camEvt_, camBuf_);
    camBuf_.reset();
    grabCamera_ = nullptr;
}

// Colour and depth are checked separately and replaced only when missing or of another size, so a
// steady resolution reuses them every frame. The old texture is released before its pointer is
// overwritten.
void PostProcessStack::PrepareTargets(int width, int height) {
    if (!tempTargetTexture_ || tempTargetTexture_->width() != width || tempTargetTexture_->height() != height) {
        if (tempTargetTexture_) RenderTexture::ReleaseTemporary(tempTargetTexture_);
        tempTargetTexture_ = RenderTexture::GetTemporary(width, height, 0, RenderTextureFormat::ARGB32,
                                                         RenderTextureReadWrite::Default, 1);
    }
    if (!tempTargetDepth_ || tempTargetDepth_->width() != width || tempTargetDepth_->height() != height) {
        if (tempTargetDepth_) RenderTexture::ReleaseTemporary(tempTargetDepth_);
        tempTargetDepth_ = RenderTexture::GetTemporary(width, height, 24, RenderTextureFormat::Depth,
                                                       RenderTextureReadWrite::Default, 1);
    }
}

void PostProcessStack::DestroyTargets() {
    if (tempTargetTexture_) RenderTexture::ReleaseTemporary(tempTargetTexture_);
    if (tempTargetDepth_) RenderTexture::ReleaseTemporary(tempTargetDepth_);
    tempTargetTexture_.reset();
    tempTargetDepth_.reset();
}

bool PostProcessStack::SameTarget(const engine::Camera& a, const engine::Camera& b) const {
    return CameraRenderState::Of(a).targetTexture() == CameraRenderState::Of(b).targetTexture();
}

void PostProcessStack::CameraPreRender(engine::Camera& camera) {
    // Cleared before any early return, so CameraPostRender never restores a target for a camera
    // that was not redirected.
    affectThisCamera_ = false;
    if (grabTexture && !grabing_) {
        StartGrabing();
    } else if (!grabTexture && grabing_) {
        StopGrabing();
    }
    // Once frame 120 is processed, a further camera in it finds 120 >= 120 and keeps its own
    // target; in frame 121 redirection starts again. The initial -1 lets frame 0 through.
    if (!needPostProcess() || lastRenderFrame_ >= engine::Time::frameCount()) return;
    engine::Camera* cam = cam_.Get();
    // The comparison sees real targets because CameraPostRender gives each redirected camera its
    // own back before the next one comes here.
    if (!cam || !SameTarget(camera, *cam)) return;
    affectThisCamera_ = true;
    PrepareTargets(ScaledSide(engine::render::Screen::width(), scale),
                   ScaledSide(engine::render::Screen::height(), scale));
    CameraRenderState& state = CameraRenderState::Of(camera);
    // Has to be read before SetTargetBuffers replaces it.
    oldTargetTexture_ = state.targetTexture();
    state.SetTargetBuffers(tempTargetTexture_, tempTargetDepth_);
}

void PostProcessStack::CameraPostRender(engine::Camera& camera) {
    if (!affectThisCamera_) return;
    CameraRenderState::Of(camera).SetTargetTexture(oldTargetTexture_);
    // Other cameras sharing the target only add to the scaled picture; the component's own camera
    // ends the collecting and starts the passes.
    if (&camera == cam_.Get()) {
        Process(tempTargetTexture_, tempTargetDepth_, oldTargetTexture_);
        lastRenderFrame_ = engine::Time::frameCount();
    }
    oldTargetTexture_.reset();
}

void PostProcessStack::SetTexelSize(const engine::Texture& texture) {
    const float w = static_cast<float>(texture.width()), h = static_cast<float>(texture.height());
    // A 960 by 540 texture gives about (0.00104, 0.00185, 960, 540).
    material_->SetVector(Util::ShaderUtil::ID_MainTex_TexelSize(), {1.0f / w, 1.0f / h, w, h});
}

void PostProcessStack::Process(const std::shared_ptr<RenderTexture>& src, const std::shared_ptr<RenderTexture>& depth,
                               const std::shared_ptr<RenderTexture>& dest) {
    if (!src) return;
    engine::Material& m = *material_;
    const int w = src->width(), h = src->height();
    std::shared_ptr<RenderTexture> half, quarter;
    // Bloom and depth of field share the half-size copy, so it is made once when either is on.
    if (fastBloom || dof) {
        m.SetVector(bloomParameterID_, {bloomBlurSize, bloomThreshold, bloomIntensity1, bloomIntensity2});
        float range = dofFar - dofNear;
        // Written as a negation so that a NaN range also falls back to the minimum.
        if (!(range >= kMinDofRange)) {
            if (!dofRangeWarned_)
                Debug::LogErrorFormat("[PostProcessStack] dofFar {0} is not beyond dofNear {1}: the ramp is a step",
                                      dofFar, dofNear);
            // One message per stretch of bad settings, not one per frame; a valid range arms it
            // again.
            dofRangeWarned_ = true;
            range = kMinDofRange;
        } else {
            dofRangeWarned_ = false;
        }
        // Scale and offset of a line that is 0 at dofNear and 1 at dofFar. With 0.1 and 0.3 they
        // are 5 and -0.5, so a depth of 0.2 gives 0.5.
        m.SetVector(dofParameterID_, {1.0f / range, -dofNear / range, 0, 0});
        half = Temporary(Part(w, 2), Part(h, 2));
        SetTexelSize(*src);
        Graphics::Blit(src.get(), half.get(), &m, 1);
        // The chain goes down and up again: for a source 1920 wide, half is 960, a 240, b 120, c
        // 240 and quarter 480.
        if (fastBloom) {
            auto a = Temporary(Part(w, 8), Part(h, 8));
            // Only the first of the two runs of pass 2 uses the threshold; the keyword is off
            // again before a is shrunk into b.
            m.EnableKeyword("_BLOOM_THRESHOLD");
            Graphics::Blit(half.get(), a.get(), &m, 2);
            m.DisableKeyword("_BLOOM_THRESHOLD");
            auto b = Temporary(Part(w, 16), Part(h, 16));
            SetTexelSize(*a);
            Graphics::Blit(a.get(), b.get(), &m, 2);
            // Bound before pass 3, which draws from a into c with b as its second input.
            m.SetTexture(Bloom1ID_, b);
            auto c = Temporary(Part(w, 8), Part(h, 8));
            Graphics::Blit(a.get(), c.get(), &m, 3);
            quarter = Temporary(Part(w, 4), Part(h, 4));
            SetTexelSize(*c);
            Graphics::Blit(c.get(), quarter.get(), &m, 4);
            // Nothing samples these three after the blit into quarter, so they go back early; half
            // and quarter are still needed by the final pass.
            RenderTexture::ReleaseTemporary(c);
            RenderTexture::ReleaseTemporary(a);
            RenderTexture::ReleaseTemporary(b);
            m.SetTexture(Util::ShaderUtil::ID_BloomTex(), quarter);
            m.EnableKeyword("_BLOOM");
        } else {
            m.DisableKeyword("_BLOOM");
        }
    } else {
        m.DisableKeyword("_BLOOM");
    }
    if (fxaa) {
        m.EnableKeyword("_FXAA");
    } else {
        m.DisableKeyword("_FXAA");
    }
    if (dof) {
        // half exists here, since dof alone is enough to enter the branch that creates it.
        m.SetTexture(DOFTexID_, half);
        m.EnableKeyword("_DOF");
    } else {
        m.DisableKeyword("_DOF");
    }
    if (greyScreen) {
        m.EnableKeyword("_Grey");
        m.SetFloat(GreyValueID_, GreyValue);
    } else {
        m.DisableKeyword("_Grey");
    }
    m.SetTexture(DepthTexID_, depth);
    if (dest) dest->DiscardContents();
    // The bloom chain left the size of c in the vector, and the final pass reads src.
    SetTexelSize(*src);
    Graphics::Blit(src.get(), dest.get(), &m, 0);
    // Released only after pass 0 has sampled them.
    if (half) RenderTexture::ReleaseTemporary(half);
    if (quarter) RenderTexture::ReleaseTemporary(quarter);
}

}  // namespace BX::Render
