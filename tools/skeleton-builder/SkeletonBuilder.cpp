/*
 * Compiles a JSON description into a skeleton file, an optional atlas page with its text, and
 * separate images. DescribeSkeleton runs the Read functions in a fixed order, since slots,
 * constraints, skins and animations refer by name to bones or slots that must already be in the
 * shared SkeletonData. BuildSkeletonSources serialises that data and draws the pictures in memory,
 * and WriteSkeletonSources puts the result on disk. Helpers report bad input by throwing, and the
 * two functions that read the description turn this into an empty result with an error text.
 */
#include "tools/skeleton-builder/SkeletonBuilder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/engine/AssetBundle.h"
#include "platform/skeleton/SkeletonFile.h"

namespace BX::Tools {
namespace {

using json = nlohmann::ordered_json;
using namespace skeleton;

// Carries a message about the description up to the public functions, which catch std::exception
// and so handle this and the JSON library's own errors alike.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Only an absent key gives the fallback. An explicit null is refused here, whereas Text treats
// null as absent.
float Num(const json& o, const char* key, float fallback) {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (!it->is_number()) throw Bad(std::string("\"") + key + "\" is not a number");
    return it->get<float>();
}

std::string Text(const json& o, const char* key, const std::string& fallback = {}) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return fallback;
    if (!it->is_string()) throw Bad(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
}

engine::Color ColorOf(const json& v) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) throw Bad("a colour is [r, g, b] or [r, g, b, a]");
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) throw Bad("a colour channel is not a number");
        c[i] = v[i].get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
}

engine::Color ColorAt(const json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? engine::Color::white() : ColorOf(*it);
}

// The array or object under a key, or an empty one; anything else is refused.
const json& List(const json& o, const char* key) {
    // Static because the function returns a reference, which must stay valid after the call when
    // the key is absent.
    static const json empty = json::array();
    auto it = o.find(key);
    if (it == o.end()) return empty;
    if (!it->is_array()) throw Bad(std::string("\"") + key + "\" is not a list");
    return *it;
}

const json& Map(const json& o, const char* key) {
    static const json empty = json::object();
    auto it = o.find(key);
    if (it == o.end()) return empty;
    if (!it->is_object()) throw Bad(std::string("\"") + key + "\" is not an object");
    return *it;
}

// Turns the negative index of a failed name search into an error that quotes the name, so the
// indices stored by the readers are not negative, apart from a root bone's parent.
int Lookup(int index, const std::string& name, const char* what) {
    if (index < 0) throw Bad(std::string("no ") + what + " \"" + name + "\"");
    return index;
}

// A parent is searched for among the bones read so far, so it must be listed before its children.
// With "hip" first and "leg" second, "leg" gets index 1 and parent 0; in the opposite order "leg"
// would be refused. A bone without a parent gets -1.
void ReadBones(const json& d, SkeletonData& data) {
    for (const json& b : List(d, "bones")) {
        BoneData bone;
        bone.index = int(data.bones.size());
        bone.name = Text(b, "name");
        const std::string parent = Text(b, "parent");
        bone.parent = parent.empty() ? -1 : Lookup(data.FindBoneIndex(parent), parent, "bone");
        bone.length = Num(b, "length", 0);
        bone.x = Num(b, "x", 0);
        bone.y = Num(b, "y", 0);
        bone.rotation = Num(b, "rotation", 0);
        bone.scaleX = Num(b, "scaleX", 1);
        bone.scaleY = Num(b, "scaleY", 1);
        data.bones.push_back(std::move(bone));
    }
}

void ReadSlots(const json& d, SkeletonData& data) {
    for (const json& s : List(d, "slots")) {
        SlotData slot;
        slot.index = int(data.slots.size());
        slot.name = Text(s, "name");
        const std::string bone = Text(s, "bone");
        // Unlike a bone's parent, this name is looked up even when it is empty, so leaving it out
        // does not mean "none".
        slot.bone = Lookup(data.FindBoneIndex(bone), bone, "bone");
        slot.color = ColorAt(s, "color");
        slot.attachmentName = Text(s, "attachment");
        data.slots.push_back(std::move(slot));
    }
}

