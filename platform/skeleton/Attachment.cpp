/*
 * Turns atlas regions into the corners, vertices and texture coordinates that show an attachment.
 * SetRegion does the work that depends on the region and stores the result; ComputeWorldVertices
 * then applies just the bone's current matrix, so the bone must have been placed first. Both
 * attachment kinds get their texture coordinates through RegionUV, which deals with turned
 * regions. CopyOntoRegion fills a new attachment and sets its region last, leaving the source as
 * it was.
 */
#include "platform/skeleton/Attachment.h"

#include <cmath>

#include "platform/skeleton/Skeleton.h"

namespace skeleton {

engine::Vector2 RegionUV(const AtlasRegion& r, float s, float t) {
    // A region turned a quarter clockwise on its page shows image point (s, t) at the
    // footprint's (t, 1 - s).
    const float fx = r.rotate ? t : s, fy = r.rotate ? 1 - s : t;
    // The v axis runs against t: fy = 0 gives v2 and fy = 1 gives v. In a turned region the
    // image's bottom left (0, 0) becomes footprint point (0, 1), which reads (u, v).
    return {r.u + fx * (r.u2 - r.u), r.v2 + fy * (r.v - r.v2)};
}

void RegionAttachment::SetRegion(std::shared_ptr<AtlasRegion> region) {
    region_ = std::move(region);
    if (region_) {
        // This corner order must match px and py in UpdateOffset, or the image is drawn twisted.
        const engine::Vector2 corners[4] = {RegionUV(*region_, 0, 0), RegionUV(*region_, 0, 1),
                                            RegionUV(*region_, 1, 1), RegionUV(*region_, 1, 0)};
        for (int i = 0; i < 4; ++i) {
            uvs[size_t(2 * i)] = corners[i].x;
            uvs[size_t(2 * i + 1)] = corners[i].y;
        }
    }
    UpdateOffset();
}

void RegionAttachment::UpdateOffset() {
    // The region may be a trimmed part of the image the attachment was sized for: place
    // it inside that image by its offsets, scaled from pixels to the attachment's size.
    const AtlasRegion* r = region_.get();
    const float regionW = r ? float(r->width) : width, regionH = r ? float(r->height) : height;
    const float origW = r && r->originalWidth > 0 ? float(r->originalWidth) : regionW;
    const float origH = r && r->originalHeight > 0 ? float(r->originalHeight) : regionH;
    // Skeleton units per image pixel, or 0 when the original size is 0, which avoids the division.
    // With width 140, an original width of 70 and scaleX 1, sx is 2; a 64 pixel region at offset 3
    // then runs from -70 + 6 = -64 to 64.
    const float sx = origW > 0 ? width / origW * scaleX : 0, sy = origH > 0 ? height / origH * scaleY : 0;
    float x0 = -width / 2 * scaleX + (r ? r->offsetX : 0) * sx;
    float y0 = -height / 2 * scaleY + (r ? r->offsetY : 0) * sy;
    float x1 = x0 + regionW * sx, y1 = y0 + regionH * sy;
    const float rad = rotation * 3.14159265358979f / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float px[4] = {x0, x0, x1, x1}, py[4] = {y0, y1, y1, y0};
    for (int i = 0; i < 4; ++i) {
        // The corners are already scaled, so they are turned about the attachment's own origin
        // first and moved by x, y last.
        offset[size_t(2 * i)] = px[i] * cs - py[i] * sn + x;
        offset[size_t(2 * i + 1)] = px[i] * sn + py[i] * cs + y;
    }
}

void RegionAttachment::ComputeWorldVertices(const Bone& bone, float out[8]) const {
    for (int i = 0; i < 4; ++i) {
        const engine::Vector2 p = bone.LocalToWorld(offset[size_t(2 * i)], offset[size_t(2 * i + 1)]);
        out[2 * i] = p.x;
        out[2 * i + 1] = p.y;
    }
}

std::shared_ptr<Attachment> RegionAttachment::CopyOntoRegion(std::shared_ptr<AtlasRegion> region, bool,
                                                             bool keepRegionSize, float scale) const {
    auto copy = std::make_shared<RegionAttachment>(name());
    copy->path = region ? region->name : path;
    copy->color = color;
    copy->x = x;
    copy->y = y;
    copy->rotation = rotation;
    copy->scaleX = scaleX;
    copy->scaleY = scaleY;
    copy->width = width;
    copy->height = height;
    // The size must be final before SetRegion, which places the corners from it. A region 64
    // pixels wide at scale 0.01 becomes 0.64 wide.
    if (!keepRegionSize && region) {
        copy->width = float(region->width) * scale;
        copy->height = float(region->height) * scale;
    }
    copy->SetRegion(std::move(region));
    return copy;
}

void MeshAttachment::SetRegion(std::shared_ptr<AtlasRegion> region) {
    region_ = std::move(region);
    UpdateUVs();
}

void MeshAttachment::UpdateUVs() {
    const std::vector<float>& st = geometry->regionUVs;
    // Sized even without a region, so uvs matches the geometry; entries added here are zero until
    // a region is set.
    uvs.resize(st.size());
    if (!region_) return;
    for (size_t i = 0; i + 1 < st.size(); i += 2) {
        const engine::Vector2 uv = RegionUV(*region_, st[i], st[i + 1]);
        uvs[i] = uv.x;
        uvs[i + 1] = uv.y;
    }
}

// The caller provides out with room for two floats per vertex.
void MeshAttachment::ComputeWorldVertices(const Bone& bone, float* out) const {
    const std::vector<float>& v = geometry->vertices;
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        const engine::Vector2 p = bone.LocalToWorld(v[i], v[i + 1]);
        out[i] = p.x;
        out[i + 1] = p.y;
    }
}

std::shared_ptr<MeshAttachment> MeshAttachment::NewLinkedMesh() const {
    auto linked = std::make_shared<MeshAttachment>(name());
    linked->path = path;
    linked->color = color;
    linked->width = width;
    linked->height = height;
    linked->geometry = geometry;
    // Always link to the mesh that owns the geometry, so chains never form.
    linked->parentMesh =
        parentMesh ? parentMesh : std::static_pointer_cast<const MeshAttachment>(weak_from_this().lock());
    return linked;
}

std::shared_ptr<Attachment> MeshAttachment::CopyOntoRegion(std::shared_ptr<AtlasRegion> region, bool meshAsLinked, bool,
                                                           float) const {
    std::shared_ptr<MeshAttachment> copy;
    if (meshAsLinked) {
        copy = NewLinkedMesh();
    } else {
        copy = std::make_shared<MeshAttachment>(name());
        copy->color = color;
        copy->width = width;
        copy->height = height;
        // A full copy gets geometry of its own and no parentMesh, so it does not depend on the
        // source mesh.
        copy->geometry = std::make_shared<MeshGeometry>(*geometry);
    }
    copy->path = region ? region->name : path;
    copy->SetRegion(std::move(region));
    return copy;
}

}  // namespace skeleton
