/*
 * Turns an atlas text of "key: value" lines into pages and regions in one pass. A page or region
 * line opens a new record and the lines after it fill that record. A region's texture coordinates
 * are worked out only when the next record or the end of the text closes it, since its keys may
 * come in any order. The asset makes one material per texture, reads its text on the first
 * GetAtlas and answers the reader's requests for page materials.
 */
#include "platform/skeleton/AtlasText.h"

#include <charconv>
#include <optional>

#include "platform/engine/Log.h"

namespace skeleton {
namespace {

// The result views the same characters. A trailing '\r' goes too, so lines ending in "\r\n" read
// alike.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Comma-separated integers; exactly `n` of them.
bool Ints(std::string_view value, int* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const size_t comma = value.find(',');
        // A comma must follow every item but the last: for n = 2, "1,2" passes and "1,2,3" fails
        // at its second comma.
        if ((comma == std::string_view::npos) != (i + 1 == n)) return false;
        const std::string_view item = Trim(value.substr(0, comma));
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), out[i]);
        // The end check refuses trailing text such as "12px"; an empty or overflowing item fails
        // through ec.
        if (ec != std::errc() || end != item.data() + item.size()) return false;
        if (comma != std::string_view::npos) value.remove_prefix(comma + 1);
    }
    return true;
}

// Two comma-separated names.
bool Pair(std::string_view value, std::string_view& first, std::string_view& second) {
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos) return false;
    first = Trim(value.substr(0, comma));
    // A third name stays in second, comma included, and then matches no table entry.
    second = Trim(value.substr(comma + 1));
    return !first.empty() && !second.empty();
}

template <class E, size_t N>
std::optional<E> Named(std::string_view name, const std::pair<const char*, E> (&table)[N]) {
    for (const auto& [text, value] : table)
        if (name == text) return value;
    return std::nullopt;
}

constexpr std::pair<const char*, Format> kFormats[] = {
    {"Alpha", Format::Alpha},      {"Intensity", Format::Intensity}, {"LuminanceAlpha", Format::LuminanceAlpha},
    {"RGB565", Format::RGB565},    {"RGBA4444", Format::RGBA4444},   {"RGB888", Format::RGB888},
    {"RGBA8888", Format::RGBA8888}};
constexpr std::pair<const char*, TextureFilter> kFilters[] = {
    {"Nearest", TextureFilter::Nearest},
    {"Linear", TextureFilter::Linear},
    {"MipMap", TextureFilter::MipMap},
    {"MipMapNearestNearest", TextureFilter::MipMapNearestNearest},
    {"MipMapLinearNearest", TextureFilter::MipMapLinearNearest},
    {"MipMapNearestLinear", TextureFilter::MipMapNearestLinear},
    {"MipMapLinearLinear", TextureFilter::MipMapLinearLinear}};
constexpr std::pair<const char*, TextureWrap> kWraps[] = {{"MirroredRepeat", TextureWrap::MirroredRepeat},
                                                          {"ClampToEdge", TextureWrap::ClampToEdge},
                                                          {"Repeat", TextureWrap::Repeat}};

// Returns false for an unknown key as for a bad value, and either one ends the whole read. The
// page is changed only once the whole value has been accepted.
bool ReadPageKey(AtlasPage& page, std::string_view key, std::string_view value) {
    if (key == "size") {
        int v[2];
        if (!Ints(value, v, 2) || v[0] <= 0 || v[1] <= 0) return false;
        page.width = v[0];
        page.height = v[1];
        return true;
    }
    if (key == "format") {
        auto f = Named(value, kFormats);
        if (f) page.format = *f;
        return f.has_value();
    }
    std::string_view a, b;
    if (key == "filter") {
        // The second name is looked up only if the first is known, so "Nearest,Foo" leaves both
        // filters as they were.
        auto min = Pair(value, a, b) ? Named(a, kFilters) : std::nullopt;
        auto mag = min ? Named(b, kFilters) : std::nullopt;
        if (!mag) return false;
        page.minFilter = *min;
        page.magFilter = *mag;
        return true;
    }
    if (key == "wrap") {
        auto u = Pair(value, a, b) ? Named(a, kWraps) : std::nullopt;
        auto v = u ? Named(b, kWraps) : std::nullopt;
        if (!v) return false;
        page.uWrap = *u;
        page.vWrap = *v;
        return true;
    }
    return false;
}

