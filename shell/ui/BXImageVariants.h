#pragma once
// The framework's further image graphics:
//  - BXImageCustom: a BXImageBase with its own sprite information (mask texture,
//    mask-in-UV2 flag, trim size, polygon mode), set by its owner rather than read from
//    the sprite;
//  - BXSkewedImage: a BXImage whose mesh is skewed: the top edge moves skewX units to the
//    right of the bottom edge, the right edge skewY units above the left one;
//  - BXRawImage and WaterRawImage: raw-texture images with a mask texture (the water
//    one draws with the water material);
//  - BlurRawImage: shows a blurred capture of the screen, with its blur settings.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Image.h"
#include "shell/ui/BXImage.h"

namespace BX::UI {

class BXImageCustom : public BXImageBase {
public:
    std::shared_ptr<engine::Texture> customMask;
    bool customMaskUV2 = false;
    engine::Vector2 customTrimSize{};  // (0, 0): the sprite's size
    bool customPolygonMode = false;

    engine::Vector2 TrimSize() const override {
        return customTrimSize.x > 0 && customTrimSize.y > 0 ? customTrimSize : BXImageBase::TrimSize();
    }
    bool PolygonMode() const override { return customPolygonMode; }
    std::shared_ptr<engine::Texture> Mask() const override { return customMask; }
    bool MaskUV2() const override { return customMaskUV2; }
};

class BXSkewedImage : public BXImage {
public:
    float skewX = 0;
    float skewY = 0;

    // The four corners of each quad of BuildMesh(size, border), bottom-left,
    // bottom-right, top-right, top-left, after the skew.
    std::vector<std::array<engine::Vector2, 4>> BuildSkewedMesh(engine::Vector2 size, float border = 0) const;
};

class BXRawImage : public engine::RawImage {
public:
    std::shared_ptr<engine::Texture> maskTexture;
    // "UI/SplitAlpha" with a mask, else "UI/Default" (an own material wins).
    virtual std::string MaterialName() const;
};

class WaterRawImage : public BXRawImage {
public:
    std::string MaterialName() const override;
};

class BlurRawImage : public engine::Component {
public:
    std::string blurShader = "Hidden/Blur";
    engine::Color tint = engine::Color::white();
    float saturation = 1;  // 0 grey .. 1 as captured
    float blurSize = 1;
    int iterations = 2;
    int downSample = 2;  // the capture is divided by it on both sides

    // The size the blur works at for a screen: each side divided by downSample (at least
    // 1), never below one pixel.
    std::array<int, 2> TargetSize(int screenWidth, int screenHeight) const;
    // The settings clamped to what the shader takes: saturation 0..1, blurSize >= 0,
    // iterations 0..8, downSample 1..8.
    void Clamp();
};

}  // namespace BX::UI
