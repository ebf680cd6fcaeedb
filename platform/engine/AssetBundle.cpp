/*
 * Writes and reads the bundle format and turns its entries into assets on demand. Loading checks
 * the header and checksum and copies the entries without decoding them. LoadAssetWithSubAssets
 * finds an entry, reuses its assets if they all still live, and otherwise calls Decode, where a
 * registered type decoder comes before the built-in cases. The bundle keeps weak references only,
 * so callers own the assets. A process-wide set of open paths links LoadFromFile with Unload and
 * the destructor, so that one path is not open twice.
 */
#include "platform/engine/AssetBundle.h"

#include <zlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MaterialAsset.h"

namespace engine {
namespace {

constexpr char kMagic[4] = {'B', 'X', 'B', 'D'};
constexpr uint32_t kVersion = 1;
// Magic, version and checksum take 4 bytes each and the payload length 8, which makes 20.
constexpr size_t kHeader = 20;

int g_asyncFrames = 1;

// Built on first use, so a decoder registered from another file's static initialiser finds a
// working map.
std::map<std::string, AssetBundle::SettingsDecoder>& Decoders() {
    static std::map<std::string, AssetBundle::SettingsDecoder> d;
    return d;
}
// Never destroyed: stand-in libraries register from their static initialisers.
std::map<AssetType, AssetBundle::TypeDecoder>& TypeDecoders() {
    static auto* d = new std::map<AssetType, AssetBundle::TypeDecoder>;
    return *d;
}
int g_opens = 0;

// Never destroyed: bundles held by other statics close after this file's statics are gone.
std::set<std::string>& OpenPaths() {
    static auto* paths = new std::set<std::string>;
    return *paths;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads little-endian values inside [p, end); every read checks the bytes left.
struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    // No read sets this back to true. A failed read returns zero or an empty span and leaves p in
    // place, so callers can make several reads and test once.
    bool ok = true;
    uint32_t U32() {
        if (end - p < 4) return ok = false, 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
        p += 4;
        return v;
    }
    uint8_t U8() {
        if (end - p < 1) return ok = false, 0;
        return *p++;
    }
    float F32() {
        uint32_t bits = U32();
        float f;
        // Copies the bit pattern; a plain conversion would turn the integer's value into a float
        // instead.
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::span<const uint8_t> Bytes(uint32_t n) {
        // Compares n with the bytes left instead of forming p + n, which could point past the end
        // for a large n.
        if (static_cast<uint64_t>(end - p) < n) return ok = false, std::span<const uint8_t>();
        std::span<const uint8_t> s(p, n);
        p += n;
        return s;
    }
};

std::string Lower(std::string_view s) {
    std::string out(s);
    // Changes ASCII letters only, whatever the locale, so names in Encode and lookups in Find are
    // lowered alike and other UTF-8 bytes pass unchanged.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// ---- textures ----

Texture2D::Texture2D(std::string name, std::vector<uint8_t> png) : Texture(std::move(name)), png_(std::move(png)) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A PNG opens with 8 signature bytes, then the IHDR chunk's 4-byte length and 4-byte type, so
    // the big-endian width is at 16 and the height at 20. Both need 24 bytes to be present;
    // otherwise no size is taken from the data.
    if (png_.size() >= 24 && std::equal(kSig, kSig + 8, png_.begin())) {
        auto be = [&](size_t at) {
            return static_cast<int>((uint32_t(png_[at]) << 24) | (uint32_t(png_[at + 1]) << 16) |
                                    (uint32_t(png_[at + 2]) << 8) | uint32_t(png_[at + 3]));
        };
        width_ = be(16);
        height_ = be(20);
    }
}

Texture2D::Texture2D(std::string name, int width, int height) : Texture(std::move(name), width, height) {}

// ---- assets ----

void DestroyAsset(const std::shared_ptr<Asset>& asset) {
    // Holders keep their pointers and the memory stays; from here on IsLive is what tells them the
    // asset is gone.
    if (asset) asset->Invalidate();
}

bool IsLive(const Asset* asset) { return asset && !asset->invalidated(); }

// ---- bundles ----

void AssetBundle::RegisterSettingsDecoder(const std::string& type, SettingsDecoder decoder) {
    Decoders()[type] = std::move(decoder);
}

void AssetBundle::RegisterTypeDecoder(AssetType type, TypeDecoder decoder) { TypeDecoders()[type] = std::move(decoder); }

void AssetBundle::SetAsyncFrames(int frames) { g_asyncFrames = frames < 1 ? 1 : frames; }
int AssetBundle::asyncFrames() { return g_asyncFrames; }
int AssetBundle::openCount() { return g_opens; }

std::vector<uint8_t> AssetBundle::Encode(std::vector<Entry> entries) {
    for (auto& e : entries) e.name = Lower(e.name);
    // Find searches by halves, so entries must be stored in name order. Lowering comes first
    // because it can change that order: "B" sorts before "a", but "b" after it.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    std::vector<uint8_t> payload;
    PutU32(payload, static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) {
        PutU32(payload, static_cast<uint32_t>(e.name.size()));
        payload.insert(payload.end(), e.name.begin(), e.name.end());
        payload.push_back(static_cast<uint8_t>(e.type));
        PutU32(payload, static_cast<uint32_t>(e.data.size()));
        payload.insert(payload.end(), e.data.begin(), e.data.end());
    }
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutU32(out, kVersion);
    // The checksum covers the payload only; the header is checked field by field on loading.
    PutU32(out, static_cast<uint32_t>(crc32(0L, payload.data(), static_cast<uInt>(payload.size()))));
    PutU64(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::span<const uint8_t> bytes, const std::string& label) {
    auto fail = [&](const char* why) {
        Log::Error("Failed to read data for the AssetBundle '" + label + "': " + why);
        return std::shared_ptr<AssetBundle>();
    };
    if (bytes.size() < kHeader || !std::equal(kMagic, kMagic + 4, bytes.begin())) return fail("not a bundle file");
    Reader head{bytes.data() + 4, bytes.data() + kHeader};
    uint32_t version = head.U32();
    uint32_t crc = head.U32();
    // Read as two halves, the low one first, which matches the byte order PutU64 writes.
    uint64_t length = head.U32();
    length |= static_cast<uint64_t>(head.U32()) << 32;
    if (version != kVersion) return fail("unsupported format version");
    // Has to come before the checksum: it proves that length ends exactly with the buffer, and
    // crc32 then reads that many bytes.
    if (length != bytes.size() - kHeader) return fail("truncated or oversized file");
    const uint8_t* payload = bytes.data() + kHeader;
    if (crc32(0L, payload, static_cast<uInt>(length)) != crc) return fail("checksum mismatch");
    Reader r{payload, payload + length};
    uint32_t count = r.U32();
    // The smallest entry takes 9 bytes: 4 for the name length, 1 for the type and 4 for the data
    // length. A 40-byte payload can thus hold 4 at most, and refusing larger counts here keeps
    // reserve from asking for a huge block.
    if (!r.ok || count > length / 9) return fail("bad asset count");
    auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle());
    bundle->entries_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Entry e;
        // The inner U32 takes the length first, and Bytes then starts right behind it.
        auto name = r.Bytes(r.U32());
        e.name.assign(name.begin(), name.end());
        e.type = static_cast<AssetType>(r.U8());
        auto data = r.Bytes(r.U32());
        e.data.assign(data.begin(), data.end());
        if (!r.ok) return fail("truncated asset entry");
        bundle->entries_.push_back(std::move(e));
    }
    // The entries must use up the payload exactly, so a count that is too small is noticed.
    if (r.p != r.end) return fail("trailing bytes");
    bundle->path_ = label;
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    if (OpenPaths().count(path)) {
        Log::Error("The AssetBundle '" + path + "' can't be loaded because another AssetBundle with the same files is already loaded.");
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Unable to open archive file: " + path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Counts each file that could be opened, even when its content is then refused.
    ++g_opens;
    auto bundle = LoadFromMemory(bytes, path);
    if (bundle) {
        // The path is claimed only after a good load, so a failed one can be tried again.
        // holdsPath_ marks the bundle that made the claim; one loaded from memory under the same
        // label never releases it.
        OpenPaths().insert(path);
        bundle->holdsPath_ = true;
    }
    return bundle;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    auto req = std::make_shared<AssetBundleCreateRequest>();
    // The file is opened when the callback runs, not here, so a failure shows up as a null
    // assetBundle on the completed request.
    Engine::Current().CompleteAfterFrames(req, g_asyncFrames, [req, path] { req->assetBundle = LoadFromFile(path); });
    return req;
}

AssetBundle::~AssetBundle() {
    // After an Unload the path may already belong to a newer bundle, so it must not be erased a
    // second time.
    if (!unloaded_ && holdsPath_) OpenPaths().erase(path_);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloaded_) return;
    unloaded_ = true;
    if (holdsPath_) OpenPaths().erase(path_);
    // With false, assets already handed out stay live; with true, those that still exist are
    // invalidated even while others hold them. The entries are kept either way, so Contains still
    // answers although loading then gives nothing.
    if (unloadAllLoadedObjects)
        for (auto& [name, list] : loaded_)
            for (auto& w : list)
                if (auto a = w.lock()) a->Invalidate();
    loaded_.clear();
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& e : entries_) names.push_back(e.name);
    return names;
}

const AssetBundle::Entry* AssetBundle::Find(std::string_view name) const {
    std::string key = Lower(name);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, const std::string& k) { return e.name < k; });
    // lower_bound gives the first name not before the key, which may be a different one, so
    // equality is checked as well.
    return it != entries_.end() && it->name == key ? &*it : nullptr;
}

