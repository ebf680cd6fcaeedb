#pragma once
// Triangle meshes and the components that carry them: a `Mesh` (an asset) holds vertex
// positions in its object's local space, texture coordinates, vertex colours, one
// triangle list per sub-mesh and its local bounds; a `MeshFilter` gives its object a
// mesh, which a `MeshRenderer` draws, sub-mesh i with its material i
// (`sharedMaterials()`), sorted as 2-D content by its sorting layer and order; a
// `SkinnedMeshRenderer` carries a mesh bent by bones (nothing draws it headless). Code
// that rebuilds a mesh every frame keeps the mesh and refills it, so its arrays keep their
// storage. Main thread only.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class Mesh final : public Asset {
public:
    explicit Mesh(std::string name = {}) : Asset(std::move(name)) {}

    // Empties every array (the sub-mesh count stays), keeping their storage.
    void Clear() {
        vertices.clear();
        uv.clear();
        colors.clear();
        for (auto& s : subMeshes) s.clear();
    }
    // The bounds made again from the vertices (none: both corners at the origin).
    void RecalculateBounds() {
        boundsMin = boundsMax = vertices.empty() ? Vector3{} : vertices[0];
        for (const Vector3& v : vertices) {
            boundsMin = {std::min(boundsMin.x, v.x), std::min(boundsMin.y, v.y), std::min(boundsMin.z, v.z)};
            boundsMax = {std::max(boundsMax.x, v.x), std::max(boundsMax.y, v.y), std::max(boundsMax.z, v.z)};
        }
    }
    // Vertex indices, three per triangle, into vertices / uv / colors (all the same length).
    using Triangles = std::vector<int32_t>;

    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<Triangles> subMeshes;
    // The box around the vertices in the mesh's own space: minimum and maximum corner
    // (what code that frames an object on the screen reads; RecalculateBounds sets it).
    Vector3 boundsMin, boundsMax;
};

// A mesh on its object, or none (a component without mesh data).
class MeshFilter final : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;
};

// Draws its object's MeshFilter mesh.
class MeshRenderer : public Renderer {};

// A mesh bent by bones; a renderer, so its enabled flag says whether it is drawn.
class SkinnedMeshRenderer final : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh;
};

}  // namespace engine
