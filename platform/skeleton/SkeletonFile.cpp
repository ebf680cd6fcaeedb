/*
 * Reads and writes the binary skeleton format. Read checks the header, then a Reader takes bones,
 * slots, IK constraints, skins and animations in that order, since later sections are checked
 * against the counts of earlier ones. Bytes come through In, which throws Malformed on bad input;
 * Read turns that into an error text and a null result. Write produces the same layout through
 * Out, so a change to a field in one must be made in the other, along with the minimum record
 * sizes given to Count.
 */
#include "platform/skeleton/SkeletonFile.h"

#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>

#include "platform/engine/Log.h"

namespace skeleton {
namespace {

constexpr char kMagic[4] = {'B', 'X', 'S', 'K'};
// These numbers are stored in the file as the attachment's type byte, so changing one changes the
// format.
enum AttachmentKind : uint8_t { kRegion = 0, kMesh = 1, kLinkedMesh = 2 };

// A malformed file: thrown inside the reader only, turned into the error text at its top.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A cursor over the file's bytes. Each read checks the length first, then moves on; multi-byte
// numbers are stored low byte first. The bytes are not copied, so they must outlive the reader.
class In {
public:
    explicit In(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t remaining() const { return bytes_.size() - pos_; }
    void Need(size_t n, const char* what) const {
        // Compared with the bytes left, not by adding n to the position, so a huge n cannot wrap
        // around.
        if (n > remaining()) throw Malformed(std::string("truncated at ") + what);
    }
    uint8_t U8(const char* what) {
        Need(1, what);
        return bytes_[pos_++];
    }
    uint16_t U16(const char* what) {
        Need(2, what);
        const uint16_t v = uint16_t(bytes_[pos_] | bytes_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    int16_t I16(const char* what) { return static_cast<int16_t>(U16(what)); }
    uint32_t U32(const char* what) {
        Need(4, what);
        uint32_t v = 0;
        // Starts at the highest byte and shifts down to the lowest: the bytes 1, 2, 0, 0 give 513.
        for (int i = 3; i >= 0; --i) v = v << 8 | bytes_[pos_ + size_t(i)];
        pos_ += 4;
        return v;
    }
    float F32(const char* what) {
        const uint32_t bits = U32(what);
        float f;
        std::memcpy(&f, &bits, 4);
        // Infinities and NaN stop here, so the comparisons made later, such as the order of key
        // times, work on ordinary numbers.
        if (!std::isfinite(f)) throw Malformed(std::string("a number that is not finite at ") + what);
        return f;
    }
    std::string Str(const char* what) {
        const uint16_t n = U16(what);
        Need(n, what);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    // A count of records of at least `minBytes` each: more than the bytes left can hold
    // is refused before anything is allocated.
    size_t Count(uint32_t n, size_t minBytes, const char* what) const {
        // Dividing avoids the overflow that n times minBytes could have. With 60 bytes left and
        // records of at least 28, a count of 2 passes and 3 is refused.
        if (minBytes > 0 && n > remaining() / minBytes) throw Malformed(std::string("count too large at ") + what);
        return n;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

size_t Index(uint32_t i, size_t size, const char* what) {
    if (i >= size) throw Malformed(std::string("index out of range at ") + what);
    return i;
}

engine::Color ReadColor(In& in) {
    // Each channel is its own initialiser, which fixes the reading order as r, g, b, with a read
    // last.
    const float r = in.U8("colour") / 255.0f, g = in.U8("colour") / 255.0f, b = in.U8("colour") / 255.0f;
    return {r, g, b, in.U8("colour") / 255.0f};
}

// A linked mesh waiting for its parent. The parent may come later in the same skin or in a later
// skin, so links are resolved after all skins are read.
struct PendingLink {
    std::shared_ptr<MeshAttachment> mesh;
    size_t parentSkin;
    int slot;
    std::string parentKey;
};

// The state of one Read call. The section methods share the cursor and must run in file order, as
// each starts where the one before stopped.
struct Reader {
    In in;
    const std::vector<std::shared_ptr<AtlasAsset>>& atlases;
    float scale;
    std::vector<std::shared_ptr<Atlas>> atlasCache;
    std::set<std::string> missing;

    std::shared_ptr<AtlasRegion> FindRegion(const std::string& path) {
        // The atlases are fetched at the first look-up and kept for the rest of the read. They are
        // searched in list order, so the first atlas that has the path wins.
        if (atlasCache.empty())
            for (const auto& a : atlases)
                if (a)
                    if (auto atlas = a->GetAtlas()) atlasCache.push_back(std::move(atlas));
        for (const auto& atlas : atlasCache)
            if (auto r = atlas->FindRegion(path)) return r;
        // A missing region does not fail the read: it is logged once per path and the attachment
        // is given a null region.
        if (missing.insert(path).second) engine::Log::Warning("[Skeleton] region not found: " + path);
        return nullptr;
    }

    void Bones(SkeletonData& d) {
        // The smallest bone takes 28 bytes: 2 for an empty name's length, 2 for the parent and 24
        // for six floats.
        const size_t n = in.Count(in.U16("bones"), 28, "bones");
        for (size_t i = 0; i < n; ++i) {
            BoneData b;
            b.index = int(i);
            b.name = in.Str("bone name");
            b.parent = in.I16("bone parent");
            // For bone 0 only -1 passes, so the first bone is the root. Later bones need an
            // earlier parent, which rules out loops and lets code walk the list once with parents
            // done first.
            if (b.parent < -1 || b.parent >= int(i)) throw Malformed("a bone whose parent is not listed before it");
            if (i > 0 && b.parent < 0) throw Malformed("a second root bone");
            // Only lengths and positions take the scale; rotation and the bone's own scale factors
            // have no unit of length.
            b.length = in.F32("bone") * scale;
            b.x = in.F32("bone") * scale;
            b.y = in.F32("bone") * scale;
            b.rotation = in.F32("bone");
            b.scaleX = in.F32("bone");
            b.scaleY = in.F32("bone");
            d.bones.push_back(std::move(b));
        }
    }

    void Slots(SkeletonData& d) {
        // At least 10 bytes a slot: two string lengths, the bone index and four colour bytes.
        const size_t n = in.Count(in.U16("slots"), 10, "slots");
        for (size_t i = 0; i < n; ++i) {
            SlotData s;
            s.index = int(i);
            s.name = in.Str("slot name");
            s.bone = int(Index(in.U16("slot bone"), d.bones.size(), "slot bone"));
            s.color = ReadColor(in);
            s.attachmentName = in.Str("slot attachment");
            d.slots.push_back(std::move(s));
        }
    }

    void Ik(SkeletonData& d) {
        // The minimum of 12 is for a constraint with an empty name and one bone: 2 + 1 + 2 + 2 + 4
        // + 1.
        const size_t n = in.Count(in.U16("ik"), 12, "ik");
        for (size_t i = 0; i < n; ++i) {
            IkConstraintData c;
            c.name = in.Str("ik name");
            const uint8_t bones = in.U8("ik bones");
            if (bones != 1 && bones != 2) throw Malformed("an IK constraint of other than one or two bones");
            for (uint8_t k = 0; k < bones; ++k)
                c.bones.push_back(int(Index(in.U16("ik bone"), d.bones.size(), "ik bone")));
            if (bones == 2 && d.bones[size_t(c.bones[1])].parent != c.bones[0])
                throw Malformed("a two-bone IK chain whose second bone is not the first one's child");
            c.target = int(Index(in.U16("ik target"), d.bones.size(), "ik target"));
            c.mix = in.F32("ik mix");
            const int8_t bend = static_cast<int8_t>(in.U8("ik bend"));
            // Any negative byte means -1 and anything else, zero included, means +1, so the
            // direction is never 0.
            c.bendDirection = bend < 0 ? -1 : 1;
            d.ikConstraints.push_back(std::move(c));
        }
    }

    std::shared_ptr<Attachment> AttachmentBody(uint8_t kind, const std::string& name, const std::string& path,
                                               engine::Color color, std::vector<PendingLink>& links, size_t skins,
                                               int slot) {
        // An empty path means that the region is found under the attachment's name, while the
        // stored path stays empty so that Write gives it back unchanged.
        const std::string& regionPath = path.empty() ? name : path;
        if (kind == kRegion) {
            auto r = std::make_shared<RegionAttachment>(name);
            r->x = in.F32("region") * scale;
            r->y = in.F32("region") * scale;
            r->rotation = in.F32("region");
            r->scaleX = in.F32("region");
            r->scaleY = in.F32("region");
            r->width = in.F32("region") * scale;
            r->height = in.F32("region") * scale;
            r->path = path;
            r->color = color;
            r->SetRegion(FindRegion(regionPath));
            return r;
        }
        if (kind != kMesh && kind != kLinkedMesh) throw Malformed("an unknown attachment type");
        auto m = std::make_shared<MeshAttachment>(name);
        m->path = path;
        m->color = color;
        m->width = in.F32("mesh") * scale;
        m->height = in.F32("mesh") * scale;
        if (kind == kLinkedMesh) {
            const size_t parentSkin = Index(in.U16("linked mesh skin"), skins, "linked mesh skin");
            // The geometry is not known yet; Skins fills it in from the parent and then updates
            // the UVs. The skin index is checked against the total number of skins, because the
            // skin may not be read yet.
            links.push_back({m, parentSkin, slot, in.Str("linked mesh parent")});
            m->SetRegion(FindRegion(regionPath));
            return m;
        }
        auto g = std::make_shared<MeshGeometry>();
        // A vertex takes 16 bytes: a scaled x and y, then u and v, which are left unscaled.
        const size_t vertices = in.Count(in.U16("mesh vertices"), 16, "mesh vertices");
        for (size_t v = 0; v < vertices; ++v) {
            g->vertices.push_back(in.F32("mesh vertex") * scale);
            g->vertices.push_back(in.F32("mesh vertex") * scale);
            g->regionUVs.push_back(in.F32("mesh vertex"));
            g->regionUVs.push_back(in.F32("mesh vertex"));
        }
        const size_t indices = in.Count(in.U32("mesh triangles"), 2, "mesh triangles");
        if (indices % 3 != 0) throw Malformed("a mesh whose index count is not a multiple of three");
        for (size_t k = 0; k < indices; ++k)
            g->triangles.push_back(uint16_t(Index(in.U16("mesh index"), vertices, "mesh index")));
        m->geometry = std::move(g);
        m->SetRegion(FindRegion(regionPath));
        return m;
    }

    void Skins(SkeletonData& d) {
        const size_t n = in.Count(in.U16("skins"), 6, "skins");
        std::vector<PendingLink> links;
        for (size_t i = 0; i < n; ++i) {
            auto skin = std::make_shared<Skin>(in.Str("skin name"));
            // At least 13 bytes an attachment: the slot, three string lengths, the type and four
            // colour bytes. A repeated slot and key within a skin replaces the earlier attachment.
            const size_t count = in.Count(in.U32("skin attachments"), 13, "skin attachments");
            for (size_t k = 0; k < count; ++k) {
                const int slot = int(Index(in.U16("attachment slot"), d.slots.size(), "attachment slot"));
                const std::string key = in.Str("attachment key");
                const std::string name = in.Str("attachment name");
                const std::string path = in.Str("attachment path");
                const uint8_t kind = in.U8("attachment type");
                const engine::Color color = ReadColor(in);
                skin->SetAttachment(slot, key, AttachmentBody(kind, name, path, color, links, n, slot));
            }
            if (skin->name() == "default") d.defaultSkin = skin;
            d.skins.push_back(std::move(skin));
        }
        // A parent must be a mesh with geometry of its own, never a linked mesh, so links
        // neither chain nor loop.
        std::set<const MeshAttachment*> linked;
        for (const PendingLink& link : links) linked.insert(link.mesh.get());
        for (PendingLink& link : links) {
            // The cast gives null both for a key that is not in the skin and for an attachment
            // that is not a mesh, so one test covers both.
            auto parent = std::dynamic_pointer_cast<MeshAttachment>(
                d.skins[link.parentSkin]->GetAttachment(link.slot, link.parentKey));
            if (!parent || linked.count(parent.get())) throw Malformed("a linked mesh whose parent is not a mesh");
            // The geometry is shared with the parent, not copied, so a change to it shows in both.
            // The UVs are the linked mesh's own and can be worked out only now that there is
            // geometry.
            link.mesh->geometry = parent->geometry;
            link.mesh->parentMesh = parent;
            link.mesh->UpdateUVs();
        }
    }

    void Animations(SkeletonData& d) {
        const size_t n = in.Count(in.U16("animations"), 8, "animations");
        for (size_t i = 0; i < n; ++i) {
            std::string name = in.Str("animation name");
            const float duration = in.F32("animation duration");
            if (duration < 0) throw Malformed("a negative animation duration");
            auto animation = std::make_shared<Animation>(std::move(name), duration);
            const size_t timelines = in.Count(in.U16("timelines"), 7, "timelines");
            for (size_t t = 0; t < timelines; ++t) animation->timelines.push_back(ReadTimeline(d));
            d.animations.push_back(std::move(animation));
        }
    }

    // Reads one timeline and keeps its lists in step: times has one entry per key, and either
    // names does too, or stepped has one and values has ValueCount per key. Sample depends on this
    // layout.
    Timeline ReadTimeline(const SkeletonData& d) {
        Timeline t;
        const uint8_t type = in.U8("timeline type");
        if (type > uint8_t(TimelineType::Attachment)) throw Malformed("an unknown timeline type");
        t.type = TimelineType(type);
        const bool onBone = t.type != TimelineType::Color && t.type != TimelineType::Attachment;
        // The type decides whether the index is checked against the bones or the slots, so it has
        // to be read first.
        t.target = int(Index(in.U16("timeline target"), onBone ? d.bones.size() : d.slots.size(), "timeline target"));
        const int values = Timeline::ValueCount(t.type);
        // An attachment key needs 6 bytes, a time and a string length. Other keys need a time, a
        // stepped byte and their values: 9 for Rotate, 21 for Color.
        const size_t keys = in.Count(in.U32("timeline keys"),
                                     t.type == TimelineType::Attachment ? 6 : 5 + 4 * size_t(values), "timeline keys");
        if (keys == 0) throw Malformed("a timeline without keys");
        for (size_t k = 0; k < keys; ++k) {
            const float time = in.F32("key time");
            // Equal times are allowed, which makes an instant jump; going back is not, since KeyAt
            // searches by halving.
            if (!t.times.empty() && time < t.times.back()) throw Malformed("keys out of time order");
            t.times.push_back(time);
            if (t.type == TimelineType::Attachment) {
                t.names.push_back(in.Str("key attachment"));
                continue;
            }
            t.stepped.push_back(in.U8("key stepped") != 0);
            for (int v = 0; v < values; ++v) {
                float value = in.F32("key value");
                // Translation is the only timeline value that is a length, so it alone follows the
                // scale, as the bone positions do.
                if (t.type == TimelineType::Translate) value *= scale;
                t.values.push_back(value);
            }
        }
        return t;
    }
};

class Out {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    // Takes a wider number than it writes so that one too large is reported and not cut short.
    // String lengths pass through here too, which limits them to 65535 bytes.
    void U16(uint32_t v) {
        if (v > 0xFFFF) throw std::length_error("skeleton file: a count or index above 65535");
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i)));
    }
    void F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Str(const std::string& s) {
        U16(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void Color(engine::Color c) {
        // Clamped first, so values outside 0 to 1 cannot wrap in the byte. Rounding makes a colour
        // that was read from a file return to the same byte: 128 / 255 gives 128 again.
        for (float ch : {c.r, c.g, c.b, c.a}) U8(uint8_t(std::lround(std::clamp(ch, 0.0f, 1.0f) * 255.0f)));
    }
    std::vector<uint8_t> bytes;
};

// The skin index and key under which a linked mesh's parent is stored.
std::pair<size_t, std::string> FindParent(const SkeletonData& d, int slot, const MeshAttachment* parent) {
    // Compares pointers, not names: the parent must be the very object stored in a skin under the
    // same slot, as the reader looks it up by slot and key.
    for (size_t s = 0; s < d.skins.size(); ++s)
        for (const auto& [key, attachment] : d.skins[s]->attachments())
            if (key.first == slot && attachment.get() == parent) return {s, key.second};
    throw std::invalid_argument("skeleton file: a linked mesh whose parent is in no skin under its slot");
}

}  // namespace

std::shared_ptr<SkeletonData> SkeletonFile::Read(std::span<const uint8_t> bytes,
                                                 const std::vector<std::shared_ptr<AtlasAsset>>& atlases, float scale,
                                                 std::string* error) {
    Reader r{In(bytes), atlases, scale, {}, {}};
    try {
        // The fixed part is 8 bytes: four for the mark, two for the version and two for the flags,
        // which are read past without being used.
        r.in.Need(8, "header");
        for (char c : kMagic)
            if (r.in.U8("header") != uint8_t(c)) throw Malformed("not a skeleton file");
        if (r.in.U16("version") != kVersion) throw Malformed("an unknown file version");
        r.in.U16("flags");
        auto data = std::make_shared<SkeletonData>();
        data->name = r.in.Str("name");
        r.Bones(*data);
        r.Slots(*data);
        r.Ik(*data);
        r.Skins(*data);
        r.Animations(*data);
        // Leftover bytes mean that the sections did not line up with the file, so the data is
        // refused as a whole.
        if (r.in.remaining() != 0) throw Malformed("bytes after the last animation");
        return data;
    } catch (const Malformed& m) {
        // Only Malformed is turned into an error text; other exceptions, such as a failed
        // allocation, pass on to the caller.
        if (error) *error = m.what();
        return nullptr;
    }
}

// Indices of bones and slots are not written, as the reader takes them from the position in the
// list. Lengths go out as they are held, with any scale from reading already in them, so reading
// the result at scale 1 keeps them.
std::vector<uint8_t> SkeletonFile::Write(const SkeletonData& d) {
    Out o;
    for (char c : kMagic) o.U8(uint8_t(c));
    o.U16(kVersion);
    o.U16(0);
    o.Str(d.name);
    o.U16(uint32_t(d.bones.size()));
    for (const BoneData& b : d.bones) {
        o.Str(b.name);
        // The parent goes through int16_t, so the root's -1 becomes 65535, which the reader turns
        // back into -1.
        o.U16(uint32_t(uint16_t(int16_t(b.parent))));
        for (float f : {b.length, b.x, b.y, b.rotation, b.scaleX, b.scaleY}) o.F32(f);
    }
    o.U16(uint32_t(d.slots.size()));
    for (const SlotData& s : d.slots) {
        o.Str(s.name);
        o.U16(uint32_t(s.bone));
        o.Color(s.color);
        o.Str(s.attachmentName);
    }
    o.U16(uint32_t(d.ikConstraints.size()));
    for (const IkConstraintData& c : d.ikConstraints) {
        o.Str(c.name);
        o.U8(uint8_t(c.bones.size()));
        for (int b : c.bones) o.U16(uint32_t(b));
        o.U16(uint32_t(c.target));
        o.F32(c.mix);
        o.U8(uint8_t(int8_t(c.bendDirection < 0 ? -1 : 1)));
    }
    o.U16(uint32_t(d.skins.size()));
    for (const auto& skin : d.skins) {
        o.Str(skin->name());
        o.U32(uint32_t(skin->attachments().size()));
        // The map is ordered by slot and then name, so the same skin is written in the same order
        // each time.
        for (const auto& [key, a] : skin->attachments()) {
            o.U16(uint32_t(key.first));
            o.Str(key.second);
            o.Str(a->name());
            o.Str(a->path);
            if (auto* r = dynamic_cast<const RegionAttachment*>(a.get())) {
                o.U8(kRegion);
                o.Color(r->color);
                for (float f : {r->x, r->y, r->rotation, r->scaleX, r->scaleY, r->width, r->height}) o.F32(f);
                continue;
            }
            const auto& m = static_cast<const MeshAttachment&>(*a);
            // Having a parent mesh is what makes a mesh linked. It is stored as a skin index and
            // key in place of its geometry, so the sharing is still there after reading.
            o.U8(m.parentMesh ? kLinkedMesh : kMesh);
            o.Color(m.color);
            o.F32(m.width);
            o.F32(m.height);
            if (m.parentMesh) {
                auto [skinIndex, parentKey] = FindParent(d, key.first, m.parentMesh.get());
                o.U16(uint32_t(skinIndex));
                o.Str(parentKey);
                continue;
            }
            const MeshGeometry& g = *m.geometry;
            o.U16(uint32_t(g.vertexCount()));
            for (size_t v = 0; v < g.vertexCount(); ++v)
                for (float f : {g.vertices[2 * v], g.vertices[2 * v + 1], g.regionUVs[2 * v], g.regionUVs[2 * v + 1]})
                    o.F32(f);
            o.U32(uint32_t(g.triangles.size()));
            for (uint16_t i : g.triangles) o.U16(i);
        }
    }
    o.U16(uint32_t(d.animations.size()));
    for (const auto& anim : d.animations) {
        o.Str(anim->name());
        o.F32(anim->duration());
        o.U16(uint32_t(anim->timelines.size()));
        for (const Timeline& t : anim->timelines) {
            o.U8(uint8_t(t.type));
            o.U16(uint32_t(t.target));
            o.U32(uint32_t(t.times.size()));
            const int values = Timeline::ValueCount(t.type);
            for (size_t k = 0; k < t.times.size(); ++k) {
                o.F32(t.times[k]);
                if (t.type == TimelineType::Attachment) {
                    // A key without an entry in names is written with an empty name, which shows
                    // no attachment; in the same way a key without a stepped entry is written as
                    // not stepped.
                    o.Str(k < t.names.size() ? t.names[k] : std::string());
                    continue;
                }
                o.U8(k < t.stepped.size() && t.stepped[k] ? 1 : 0);
                // Values lie key after key: with two values a key, key 3 starts at index 6. The
                // list must hold all of them for each time.
                for (int v = 0; v < values; ++v) o.F32(t.values[k * size_t(values) + size_t(v)]);
            }
        }
    }
    // The move is spelled out because a member of a local object would otherwise be copied on
    // return.
    return std::move(o.bytes);
}

}  // namespace skeleton