void ReadIk(const json& d, SkeletonData& data) {
    for (const json& k : List(d, "ik")) {
        IkConstraintData ik;
        ik.name = Text(k, "name");
        for (const json& b : List(k, "bones")) {
            if (!b.is_string()) throw Bad("an IK bone is not a name");
            ik.bones.push_back(Lookup(data.FindBoneIndex(b.get<std::string>()), b.get<std::string>(), "bone"));
        }
        const std::string target = Text(k, "target");
        ik.target = Lookup(data.FindBoneIndex(target), target, "bone");
        ik.mix = Num(k, "mix", 1);
        // Just the sign counts: -0.5 becomes -1, while 0 and 3 both become 1.
        ik.bendDirection = Num(k, "bend", 1) < 0 ? -1 : 1;
        data.ikConstraints.push_back(std::move(ik));
    }
}

// Builds one attachment, taking "region" as the type and the skin's key as the name when they are
// left out. A linked mesh comes back without geometry, which ReadSkins fills in once its parent
// can be found.
std::shared_ptr<Attachment> ReadAttachment(const json& a, const std::string& key) {
    const std::string type = Text(a, "type", "region");
    const std::string name = Text(a, "name", key);
    if (type == "region") {
        auto r = std::make_shared<RegionAttachment>(name);
        r->path = Text(a, "path");
        r->color = ColorAt(a, "color");
        r->x = Num(a, "x", 0);
        r->y = Num(a, "y", 0);
        r->rotation = Num(a, "rotation", 0);
        r->scaleX = Num(a, "scaleX", 1);
        r->scaleY = Num(a, "scaleY", 1);
        r->width = Num(a, "width", 0);
        r->height = Num(a, "height", 0);
        return r;
    }
    if (type != "mesh" && type != "linkedmesh") throw Bad("unknown attachment type \"" + type + "\"");
    auto m = std::make_shared<MeshAttachment>(name);
    m->path = Text(a, "path");
    m->color = ColorAt(a, "color");
    m->width = Num(a, "width", 0);
    m->height = Num(a, "height", 0);
    if (type == "mesh") {
        auto g = std::make_shared<MeshGeometry>();
        for (const json& v : List(a, "vertices")) {
            if (!v.is_array() || v.size() != 4) throw Bad("a mesh vertex is [x, y, s, t]");
            // Splits each vertex over two flat lists: [10, 20, 0.5, 1] adds 10 and 20 to the
            // positions and 0.5 and 1 to the UVs, which keeps both lists in the same vertex order.
            for (size_t i = 0; i < 4; ++i) (i < 2 ? g->vertices : g->regionUVs).push_back(v[i].get<float>());
        }
        for (const json& i : List(a, "triangles")) {
            // The bound comes from the geometry itself, so the vertices have to be read before the
            // triangles. With 4 vertices, index 3 passes and 4 is refused.
            if (!i.is_number_integer() || i.get<int>() < 0 || size_t(i.get<int>()) >= g->vertexCount())
                throw Bad("a mesh index out of range");
            g->triangles.push_back(uint16_t(i.get<int>()));
        }
        if (g->triangles.size() % 3 != 0) throw Bad("a mesh's triangle list is not whole triangles");
        m->geometry = std::move(g);
    }
    return m;
}

