#pragma once
// Triangle meshes and the components that draw them: a `Mesh` (an asset) holds vertex
// positions in its object's local space, texture coordinates, vertex colours and one
// triangle list per sub-mesh; a `MeshFilter` gives its object a mesh; a `MeshRenderer`
// draws the filter's mesh, sub-mesh i with its material i (`sharedMaterials()`), sorted
// as 2-D content by its sorting layer and order. Code that rebuilds a mesh every frame
// keeps the mesh and refills it, so its arrays keep their storage. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace engine {

class Mesh final : public Asset {
public:
    using Asset::Asset;

    // Empties every array (the sub-mesh count stays), keeping their storage.
    void Clear() {
        vertices.clear();
        uv.clear();
        colors.clear();
        for (auto& s : subMeshes) s.clear();
    }
    // Vertex indices, three per triangle, into vertices / uv / colors (all the same length).
    using Triangles = std::vector<int32_t>;

    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<Triangles> subMeshes;
};

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Renderer {};

}  // namespace engine