// Unlike a page's size, a region's may be zero, and its offsets may be negative.
bool ReadRegionKey(AtlasRegion& r, bool& origSet, std::string_view key, std::string_view value) {
    int v[4];
    if (key == "xy") {
        if (!Ints(value, v, 2) || v[0] < 0 || v[1] < 0) return false;
        r.x = v[0];
        r.y = v[1];
    } else if (key == "size") {
        if (!Ints(value, v, 2) || v[0] < 0 || v[1] < 0) return false;
        r.width = v[0];
        r.height = v[1];
    } else if (key == "orig") {
        if (!Ints(value, v, 2) || v[0] < 0 || v[1] < 0) return false;
        r.originalWidth = v[0];
        r.originalHeight = v[1];
        // Tells Finish that an original size was given, which may itself be 0.
        origSet = true;
    } else if (key == "offset") {
        if (!Ints(value, v, 2)) return false;
        r.offsetX = static_cast<float>(v[0]);
        r.offsetY = static_cast<float>(v[1]);
    } else if (key == "rotate") {
        if (value == "true" || value == "90") {
            r.degrees = 90;
        } else if (value == "false" || value == "0") {
            r.degrees = 0;
        } else {
            return false;
        }
        // Only a quarter turn or none is accepted above, so the flag and the degrees agree.
        r.rotate = r.degrees == 90;
    } else if (key == "index") {
        if (!Ints(value, v, 1)) return false;
        r.index = v[0];
    } else if (key == "split" || key == "pad") {
        if (!Ints(value, v, 4)) return false;
        (key == "split" ? r.splits : r.pads).assign(v, v + 4);
    } else {
        return false;
    }
    return true;
}

// Texture coordinates from the pixel rectangle; a rotated region takes its turned
// footprint on the page.
void Finish(AtlasRegion& r, const AtlasPage& page, bool origSet) {
    if (!origSet) {
        r.originalWidth = r.width;
        r.originalHeight = r.height;
    }
    const bool turned = r.rotate;
    const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
    // On a 100 by 200 page, a turned 30 by 40 region at (10, 20) covers 40 by 30 pixels: u = 0.1,
    // v = 0.9, u2 = 0.5 and v2 = 0.75.
    const int footW = turned ? r.height : r.width, footH = turned ? r.width : r.height;
    r.u = static_cast<float>(r.x) / w;
    r.v = 1.0f - static_cast<float>(r.y) / h;
    r.u2 = static_cast<float>(r.x + footW) / w;
    r.v2 = 1.0f - static_cast<float>(r.y + footH) / h;
}

}  // namespace

namespace {

struct StandAloneRegion final : AtlasRegion {
    // The base holds its page weakly, so without this pointer the page would be gone when
    // RegionOfTexture returns. The page doesn't point back at the region, so there is no ownership
    // cycle.
    std::shared_ptr<AtlasPage> ownPage;
};

}  // namespace

std::shared_ptr<AtlasRegion> RegionOfTexture(std::string name, std::shared_ptr<engine::Texture> texture,
                                             std::shared_ptr<engine::Material> material) {
    if (!texture) return nullptr;
    auto page = std::make_shared<AtlasPage>();
    page->name = texture->name();
    page->width = texture->width();
    page->height = texture->height();
    page->minFilter = page->magFilter = TextureFilter::Linear;
    // Changes the caller's material itself, not a copy, so whatever else draws with it gets this
    // texture too.
    if (material) material->SetMainTexture(texture);
    page->rendererObject = std::move(material);
    auto region = std::make_shared<StandAloneRegion>();
    region->ownPage = page;
    region->page = page;
    region->name = std::move(name);
    region->width = region->originalWidth = texture->width();
    region->height = region->originalHeight = texture->height();
    region->u = 0;
    region->v = 1;
    region->u2 = 1;
    region->v2 = 0;
    return region;
}

// Searches in list order, so a later region of the same name isn't reached.
std::shared_ptr<AtlasRegion> Atlas::FindRegion(std::string_view name) const {
    for (const auto& r : regions)
        if (r->name == name) return r;
    return nullptr;
}