// Works in two passes. The first creates the skins and notes the linked meshes; the second gives
// these their geometry, because a parent may sit in a skin that comes later in the description.
void ReadSkins(const json& d, SkeletonData& data) {
    struct Link {
        std::shared_ptr<MeshAttachment> mesh;
        std::string skin, parent;
        int slot;
    };
    std::vector<Link> links;
    for (const auto& [skinName, slots] : Map(d, "skins").items()) {
        auto skin = std::make_shared<Skin>(skinName);
        for (const auto& [slotName, attachments] : slots.items()) {
            const int slot = Lookup(data.FindSlotIndex(slotName), slotName, "slot");
            for (const auto& [key, a] : attachments.items()) {
                auto attachment = ReadAttachment(a, key);
                // No default is passed here, so an omitted type reads as empty and is skipped. The
                // static cast holds because ReadAttachment builds a MeshAttachment for this type.
                if (Text(a, "type") == "linkedmesh")
                    links.push_back({std::static_pointer_cast<MeshAttachment>(attachment), Text(a, "skin", skinName),
                                     Text(a, "parent"), slot});
                skin->SetAttachment(slot, key, std::move(attachment));
            }
        }
        // The default skin is shared, not moved, into its own field, so it also stays in the list
        // that FindSkin searches below.
        if (skinName == "default") data.defaultSkin = skin;
        data.skins.push_back(std::move(skin));
    }
    // Collected up front so that a parent which is itself a linked mesh can be refused. Its
    // geometry might not be filled in yet, depending on the order of the links.
    std::vector<const Attachment*> linked;
    for (const Link& l : links) linked.push_back(l.mesh.get());
    for (const Link& l : links) {
        auto skin = data.FindSkin(l.skin);
        auto parent = skin ? std::dynamic_pointer_cast<MeshAttachment>(skin->GetAttachment(l.slot, l.parent)) : nullptr;
        if (!parent || std::find(linked.begin(), linked.end(), parent.get()) != linked.end()) throw Bad("a linked mesh's parent \"" + l.parent + "\" is not a mesh");
        // Parent and linked mesh share one geometry object, so a change made through one shows in
        // the other.
        l.mesh->geometry = parent->geometry;
        l.mesh->parentMesh = parent;
    }
}

// Keys: [[time, value...], ...] with an optional trailing "stepped".
Timeline ReadKeys(TimelineType type, int target, const json& keys) {
    Timeline t;
    t.type = type;
    t.target = target;
    const int n = Timeline::ValueCount(type);
    for (const json& k : keys) {
        if (!k.is_array() || k.empty() || !k[0].is_number()) throw Bad("a key is [time, values...]");
        t.times.push_back(k[0].get<float>());
        // Attachment keys store a name instead of numbers and add no stepped entry. A missing or
        // non-text name, such as null, becomes an empty one.
        if (type == TimelineType::Attachment) {
            t.names.push_back(k.size() > 1 && k[1].is_string() ? k[1].get<std::string>() : std::string());
            continue;
        }
        // The channels sit in a nested array, so "stepped" is looked for at index 2 whatever the
        // channel count. ColorOf fills in alpha 1 for [r, g, b], which keeps four values per key.
        if (type == TimelineType::Color) {
            if (k.size() < 2) throw Bad("a colour key is [time, [r, g, b, a]]");
            const engine::Color c = ColorOf(k[1]);
            t.values.insert(t.values.end(), {c.r, c.g, c.b, c.a});
            t.stepped.push_back(k.size() > 2 && k[2] == "stepped");
            continue;
        }
        if (k.size() < size_t(n) + 1) throw Bad("a key has too few values");
        // The values of successive keys go into one flat list, n per key. With n = 2, [0.5, 10,
        // 20, "stepped"] stores time 0.5 and values 10 and 20, and the marker is read at index 3.
        for (int i = 1; i <= n; ++i) t.values.push_back(k[size_t(i)].get<float>());
        t.stepped.push_back(k.size() > size_t(n) + 1 && k[size_t(n) + 1] == "stepped");
    }
    // ReadAnimations takes the last time of each timeline, which needs at least one key.
    if (t.times.empty()) throw Bad("a timeline without keys");
    // Equal times pass this check, so two keys may share a moment; only a step backwards is
    // refused.
    if (!std::is_sorted(t.times.begin(), t.times.end())) throw Bad("keys out of time order");
    return t;
}

