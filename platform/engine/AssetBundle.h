#pragma once
// Asset bundles in our own small file format, and the typed assets they carry.
//
// File layout (all integers little-endian):
//   magic "BXBD" | u32 format version (1) | u32 CRC-32 of the payload | u64 payload length
//   payload: u32 asset count, then per asset, names ascending (lower case):
//     u32 name length | name bytes | u8 type | u32 data length | data bytes
// A file whose magic, version, length or checksum does not match fails to open.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Texture.h"

namespace engine {

enum class AssetType : uint8_t {
    Text = 1,         // raw bytes: .txt .bytes .json .csv
    Texture = 2,      // PNG bytes
    SpriteSheet = 3,  // u32 PNG length | PNG | u32 count | per sprite: u32 name length, name, f32 x y w h
    SpriteAtlas = 4,  // JSON {"sprites": [names]}
    Template = 5,     // JSON scene-object tree with components and their editor data
    Material = 6,     // JSON {"shader", "floats", "colors", "keywords"}: loads as a Material
    Settings = 7,     // JSON {"type": record type name, ...fields}
    AudioClip = 8,    // WAV file bytes; decoded by the audio stand-in (platform/audio)
};

// A texture: its encoded PNG bytes; width and height read from the PNG header.
// Decoding and encoding (TextureCodec.cpp): LoadImage decodes PNG or JPEG bytes into
// readable pixels, EncodeToPNG writes them back, Apply(.., true) drops the pixel copy.
//
// Two copies of the pixels, as on a device: the readable copy (pixels(), GetPixel,
// SetPixel, SetPixels32) and the uploaded copy that draws read (uploadedPixels()).
// LoadImage and the sized constructor fill both; Apply uploads the readable copy; a
// texture made from encoded bytes (a bundle's) decodes them at its first draw.
class Texture2D : public Texture {
public:
    // Largest accepted side and pixel count of a decoded image: the header is checked
    // before any pixel is decoded, so untrusted bytes cannot ask for huge allocations.
    static constexpr int kMaxDecodeSize = 4096;
    static constexpr int64_t kMaxDecodePixels = int64_t{4096} * 4096;
    // Largest side of a texture made at run time; larger (or non-positive) sides are
    // clamped into 1..kMaxSize with a logged error.
    static constexpr int kMaxSize = 8192;

    Texture2D(std::string name, std::vector<uint8_t> png);
    Texture2D(std::string name, int width, int height);
    // A readable texture, every pixel (0, 0, 0, 0), or opaque black in RGB24, uploaded.
    Texture2D(std::string name, int width, int height, TextureFormat format, bool mipChain);
    const std::vector<uint8_t>& encoded() const { return png_; }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }

    // One readable pixel, origin at the bottom left (rows counted upwards, as the engine
    // does); coordinates outside read the nearest edge pixel; clear when not readable.
    Color GetPixel(int x, int y) const;
    // Writes one readable pixel (channels clamped to 0..1; RGB24 keeps alpha 1);
    // coordinates outside, or a texture that is not readable, change nothing.
    void SetPixel(int x, int y, Color color);
    // The uploaded pixels draws read: empty when there is nothing to draw, otherwise
    // exactly width * height * 4 bytes, RGBA, top row first.
    const std::vector<uint8_t>& uploadedPixels() const;

    // Decodes an image into this texture, which takes its size. Bytes that are not an
    // image (or too large) leave the 8x8 placeholder image and give false (logged).
    bool LoadImage(std::span<const uint8_t> data);
    // The readable pixels as PNG: RGB when every pixel is opaque, else RGBA. Empty
    // (logged) for a texture that is not readable.
    std::vector<uint8_t> EncodeToPNG() const;
    // "Uploads" the pixels; with makeNoLongerReadable the main-memory copy is released.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    // RGBA, 8 bits per channel, top row first; empty when not readable.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    bool isReadable() const { return !pixels_.empty(); }
    // Replaces the pixels (rgba.size() must be width * height * 4; false otherwise).
    // An RGB24 texture keeps every alpha at 255.
    bool SetPixels32(int width, int height, std::vector<uint8_t> rgba);
    // Moves the readable pixels out, for a caller that edits them in place and gives them
    // back with SetPixels32; until then the texture is not readable.
    std::vector<uint8_t> TakePixels() { return std::move(pixels_); }
    // The 8x8 placeholder image's pixels (a red question mark on white), RGBA.
    static const std::vector<uint8_t>& PlaceholderPixels();

private:
    std::vector<uint8_t> png_;
    std::vector<uint8_t> pixels_;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = true;
    // The uploaded copy; filled lazily from png_ for a texture that was never uploaded.
    mutable std::vector<uint8_t> uploaded_;
    mutable bool hasUpload_ = false;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

// A sprite: a rectangle of a texture in pixels (origin at the texture's bottom left, as
// the engine measures), a pivot in pixels from the rectangle's bottom left, and the
// pixels per world unit it is drawn at.
class Sprite : public Asset {
public:
    Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect)
        : Sprite(std::move(name), std::move(texture), rect, {rect.width / 2, rect.height / 2}, 100) {}
    Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
        : Asset(std::move(name)), texture_(std::move(texture)), rect_(rect), pivot_(pivot),
          pixelsPerUnit_(pixelsPerUnit) {}
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    // The rectangle inside the texture (the whole sprite: nothing is trimmed here).
    Rect textureRect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // The size a UI image takes for its native size: the rectangle's size in pixels.
    Vector2 nativeSize() const { return {rect_.width, rect_.height}; }

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
};

