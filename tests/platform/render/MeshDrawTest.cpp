// Meshes drawn by cameras: mesh renderers (a material per sub-mesh, sorted with the
// sprites) and canvas renderers that carry a mesh; triangles that share an edge cover
// each texel once.
#include <gtest/gtest.h>

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/Rendering.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingLayers.h"
#include "tests/platform/render/RenderTestSupport.h"

using engine::Camera;
using engine::Color;
using engine::SceneObject;
using engine::render::CameraClearFlags;
using engine::render::CameraRenderState;
using engine::render::Rendering;
using engine::render::Screen;
using rendertest::At;
using rendertest::Rgba;

namespace {

// Builds small scenes in a fresh engine, renders them through one camera and reads single
// framebuffer pixels back. The fixture sets the screen, the sorting layers and a camera that
// clears to black, and its helpers build quads and materials. A world position maps to a pixel by
// adding (20, 10), so each expected pixel follows directly from a quad's corners. A change to the
// screen size, the orthographic size or the camera position shifts every expectation.
constexpr Rgba kBlack{0, 0, 0, 255};

// A 40 x 20 screen, one world unit per pixel, the world origin at the pixel corner (20, 10).
class MeshDraw : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetResolution(40, 20);
        engine::render::SortingLayers::SetNames({"Back", "Default", "Front"});
        camera_ = SceneObject::Create("Camera")->AddComponent<Camera>();
        camera_->orthographicSize = 10;
        camera_->transform().SetLocalPosition({0, 0, -10});
        auto& state = CameraRenderState::Of(*camera_);
        state.clearFlags = CameraClearFlags::SolidColor;
        state.backgroundColor = Color::black();
    }

    // A quad [x0, x1] x [y0, y1] as two triangles sharing its diagonal, the texture
    // spanning it.
    static void Quad(engine::Mesh& m, float x0, float y0, float x1, float y1, Color c, size_t subMesh) {
        // Indices count from the vertices already in the mesh, so several quads can share one: a
        // second quad has first = 4 and gets the indices 4, 5, 6, 6, 7, 4.
        const int32_t first = int32_t(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}});
        m.uv.insert(m.uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        m.colors.insert(m.colors.end(), {c, c, c, c});
        // Grows only, so adding to a lower sub-mesh later keeps the higher ones.
        if (m.subMeshes.size() <= subMesh) m.subMeshes.resize(subMesh + 1);
        for (int32_t i : {0, 1, 2, 2, 3, 0}) m.subMeshes[subMesh].push_back(first + i);
    }

    static std::shared_ptr<engine::Material> Showing(std::shared_ptr<engine::Texture> t) {
        auto m = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Mesh"));
        m->SetMainTexture(std::move(t));
        return m;
    }

    // Counts y from the bottom, as world y does.
    Rgba Pixel(int x, int y) { return At(*Screen::framebuffer(), x, y); }

    // Constructed with the fixture, hence before SetUp creates the camera object; each test gets
    // its own.
    engine::Engine engine_;
    Camera* camera_ = nullptr;
};

}  // namespace

TEST_F(MeshDraw, EachSubMeshDrawsWithItsMaterialAndBlendsByVertexColour) {
    auto* o = SceneObject::Create("mesh");
    auto mesh = std::make_shared<engine::Mesh>("m");
    Quad(*mesh, -10, -5, 0, 5, Color::white(), 0);
    // Covers pixels 20 to 29 across and 5 to 14 up, right beside the first quad, which ends at
    // pixel 19. The ten-texel pattern is therefore drawn one texel to a pixel, and pixel (20, 5)
    // shows texel (0, 0).
    Quad(*mesh, 0, -5, 10, 5, Color(1, 1, 1, 0.5f), 1);
    o->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterials(
        {Showing(rendertest::Solid(4, 4, {200, 0, 0, 255})), Showing(rendertest::Pattern(10, 10, 7))});
    Rendering::Render(*camera_);

    EXPECT_EQ(Pixel(10, 5), Rgba({200, 0, 0, 255}));
    // The last pixel of the first quad at its top right: the half-transparent neighbour must not
    // touch it.
    EXPECT_EQ(Pixel(19, 14), Rgba({200, 0, 0, 255}));
    // Texel (0, 0) of the pattern, half over black.
    EXPECT_EQ(Pixel(20, 5), Rgba({5, 10, 4, 255}));
    EXPECT_EQ(Pixel(9, 5), kBlack);
    EXPECT_EQ(Pixel(30, 15), kBlack);
}