// Collects the timelines of each animation, walking bones first and slots second. Within one bone
// or slot they follow the order of these tables, not that of the description, and a property name
// not in the tables is ignored.
void ReadAnimations(const json& d, SkeletonData& data) {
    static const std::pair<const char*, TimelineType> kBone[] = {
        {"rotate", TimelineType::Rotate}, {"translate", TimelineType::Translate}, {"scale", TimelineType::Scale}};
    static const std::pair<const char*, TimelineType> kSlot[] = {{"color", TimelineType::Color},
                                                                 {"attachment", TimelineType::Attachment}};
    for (const auto& [name, a] : Map(d, "animations").items()) {
        std::vector<Timeline> timelines;
        float last = 0;
        for (const auto& [bone, props] : Map(a, "bones").items())
            for (const auto& [prop, type] : kBone)
                if (props.contains(prop))
                    timelines.push_back(ReadKeys(type, Lookup(data.FindBoneIndex(bone), bone, "bone"), props[prop]));
        for (const auto& [slot, props] : Map(a, "slots").items())
            for (const auto& [prop, type] : kSlot)
                if (props.contains(prop))
                    timelines.push_back(ReadKeys(type, Lookup(data.FindSlotIndex(slot), slot, "slot"), props[prop]));
        // Keys are in time order, so the back of each timeline is its latest. Timelines ending at
        // 0.8 and 1.2 give a default duration of 1.2; an animation without timelines gets 0.
        for (const Timeline& t : timelines) last = std::max(last, t.times.back());
        auto animation = std::make_shared<Animation>(name, Num(a, "duration", last));
        animation->timelines = std::move(timelines);
        data.animations.push_back(std::move(animation));
    }
}

// A picture of a part: its colour inside, a darker border one pixel wide.
std::vector<uint8_t> Picture(int w, int h, engine::Color c) {
    // Clamping first keeps the result within a byte: 0.5 becomes 128, and 1.7 becomes 255 instead
    // of wrapping round.
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A picture one or two pixels wide or high is all border. The darkening leaves alpha
            // alone: a red of 1 becomes 153 on the edge, but the opacity is the same as inside.
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const float k = edge ? 0.6f : 1.0f;
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = byte(c.r * k);
            p[1] = byte(c.g * k);
            p[2] = byte(c.b * k);
            p[3] = byte(c.a);
        }
    return px;
}

std::vector<uint8_t> Png(int w, int h, std::vector<uint8_t> rgba) {
    engine::Texture2D t("image", w, h, engine::TextureFormat::RGBA32, false);
    t.SetPixels32(w, h, std::move(rgba));
    return t.EncodeToPNG();
}

// [a, b], both integers in min..4096.
std::pair<int, int> IntPair(const json& o, const char* key, int min) {
    auto it = o.find(key);
    // The integer test comes first, so 16.0 is refused although its value is whole. The caller
    // below checks for an array of two before it indexes the elements.
    auto ok = [&](const json& v) { return v.is_number_integer() && v.get<int>() >= min && v.get<int>() <= 4096; };
    if (it == o.end() || !it->is_array() || it->size() != 2 || !ok((*it)[0]) || !ok((*it)[1]))
        throw Bad(std::string("\"") + key + "\" is not a pair of integers in " + std::to_string(min) + "..4096");
    return {(*it)[0].get<int>(), (*it)[1].get<int>()};
}

std::pair<int, int> Size(const json& o, const char* key) { return IntPair(o, key, 1); }

