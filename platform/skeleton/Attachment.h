#pragma once
// What a slot shows: attachments. A region attachment is a rectangle placed in its bone's
// space (position, rotation, scale, size) showing an atlas region; a mesh attachment is a
// triangle mesh in its bone's space whose texture coordinates span a region. A linked
// mesh shares the geometry of its parent mesh and shows a region of its own. An
// attachment without a region draws nothing.
//
// Attachments are shared (skins and slots hold them by shared pointer) and, once made,
// read-only for drawing: code that wants another look makes a copy (CopyOntoRegion).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/skeleton/Atlas.h"

namespace skeleton {

class Bone;

enum class AttachmentType : uint8_t { Region = 0, Mesh = 1 };

class Attachment : public std::enable_shared_from_this<Attachment> {
public:
    explicit Attachment(std::string name) : name_(std::move(name)) {}
    virtual ~Attachment() = default;

    const std::string& name() const { return name_; }
    virtual AttachmentType type() const = 0;
    const std::shared_ptr<AtlasRegion>& region() const { return region_; }
    // The region's page, or none when the attachment has no region or the page was dropped.
    std::shared_ptr<AtlasPage> page() const { return region_ ? region_->page.lock() : nullptr; }

    // A copy of this attachment showing `region`: a mesh becomes a linked mesh of this
    // mesh's geometry when `meshAsLinked` (else a full copy); a region attachment keeps
    // its size when `keepRegionSize`, else takes the region's size times `scale`.
    virtual std::shared_ptr<Attachment> CopyOntoRegion(std::shared_ptr<AtlasRegion> region, bool meshAsLinked,
                                                       bool keepRegionSize, float scale) const = 0;

    // The image path the attachment's region was looked up by (its name when empty).
    std::string path;
    engine::Color color = engine::Color::white();

protected:
    std::shared_ptr<AtlasRegion> region_;

private:
    std::string name_;
};

// The texture coordinate of point (s, t) of a region's image, s left to right and t
// bottom to top, both 0..1; a region packed turned a quarter clockwise is read turned.
engine::Vector2 RegionUV(const AtlasRegion& region, float s, float t);

class RegionAttachment final : public Attachment {
public:
    using Attachment::Attachment;
    AttachmentType type() const override { return AttachmentType::Region; }

    // Shows the region (texture coordinates) and places the corners again.
    void SetRegion(std::shared_ptr<AtlasRegion> region);
    // Places the four corners from position, rotation, scale, size and the region's
    // whitespace offsets; call after changing any of them.
    void UpdateOffset();
    // The corners (bottom left, top left, top right, bottom right) as x, y pairs in the
    // skeleton's space, placed by the bone.
    void ComputeWorldVertices(const Bone& bone, float out[8]) const;

    std::shared_ptr<Attachment> CopyOntoRegion(std::shared_ptr<AtlasRegion> region, bool meshAsLinked,
                                               bool keepRegionSize, float scale) const override;

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    // The corners in the bone's space and their texture coordinates, same order.
    std::array<float, 8> offset{}, uvs{};
};

// The vertices (x, y pairs in the bone's space), their places on the region's image
// (s, t pairs) and the triangles of a mesh; shared by a mesh and its linked meshes.
struct MeshGeometry {
    std::vector<float> vertices;
    std::vector<float> regionUVs;
    std::vector<uint16_t> triangles;
    size_t vertexCount() const { return vertices.size() / 2; }
};

class MeshAttachment final : public Attachment {
public:
    using Attachment::Attachment;
    AttachmentType type() const override { return AttachmentType::Mesh; }

    // Shows the region: every vertex's texture coordinate is computed again.
    void SetRegion(std::shared_ptr<AtlasRegion> region);
    void UpdateUVs();
    // The vertices as x, y pairs in the skeleton's space, placed by the bone.
    void ComputeWorldVertices(const Bone& bone, float* out) const;

    // A mesh sharing this one's geometry (its parent's when this one is linked too).
    std::shared_ptr<MeshAttachment> NewLinkedMesh() const;
    std::shared_ptr<Attachment> CopyOntoRegion(std::shared_ptr<AtlasRegion> region, bool meshAsLinked,
                                               bool keepRegionSize, float scale) const override;

    std::shared_ptr<const MeshGeometry> geometry = std::make_shared<MeshGeometry>();
    // Set for a linked mesh: the mesh whose geometry it shares.
    std::shared_ptr<const MeshAttachment> parentMesh;
    // The size of the image the mesh was made for, in skeleton units.
    float width = 0, height = 0;
    // Texture coordinates per vertex (u, v pairs).
    std::vector<float> uvs;
};

}  // namespace skeleton
