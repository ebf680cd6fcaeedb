#pragma once
// BX::Util::TextureUtil, visible to scripts: RGBM colour encoding and decoding, and three
// texture transforms drawn on the renderer (crop, scale, a quarter turn clockwise), each
// of which returns a new texture that the caller owns. Main thread only.
//
// The transforms set the SOURCE's wrap mode to clamp and its filter to bilinear before
// they draw, and the source keeps that change. Their result is an RGBA32 texture
// without mipmaps that is no longer readable: its pixels live only in the uploaded copy
// that draws read. A refused transform returns nothing, logs nothing and leaves the
// source as it was.
#include <memory>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Color32.h"
#include "platform/engine/Math.h"

namespace BX::Util {

class TextureUtil {
public:
    // The default RGBM range.
    static constexpr float EngineRGBMMultiplier = 5;
    static constexpr float kDefaultGamma = 2.2f;

    // r, g, b each become channel * a * multiplier, then (gamma > 0) raised to gamma;
    // alpha 1.
    static engine::Color DecodeRGBM(engine::Color rgbm, float multiplier = EngineRGBMMultiplier,
                                    float gamma = kDefaultGamma);
    // The same from bytes: channel * a / 65025 (both 0..255), then as above.
    static engine::Color DecodeRGBM(engine::Color32 rgbm, float multiplier = EngineRGBMMultiplier,
                                    float gamma = kDefaultGamma);
    // m = clamp01(max(r, g, b) / multiplier); each channel becomes
    // clamp01(channel / (m * multiplier)), then (gamma > 0) raised to 1 / gamma; alpha m.
    // A colour whose largest channel is 0 (m = 0) encodes as (0, 0, 0, 0).
    static engine::Color EncodeRGBM(engine::Color color, float multiplier = EngineRGBMMultiplier,
                                    float gamma = kDefaultGamma);

    // The rectangle (x, y, width, height) of the source, from its bottom-left corner,
    // named source name + "(Crop)". Refused: no texture, x or y below 0, a width or
    // height of 0 or less, a rectangle reaching past the source.
    static std::shared_ptr<engine::Texture2D> Crop(engine::Texture* texture, int x, int y, int width, int height);
    // The source stretched to newWidth x newHeight (bilinear), named + "(Scale)".
    // Refused: no texture, a side of 0 or less.
    static std::shared_ptr<engine::Texture2D> Scale(engine::Texture* texture, int newWidth, int newHeight);
    // The source turned a quarter clockwise (height x width), named + "(Rotate)".
    // Refused: no texture.
    static std::shared_ptr<engine::Texture2D> RotateClockwise90(engine::Texture* texture);
};

}  // namespace BX::Util
