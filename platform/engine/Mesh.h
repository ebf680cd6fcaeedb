#pragma once
// Meshes as a headless scene knows them: a mesh asset keeps only its local bounds (what
// code that frames an object on the screen reads), and the two components that carry one
// hold it shared, or none (a component without mesh data). Nothing draws them.
// Main thread only.
#include <memory>
#include <string>

#include "platform/engine/Asset.h"
#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class Mesh final : public Asset {
public:
    explicit Mesh(std::string name = {}) : Asset(std::move(name)) {}
    // The box around the vertices in the mesh's own space: minimum and maximum corner.
    Vector3 boundsMin, boundsMax;
};

// A static mesh on its object.
class MeshFilter final : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;
};

// A mesh bent by bones; a renderer, so its enabled flag says whether it is drawn.
class SkinnedMeshRenderer final : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh;
};

}  // namespace engine