bool AssetBundle::Contains(std::string_view name) const { return Find(name) != nullptr; }

std::vector<std::shared_ptr<Asset>> AssetBundle::Decode(const Entry& e) {
    // Without a '/' the search gives npos, and adding 1 wraps to 0, so the whole name is kept.
    // "ui/a.png" and "a.png" both become "a".
    std::string shortName = e.name.substr(e.name.find_last_of('/') + 1);
    if (auto dot = shortName.rfind('.'); dot != std::string::npos) shortName.resize(dot);
    std::vector<std::shared_ptr<Asset>> out;
    // A registered decoder replaces the built-in case entirely: when it returns null the result is
    // empty, with no second attempt below.
    if (auto it = TypeDecoders().find(e.type); it != TypeDecoders().end()) {
        if (auto a = it->second(shortName, e.data)) out.push_back(std::move(a));
        return out;
    }
    switch (e.type) {
        case AssetType::Text:
            out.push_back(std::make_shared<TextAsset>(shortName, e.data));
            break;
        case AssetType::Texture:
            out.push_back(std::make_shared<Texture2D>(shortName, e.data));
            break;
        case AssetType::SpriteSheet: {
            // The layout is a PNG length and its bytes, a sprite count, then for each sprite a
            // name length, the name and four floats.
            Reader r{e.data.data(), e.data.data() + e.data.size()};
            auto png = r.Bytes(r.U32());
            auto tex = std::make_shared<Texture2D>(shortName, std::vector<uint8_t>(png.begin(), png.end()));
            // The texture goes in first, so LoadAsset, which returns the front element, gives the
            // sheet's texture and not a sprite.
            out.push_back(tex);
            uint32_t n = r.U32();
            for (uint32_t i = 0; r.ok && i < n; ++i) {
                auto nm = r.Bytes(r.U32());
                // Braces evaluate their values from left to right, so the four floats are read in
                // file order; ordinary call arguments would not promise that.
                Rect rect{r.F32(), r.F32(), r.F32(), r.F32()};
                if (!r.ok) break;
                out.push_back(std::make_shared<Sprite>(std::string(nm.begin(), nm.end()), tex, rect));
            }
            if (!r.ok) {
                Log::Error("Corrupt sprite sheet '" + e.name + "' in AssetBundle '" + path_ + "'");
                // A sheet is given whole or not at all, so the texture and sprites read before the
                // bad part are dropped too.
                out.clear();
            }
            break;
        }
        case AssetType::Material:
            if (auto m = DecodeMaterial(shortName, std::string_view(reinterpret_cast<const char*>(e.data.data()), e.data.size())))
                out.push_back(std::move(m));
            break;
        case AssetType::Settings: {
            std::string json(e.data.begin(), e.data.end());
            // The false argument turns exceptions off: broken JSON gives a discarded value that is
            // not an object, so type ends up empty.
            auto doc = nlohmann::json::parse(json, nullptr, false);
            std::string type = doc.is_object() && doc.contains("type") && doc["type"].is_string()
                                   ? doc["type"].get<std::string>()
                                   : std::string();
            if (auto it = Decoders().find(type); it != Decoders().end()) {
                if (auto a = it->second(shortName, json)) out.push_back(std::move(a));
            } else {
                // Settings without a matching decoder are still delivered, as a DataAsset that
                // carries the JSON text.
                out.push_back(std::make_shared<DataAsset>(shortName, e.type, std::move(json)));
            }
            break;
        }
        default:
            out.push_back(std::make_shared<DataAsset>(shortName, e.type, std::string(e.data.begin(), e.data.end())));
            break;
    }
    return out;
}

std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAssetWithSubAssets(std::string_view name) {
    if (unloaded_) return {};
    const Entry* e = Find(name);
    if (!e) return {};
    // Keyed by the stored name, so "UI/A" and "ui/a" share one list. The first load creates it
    // empty.
    auto& cached = loaded_[e->name];
    std::vector<std::shared_ptr<Asset>> out;
    for (auto& w : cached)
        if (auto a = w.lock(); a && IsLive(a.get())) out.push_back(a);
    // The cache counts only when complete. If a sheet gave a texture and 3 sprites and one sprite
    // has since been freed, 3 of 4 remain, so everything is decoded again and the new objects
    // differ from those callers still hold.
    if (!out.empty() && out.size() == cached.size()) return out;
    out = Decode(*e);
    cached.clear();
    for (auto& a : out) cached.push_back(a);
    return out;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name) {
    auto all = LoadAssetWithSubAssets(name);
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine
