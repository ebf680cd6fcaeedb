#pragma once
// BX::SpritePacker sheet copies, shared by the sprite sheets and the skeleton atlas pages:
// the render texture they fill and the sub-rectangle copy, one full-target draw through
// a "Hidden/Copy" material whose "_MainTex_ST2" is (W / w, H / h, -x / w, -y / h), which
// writes the rectangle (x, y, w, h) of the W x H sheet and leaves every other texel.
#include <memory>
#include <string>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Material.h"
#include "platform/render/RenderTexture.h"

namespace BX::SpritePacker {

// A sheet's render texture: no depth buffer, no mip maps, contents discarded.
std::shared_ptr<engine::render::RenderTexture> MakeSheetTexture(int width, int height,
                                                                engine::render::RenderTextureFormat format,
                                                                std::string name);
// A copy material, or nullptr while the shader "Hidden/Copy" is missing (the caller logs).
std::shared_ptr<engine::Material> MakeCopyMaterial(std::string name);
// Copies the texture into the rectangle; false (nothing drawn) for an empty rectangle.
bool CopyIntoRectangle(engine::Texture2D& texture, engine::render::RenderTexture& sheet, engine::Material& copy, int x,
                       int y, int width, int height);

}  // namespace BX::SpritePacker
