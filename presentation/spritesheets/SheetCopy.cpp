/*
 * Fills a large render texture piece by piece. A caller makes the sheet and a copy material, then
 * draws each texture into its own rectangle. The material is shared state that each copy
 * overwrites, so its vector has to be set before the draw that uses it.
 */
#include "presentation/spritesheets/SheetCopy.h"

#include "platform/render/Graphics.h"
#include "presentation/ShaderUtil.h"

namespace BX::SpritePacker {

std::shared_ptr<engine::render::RenderTexture> MakeSheetTexture(int width, int height,
                                                                engine::render::RenderTextureFormat format,
                                                                std::string name) {
    auto sheet = std::make_shared<engine::render::RenderTexture>(width, height, 0, format, std::move(name));
    sheet->autoGenerateMips = false;
    sheet->useMipMap = false;
    sheet->DiscardContents();
    return sheet;
}

std::shared_ptr<engine::Material> MakeCopyMaterial(std::string name) {
    // Made only with its shader: a copy without it would draw nothing and still be taken
    // for done.
    auto shader = engine::Shader::Find("Hidden/Copy");
    if (!shader) return nullptr;
    auto material = std::make_shared<engine::Material>(std::move(shader), std::move(name));
    material->hideFlags = engine::HideFlags::DontSave;
    return material;
}

bool CopyIntoRectangle(engine::Texture2D& texture, engine::render::RenderTexture& sheet, engine::Material& copy, int x,
                       int y, int width, int height) {
    // Refused first because both sides are divisors below.
    if (width <= 0 || height <= 0) return false;
    // Floats keep the fractions that integer division would drop. For a 256 x 256 rectangle at
    // (512, 0) in a 2048 x 2048 sheet the vector is (8, 8, -2, 0): u 0.25 maps to 0 and u 0.375 to
    // 1.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    copy.SetVector(Util::ShaderUtil::ID_MainTex_ST2(), {static_cast<float>(sheet.width()) / w,
                                                        static_cast<float>(sheet.height()) / h,
                                                        -static_cast<float>(x) / w, -static_cast<float>(y) / h});
    // No clear precedes the draw: the texels outside the rectangle are kept.
    sheet.MarkRestoreExpected();
    engine::render::Graphics::Blit(&texture, &sheet, &copy);
    return true;
}

}  // namespace BX::SpritePacker
