#pragma once
// The skeletal-animation runtime's atlas records: a page (one texture of an atlas) and a
// region (a named rectangle of a page that attachments draw), the atlas that holds them,
// and the contract of an atlas asset, the object a skeleton data asset lists its atlases
// by. Plain data; the runtime that reads them (skeleton data, attachments, components)
// builds on these.
//
// Texture coordinates follow the draws (origin at the texture's bottom left): (u, v) is
// the region's top-left corner and (u2, v2) its bottom-right one, so v > v2.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Material.h"

namespace skeleton {

// Pixel formats a page names (the atlas text's "format:" line).
enum class Format { Alpha, Intensity, LuminanceAlpha, RGB565, RGBA4444, RGB888, RGBA8888 };
enum class TextureFilter {
    Nearest,
    Linear,
    MipMap,
    MipMapNearestNearest,
    MipMapLinearNearest,
    MipMapNearestLinear,
    MipMapLinearLinear
};
enum class TextureWrap { MirroredRepeat, ClampToEdge, Repeat };

// One page of an atlas. Owned by shared pointer, so regions can name their page weakly.
struct AtlasPage : std::enable_shared_from_this<AtlasPage> {
    virtual ~AtlasPage() = default;

    std::string name;
    Format format = Format::RGBA8888;
    TextureFilter minFilter = TextureFilter::Nearest;
    TextureFilter magFilter = TextureFilter::Nearest;
    TextureWrap uWrap = TextureWrap::ClampToEdge;
    TextureWrap vWrap = TextureWrap::ClampToEdge;
    // What draws the page: its material.
    std::shared_ptr<engine::Material> rendererObject;
    int width = 0, height = 0;
};

// A rectangle of a page in pixels (x, y from the page's top left as the atlas text
// writes them) and its texture coordinates; offsets and the original size describe
// whitespace stripped when the atlas was packed.
struct AtlasRegion {
    virtual ~AtlasRegion() = default;

    std::weak_ptr<AtlasPage> page;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    float offsetX = 0, offsetY = 0;
    int originalWidth = 0, originalHeight = 0;
    int index = -1;
    bool rotate = false;
    int degrees = 0;
    std::vector<int> splits, pads;
};

// A region covering a whole texture on a page of its own, drawn with `material` (which
// is given the texture as its main texture); the region keeps its page alive. Named
// `name`; none without a texture.
std::shared_ptr<AtlasRegion> RegionOfTexture(std::string name, std::shared_ptr<engine::Texture> texture,
                                             std::shared_ptr<engine::Material> material);

// Pages and their regions, as an atlas text describes them (AtlasText.h). The pages are
// owned here; regions name theirs weakly.
class Atlas {
public:
    std::vector<std::shared_ptr<AtlasPage>> pages;
    std::vector<std::shared_ptr<AtlasRegion>> regions;

    // The first region of that name, or none.
    std::shared_ptr<AtlasRegion> FindRegion(std::string_view name) const;
};

// An atlas asset as a skeleton data asset lists it: its materials, whether it is
// loaded, and the atlas it reads attachments from (none for atlases that hand out their
// regions by other means).
class AtlasAsset : public engine::Asset {
public:
    using engine::Asset::Asset;

    virtual std::shared_ptr<engine::Material> PrimaryMaterial() const = 0;
    virtual std::vector<std::shared_ptr<engine::Material>> Materials() const = 0;
    virtual int MaterialCount() const = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Clear() = 0;
    virtual std::shared_ptr<Atlas> GetAtlas() = 0;
};

}  // namespace skeleton