// An asset whose content is a JSON document: templates, materials, settings records,
// sprite atlases. Consumers parse `json()` into their own types.
class DataAsset : public Asset {
public:
    DataAsset(std::string name, AssetType type, std::string json)
        : Asset(std::move(name)), type_(type), json_(std::move(json)) {}
    AssetType type() const { return type_; }
    const std::string& json() const { return json_; }

private:
    AssetType type_;
    std::string json_;
};

class AssetBundle;

// Completes after AssetBundle::asyncFrames frames with the bundle, or null.
class AssetBundleCreateRequest final : public AsyncOperation {
public:
    std::shared_ptr<AssetBundle> assetBundle;
};

class AssetBundle : public Object {
public:
    struct Entry {
        std::string name;
        AssetType type;
        std::vector<uint8_t> data;
    };

    // Opens a bundle file; null (and an error logged) when it is missing, corrupt, or the
    // same file is open already.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::span<const uint8_t> bytes, const std::string& label);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    // Frames an asynchronous open takes (default 1).
    static void SetAsyncFrames(int frames);
    static int asyncFrames();
    // Files opened so far (tests count opens).
    static int openCount();

    // Settings records (AssetType::Settings) whose JSON "type" has a decoder load as the
    // decoder's asset; others load as DataAsset. A decoder returning null gives null.
    using SettingsDecoder = std::function<std::shared_ptr<Asset>(const std::string& name, const std::string& json)>;
    static void RegisterSettingsDecoder(const std::string& type, SettingsDecoder decoder);
    // Entries of a type whose assets a stand-in library defines (audio clips) load as
    // that decoder's asset; without a decoder they load as DataAsset. A decoder returning
    // null gives null.
    using TypeDecoder = std::function<std::shared_ptr<Asset>(const std::string& name, std::span<const uint8_t> data)>;
    static void RegisterTypeDecoder(AssetType type, TypeDecoder decoder);

    // Encodes a bundle file from its entries (names are lower-cased and sorted).
    static std::vector<uint8_t> Encode(std::vector<Entry> entries);

    ~AssetBundle() override;

    const std::string& path() const { return path_; }
    // Asset names in the file's order (ascending).
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(std::string_view name) const;
    // The asset of that name as an engine asset (shared: loading twice gives the same
    // object while it lives). A sprite sheet loaded as a sprite gives its first sprite.
    std::shared_ptr<Asset> LoadAsset(std::string_view name);
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name));
    }
    // The asset and its sub-assets (the sprites of a sheet, after the texture).
    std::vector<std::shared_ptr<Asset>> LoadAssetWithSubAssets(std::string_view name);
    // Closes the bundle; with unloadAllLoadedObjects every asset loaded from it is
    // destroyed (handles to it turn null).
    void Unload(bool unloadAllLoadedObjects);
    bool unloaded() const { return unloaded_; }

private:
    AssetBundle() = default;
    const Entry* Find(std::string_view name) const;
    std::vector<std::shared_ptr<Asset>> Decode(const Entry& e);

    std::string path_;
    std::vector<Entry> entries_;
    std::map<std::string, std::vector<std::weak_ptr<Asset>>, std::less<>> loaded_;
    bool unloaded_ = false;
    bool holdsPath_ = false;  // opened from the file at path_, which it keeps marked open
};

// Destroys an asset: every handle to it turns null and caches treat it as gone.
void DestroyAsset(const std::shared_ptr<Asset>& asset);
// True when the asset exists and was not destroyed.
bool IsLive(const Asset* asset);

}  // namespace engine