// Builds the page pixels and the atlas text side by side, so that each region's entry describes
// the rectangle just painted. Regions are not checked against each other: where two overlap, the
// later one replaces the earlier one's pixels.
void BuildAtlas(const json& atlas, SkeletonSources& out) {
    out.atlasPageName = Text(atlas, "page", out.name + ".png");
    const auto [pw, ph] = Size(atlas, "size");
    // Zero bytes leave the area outside the regions fully transparent.
    std::vector<uint8_t> page(size_t(pw) * size_t(ph) * 4, 0);
    std::string text = "page: " + out.atlasPageName + "\nsize: " + std::to_string(pw) + ", " + std::to_string(ph) +
                       "\nformat: RGBA8888\nfilter: Linear, Linear\nwrap: ClampToEdge, ClampToEdge\n";
    for (const json& r : List(atlas, "regions")) {
        const std::string name = Text(r, "name");
        const auto [rx, ry] = IntPair(r, "xy", 0);
        const auto [w, h] = Size(r, "size");
        // A region may touch the page's edge: on a page 64 wide, x 48 with width 16 fits and x 49
        // does not. The row copy below depends on this check to stay inside the page buffer.
        if (rx + w > pw || ry + h > ph) throw Bad("region \"" + name + "\" lies outside the page");
        const std::vector<uint8_t> picture = Picture(w, h, ColorAt(r, "color"));
        // Each row is copied separately because the page is usually wider than the region. On a
        // page 64 wide, row 1 of a region at (8, 2) starts at pixel 3 * 64 + 8 = 200, which is
        // byte 800.
        for (int row = 0; row < h; ++row)
            std::copy_n(&picture[size_t(row) * size_t(w) * 4], size_t(w) * 4,
                        &page[(size_t(ry + row) * size_t(pw) + size_t(rx)) * 4]);
        text += "region: " + name + "\nxy: " + std::to_string(rx) + ", " + std::to_string(ry) +
                "\nsize: " + std::to_string(w) + ", " + std::to_string(h) + "\n";
    }
    out.atlasText = std::move(text);
    out.atlasPage = Png(pw, ph, std::move(page));
}

bool WriteFile(const std::filesystem::path& path, const void* data, size_t size, std::string* error) {
    std::error_code ec;
    // A failure here is not reported by itself. If the folder is missing, the stream cannot open
    // and the check after the write returns the error.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), std::streamsize(size));
    if (!f) {
        if (error) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace

// The order of the readers matters: bones come first because slots and constraints look them up,
// and slots come before the skins and animations that name them. An exception from a reader
// discards the partly filled data and gives null.
std::shared_ptr<SkeletonData> DescribeSkeleton(std::string_view text, std::string* error) {
    try {
        const json d = json::parse(text);
        if (!d.is_object()) throw Bad("the description is not an object");
        auto data = std::make_shared<SkeletonData>();
        data->name = Text(d, "name");
        ReadBones(d, *data);
        ReadSlots(d, *data);
        ReadIk(d, *data);
        ReadSkins(d, *data);
        ReadAnimations(d, *data);
        return data;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

// Lets DescribeSkeleton check and build the skeleton first, then parses the text again for the
// atlas and images, which SkeletonData does not carry. The second try block covers errors in those
// parts.
std::optional<SkeletonSources> BuildSkeletonSources(std::string_view text, std::string* error) {
    auto data = DescribeSkeleton(text, error);
    if (!data) return std::nullopt;
    try {
        const json d = json::parse(text);
        SkeletonSources out;
        out.name = data->name;
        out.skeletonFile = SkeletonFile::Write(*data);
        // Without an atlas the text stays empty, and WriteSkeletonSources takes that as the sign
        // to skip both atlas files. The test is also needed because indexing a const JSON object
        // by an absent key is undefined.
        if (d.contains("atlas")) BuildAtlas(d["atlas"], out);
        for (const json& image : List(d, "images")) {
            const auto [w, h] = Size(image, "size");
            out.images.emplace_back(Text(image, "path"), Png(w, h, Picture(w, h, ColorAt(image, "color"))));
        }
        return out;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

// Stops at the first file that cannot be written; those written before it stay on disk.
bool WriteSkeletonSources(const SkeletonSources& s, const std::string& folder, const std::string& skeletonFolder,
                          std::string* error) {
    const std::filesystem::path root(folder), dir = root / skeletonFolder;
    if (!WriteFile(dir / (s.name + ".skel.bytes"), s.skeletonFile.data(), s.skeletonFile.size(), error)) return false;
    if (!s.atlasText.empty()) {
        if (!WriteFile(dir / (s.name + ".atlas.txt"), s.atlasText.data(), s.atlasText.size(), error)) return false;
        if (!WriteFile(dir / s.atlasPageName, s.atlasPage.data(), s.atlasPage.size(), error)) return false;
    }
    // Image paths start at the output folder, not at the skeleton folder.
    for (const auto& [path, png] : s.images)
        if (!WriteFile(root / path, png.data(), png.size(), error)) return false;
    return true;
}

}  // namespace BX::Tools