TEST_F(MeshDraw, TrianglesSharingAnEdgeCoverEveryTexelOnce) {
    auto* o = SceneObject::Create("mesh");
    auto mesh = std::make_shared<engine::Mesh>("m");
    // Half-transparent, so a texel drawn twice would come out brighter.
    Quad(*mesh, -10, -10, 10, 10, Color(1, 1, 1, 0.5f), 0);
    o->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(
        {Showing(rendertest::Solid(2, 2, {255, 255, 255, 255}))});
    Rendering::Render(*camera_);
    // Half-transparent white over black gives 128; a second layer on the diagonal would give about
    // 192, and a gap would leave 0.
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 30; ++x) ASSERT_EQ(Pixel(x, y), Rgba({128, 128, 128, 255})) << x << "," << y;
    EXPECT_EQ(Pixel(9, 0), kBlack);
    EXPECT_EQ(Pixel(30, 0), kBlack);
}

TEST_F(MeshDraw, MeshRenderersSortWithSpritesAndSkipBadIndices) {
    auto* back = SceneObject::Create("back");
    auto mesh = std::make_shared<engine::Mesh>("m");
    Quad(*mesh, -10, -10, 10, 10, Color::white(), 0);
    // The mesh has four vertices, so only this triangle is unusable; the two valid ones before it
    // must still draw.
    mesh->subMeshes[0].insert(mesh->subMeshes[0].end(), {0, 1, 99});  // refers past the vertices
    back->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    auto* r = back->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterials({Showing(rendertest::Solid(2, 2, {0, 0, 255, 255}))});
    r->sortingLayerName = "Front";

    auto* sprite = SceneObject::Create("sprite")->AddComponent<engine::SpriteRenderer>();
    auto texture = rendertest::Solid(20, 20, {0, 255, 0, 255});
    // The pivot is the middle of the 20 x 20 texels, at one texel per unit, so the sprite covers
    // the same square as the mesh and sorting alone decides which colour shows.
    sprite->sprite =
        std::make_shared<engine::Sprite>("s", texture, engine::Rect{0, 0, 20, 20}, engine::Vector2{10, 10}, 1);
    Rendering::Render(*camera_);
    EXPECT_EQ(Pixel(20, 10), Rgba({0, 0, 255, 255}));  // the mesh is in front

    // Only the layer name changes between the two renders, so the order has to be worked out anew
    // at each one. The sprite's layer is left unset, and the two results place it between Back and
    // Front.
    r->sortingLayerName = "Back";
    Rendering::Render(*camera_);
    EXPECT_EQ(Pixel(20, 10), Rgba({0, 255, 0, 255}));
}

TEST_F(MeshDraw, CanvasRenderersDrawTheirMeshWithTheirTextureAndColour) {
    auto* o = SceneObject::Create("ui");
    auto* cr = o->AddComponent<engine::CanvasRenderer>();
    Rendering::Render(*camera_);
    EXPECT_EQ(Pixel(20, 10), kBlack);  // no mesh: nothing drawn

    auto mesh = std::make_shared<engine::Mesh>("m");
    Quad(*mesh, 0, 0, 10, 10, Color::white(), 0);
    cr->SetMesh(mesh);
    cr->SetMaterial(std::make_shared<engine::Material>(engine::Shader::Find("UI/Default")),
                    rendertest::Solid(2, 2, {255, 255, 255, 255}));
    // The white texture and white vertices leave the renderer's colour as the only source of red.
    cr->SetColor({1, 0, 0, 1});
    Rendering::Render(*camera_);
    EXPECT_EQ(Pixel(25, 15), Rgba({255, 0, 0, 255}));
    // Outside the quad, which covers pixels 20 to 29 across and 10 to 19 up.
    EXPECT_EQ(Pixel(15, 5), kBlack);

    // The camera clears to black at each render, so red left here could only come from the mesh
    // being drawn again.
    cr->Clear();
    Rendering::Render(*camera_);
    EXPECT_EQ(Pixel(25, 15), kBlack);
}
