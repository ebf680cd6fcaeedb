/*
 * Holds the parts of the image variants that need more than a getter: skewing a finished mesh,
 * naming the material of raw images, and sizing and limiting the blur. The skew works on the quads
 * of BuildMesh, so it applies to every image type.
 */
#include "shell/ui/BXImageVariants.h"

#include <algorithm>

namespace BX::UI {

std::vector<std::array<engine::Vector2, 4>> BXSkewedImage::BuildSkewedMesh(engine::Vector2 size, float border) const {
    std::vector<std::array<engine::Vector2, 4>> out;
    if (size.x <= 0 || size.y <= 0) return out;
    // A point's share of the height moves it right, its share of the width moves it up.
    auto skew = [&](float x, float y) {
        // Both shares run from 0 to 1 across the rectangle. With skewX = 10 the bottom edge stays,
        // the middle moves 5 and the top 10. The shift depends on the point alone, so quads that
        // share a corner stay joined.
        const float fy = (y + size.y / 2) / size.y, fx = (x + size.x / 2) / size.x;
        return engine::Vector2{x + skewX * fy, y + skewY * fx};
    };
    for (const Quad& q : BuildMesh(size, border)) {
        const float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.width, y1 = q.rect.y + q.rect.height;
        out.push_back({skew(x0, y0), skew(x1, y0), skew(x1, y1), skew(x0, y1)});
    }
    return out;
}

std::string BXRawImage::MaterialName() const {
    if (material) return material->name();
    return maskTexture ? "UI/SplitAlpha" : "UI/Default";
}

std::string WaterRawImage::MaterialName() const { return material ? material->name() : "UI/Water"; }

std::array<int, 2> BlurRawImage::TargetSize(int screenWidth, int screenHeight) const {
    // The field is public and may not have gone through Clamp yet, so a divisor of 0 is ruled out
    // here too.
    const int d = std::max(1, downSample);
    return {std::max(1, screenWidth / d), std::max(1, screenHeight / d)};
}

void BlurRawImage::Clamp() {
    saturation = std::clamp(saturation, 0.0f, 1.0f);
    blurSize = std::max(0.0f, blurSize);
    iterations = std::clamp(iterations, 0, 8);
    downSample = std::clamp(downSample, 1, 8);
}

}  // namespace BX::UI