std::shared_ptr<Atlas> ReadAtlasText(std::string_view text, const PageMaterials& materials, std::string* error) {
    auto atlas = std::make_shared<Atlas>();
    std::shared_ptr<AtlasRegion> region;
    bool origSet = false;
    auto fail = [&](int line, const std::string& why) -> std::shared_ptr<Atlas> {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return nullptr;
    };
    auto finishRegion = [&] {
        // pages.back() is still the region's own page, because a page line calls this before it
        // adds the new one.
        if (region) Finish(*region, *atlas->pages.back(), origSet);
        region.reset();
        origSet = false;
    };
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t eol = text.find('\n');
        const std::string_view line = Trim(text.substr(0, eol));
        // The last line may have no newline; npos + 1 would wrap to 0, remove nothing and loop
        // forever.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (line.empty() || line.front() == '#') continue;
        // Splits at the first colon, so a value may itself contain colons.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return fail(lineNumber, "expected \"key: value\"");
        const std::string_view key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        if (key == "page") {
            finishRegion();
            if (value.empty()) return fail(lineNumber, "a page needs a name");
            auto page = std::make_shared<AtlasPage>();
            page->name = std::string(value);
            // The material's main texture gives the page its size; a later size line overrides it.
            if (materials) page->rendererObject = materials(page->name);
            if (page->rendererObject)
                if (auto t = page->rendererObject->mainTexture()) {
                    page->width = t->width();
                    page->height = t->height();
                }
            atlas->pages.push_back(std::move(page));
        } else if (key == "region") {
            if (atlas->pages.empty()) return fail(lineNumber, "a region before any page");
            finishRegion();
            // Checked before the region is opened, since Finish divides by the page's size.
            if (atlas->pages.back()->width <= 0 || atlas->pages.back()->height <= 0)
                return fail(lineNumber, "the page has no size");
            region = std::make_shared<AtlasRegion>();
            region->name = std::string(value);
            region->page = atlas->pages.back();
            atlas->regions.push_back(region);
        } else if (region) {
            // While a region is open, page keys are no longer taken, and "size" means the region's
            // size.
            if (!ReadRegionKey(*region, origSet, key, value))
                return fail(lineNumber, "bad region line \"" + std::string(line) + "\"");
        } else if (atlas->pages.empty() || !ReadPageKey(*atlas->pages.back(), key, value)) {
            return fail(lineNumber, "bad page line \"" + std::string(line) + "\"");
        }
    }
    // No further line closes the last region.
    finishRegion();
    return atlas;
}

std::shared_ptr<AtlasTextAsset> AtlasTextAsset::CreateRuntimeInstance(
    std::shared_ptr<engine::TextAsset> atlasText, std::vector<std::shared_ptr<engine::Texture2D>> textures,
    const engine::Material& material, bool initialize) {
    std::shared_ptr<AtlasTextAsset> asset(new AtlasTextAsset(atlasText ? atlasText->name() : std::string()));
    asset->text_ = std::move(atlasText);
    asset->textures_ = std::move(textures);
    // materials_ grows in step with textures_, even for a null texture, because PageMaterial uses
    // one index for both. Each texture gets its own copy of the material, so they don't overwrite
    // one another.
    for (const auto& t : asset->textures_) {
        auto m = std::make_shared<engine::Material>(material);
        m->SetMainTexture(t);
        asset->materials_.push_back(std::move(m));
    }
    // A failed read is only logged; the asset is returned all the same.
    if (initialize) asset->GetAtlas();
    return asset;
}

std::shared_ptr<engine::Material> AtlasTextAsset::PrimaryMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

std::shared_ptr<engine::Material> AtlasTextAsset::PageMaterial(const std::string& pageName) {
    // Drops the last extension, so "hero.png" looks for a texture named "hero". Without a dot,
    // rfind gives npos and the whole name is kept.
    const std::string stem = pageName.substr(0, pageName.rfind('.'));
    for (size_t i = 0; i < textures_.size(); ++i)
        if (textures_[i] && textures_[i]->name() == stem) return materials_[i];
    // A single material serves a page of any name; with several, a page that matches no texture
    // gets null.
    return materials_.size() == 1 ? materials_.front() : nullptr;
}

std::shared_ptr<Atlas> AtlasTextAsset::GetAtlas() {
    // Only a successful read is kept: after a failure the next call reads and logs again.
    if (atlas_) return atlas_;
    if (!text_) {
        engine::Log::Error("[Skeleton] atlas asset " + name() + " has no atlas text");
        return nullptr;
    }
    std::string error;
    atlas_ = ReadAtlasText(
        text_->text(), [this](const std::string& page) { return PageMaterial(page); }, &error);
    if (!atlas_) engine::Log::Error("[Skeleton] atlas text " + text_->name() + " does not read: " + error);
    return atlas_;
}

}  // namespace skeleton
