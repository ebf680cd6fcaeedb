// Canvases drawn by the renderer's frame pass: overlay canvases over every camera, camera
// canvases by their camera among its sprites, world canvases by culling layer, and
// hierarchy order inside a canvas; all read back from the pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/Rendering.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingLayers.h"
#include "platform/ui/Canvas.h"
#include "tests/platform/render/RenderTestSupport.h"

using engine::Camera;
using engine::Color;
using engine::SceneObject;
using engine::render::CameraClearFlags;
using engine::render::CameraRenderState;
using engine::render::Rendering;
using engine::render::RenderTexture;
using engine::render::Screen;
using rendertest::At;
using rendertest::Rgba;
using namespace rendertest::colours;

namespace {

// Images and canvas renderers take float colours while the pixel checks compare Rgba values.
// Dividing by 255 lets one constant both set a colour and be expected back: a channel of 255
// becomes 1.0, and 0 stays 0.
Color ColourOf(Rgba c) { return Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f); }

// A 40 x 20 screen; cameras of orthographic size 10 see one pixel per world unit, the
// world origin at the pixel corner (20, 10).
class CanvasDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetResolution(40, 20);
        engine::render::SortingLayers::SetNames({"Default"});
    }

    // Without a target the camera draws to the screen, where ScreenAt reads it. With one, its
    // picture must be read from that texture instead.
    Camera* AddCamera(const std::string& name, float depth, std::shared_ptr<RenderTexture> target = nullptr) {
        Camera* c = rendertest::PixelCamera(name, depth);
        if (target) CameraRenderState::Of(*c).SetTargetTexture(std::move(target));
        return c;
    }

    // A null parent makes a root canvas. Passing another canvas's object nests the new one under
    // it, and then its own mode and order may have no effect while that outer canvas is enabled.
    ui::Canvas* AddCanvas(const std::string& name, ui::RenderMode mode, SceneObject* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->AddComponent<engine::RectTransform>();
        auto* canvas = o->AddComponent<ui::Canvas>();
        canvas->renderMode = mode;
        return canvas;
    }

    // An image of w x h canvas units whose centre sits `at` from its canvas's centre (for
    // a screen canvas: pixels from the screen's centre).
    SceneObject* AddImage(const std::string& name, SceneObject* parent, Rgba colour, engine::Vector2 at, float w,
                          float h) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->AddComponent<engine::RectTransform>()->SetSizeDelta({w, h});
        // The offset counts from the parent's centre, so an image placed under another image moves
        // with it.
        o->transform().SetLocalPosition({at.x, at.y, 0});
        o->AddComponent<engine::Image>()->color = ColourOf(colour);
        return o;
    }

    // The sprite is 4 pixels square with its pivot in the middle and one pixel per unit, so it
    // covers two units to each side of `at`. At the origin that is pixels 18..21 across and 8..11
    // up.
    engine::SpriteRenderer* AddSprite(const std::string& name, Rgba colour, int order, engine::Vector3 at) {
        auto texture = rendertest::Solid(4, 4, colour, name);
        auto* r = SceneObject::Create(name)->AddComponent<engine::SpriteRenderer>();
        r->sprite = std::make_shared<engine::Sprite>(name, texture, engine::Rect{0, 0, 4, 4}, engine::Vector2{2, 2}, 1.0f);
        r->sortingOrder = order;
        r->transform().SetLocalPosition(at);
        return r;
    }

    // Canvases placed, then the frame pass.
    void Frame() {
        ui::Canvas::ForceUpdateCanvases();
        Rendering::RenderFrame();
    }

    // Rows count upwards from the bottom, so a shape reaching up from the screen's centre starts
    // at row 10.
    Rgba ScreenAt(int x, int y) { return At(*Screen::framebuffer(), x, y); }

    // SceneObject::Create and Engine::Current() are called without naming an engine, so this one
    // has to exist before a test adds objects. It is built with the fixture, ahead of SetUp, and
    // googletest makes a new fixture for each test, so no test shares it with another.
    engine::Engine engine_;
};

}  // namespace

TEST_F(CanvasDrawing, AnOverlayCanvasDrawsOverEveryCameraInScreenPixels) {
    AddCamera("Back", 0);
    AddCamera("Front", 5);  // clears nothing: the back camera's sprite stays under the overlay
    CameraRenderState::Of(*engine::Engine::Current().Find("Front")->GetComponent<Camera>()).clearFlags =
        CameraClearFlags::Nothing;
    AddSprite("sprite", kRed, 1000, {0, 0, 0});  // pixels 18..21 x 8..11
    ui::Canvas* canvas = AddCanvas("Overlay", ui::RenderMode::ScreenSpaceOverlay);
    AddImage("box", canvas->sceneObject(), kGreen, {1, 0}, 2, 2);  // pixels 20..21 x 9..10
    Frame();
    // Column 19 lies in the sprite's 18..21 but left of the box, which starts at 20.
    EXPECT_EQ(ScreenAt(19, 9), kRed) << "the sprite outside the box";
    EXPECT_EQ(ScreenAt(20, 9), kGreen) << "the overlay over a sprite of any order";
    EXPECT_EQ(ScreenAt(21, 10), kGreen);
    EXPECT_EQ(ScreenAt(22, 10), kBlack);
    // A single camera's render draws no overlay.
    Rendering::Render(*engine::Engine::Current().Find("Back")->GetComponent<Camera>());
    // Rendering the back camera alone puts the sprite over the green left by the frame pass. Had
    // that render included the overlay, this pixel would be green again.
    EXPECT_EQ(ScreenAt(20, 9), kRed);
}

TEST_F(CanvasDrawing, OverlayCanvasesDrawByOrderThenCreationAndHierarchyInside) {
    AddCamera("Main", 0);
    // One pair of sorting orders and the colour expected on top; `rule` is printed when the check
    // fails, to tell the cases apart.
    struct Case {
        const char* rule;
        int firstOrder, secondOrder;
        Rgba top;
    };
    const Case cases[] = {
        {"equal orders: the later canvas draws over", 0, 0, kBlue},
        {"a higher order draws over a later canvas", 3, 0, kRed},
        {"a lower order draws under", -1, 0, kBlue},
    };
    ui::Canvas* first = AddCanvas("First", ui::RenderMode::ScreenSpaceOverlay);
    ui::Canvas* second = AddCanvas("Second", ui::RenderMode::ScreenSpaceOverlay);
    // Both squares cover the same 4 x 4 pixels, so the centre pixel shows the colour of whichever
    // canvas was drawn last.
    AddImage("red", first->sceneObject(), kRed, {0, 0}, 4, 4);
    AddImage("blue", second->sceneObject(), kBlue, {0, 0}, 4, 4);
    // The same two canvases are reused, so their creation order stays fixed and only the sorting
    // orders differ between passes.
    for (const Case& c : cases) {
        first->sortingOrder = c.firstOrder;
        second->sortingOrder = c.secondOrder;
        Frame();
        EXPECT_EQ(ScreenAt(20, 10), c.top) << c.rule;
    }
    // Inside one canvas, depth first: a later sibling draws over the earlier one's child.
    second->sortingOrder = -10;
    // The parent's centre is at column 30, so it spans 27..32 and its child 28..31, while the
    // sibling, centred at 31, spans 30..31. Columns 27, 29 and 30 therefore each have a different
    // image on top. None of them touches the red and blue squares at 18..21.
    SceneObject* parent = AddImage("parent", first->sceneObject(), kGreen, {10, 0}, 6, 6);
    AddImage("child", parent, kWhite, {0, 0}, 4, 4);
    AddImage("sibling", first->sceneObject(), kBlue, {11, 0}, 2, 2);
    Frame();
    EXPECT_EQ(ScreenAt(27, 10), kGreen) << "the parent's rim";
    EXPECT_EQ(ScreenAt(29, 10), kWhite) << "the child over its parent";
    EXPECT_EQ(ScreenAt(30, 10), kBlue) << "the later sibling over the child";
}

TEST_F(CanvasDrawing, ANestedCanvasThatOverridesSortingDrawsAsAUnitAtItsOwnOrder) {
    AddCamera("Main", 0);
    ui::Canvas* root = AddCanvas("Root", ui::RenderMode::ScreenSpaceOverlay);
    ui::Canvas* other = AddCanvas("Other", ui::RenderMode::ScreenSpaceOverlay);
    other->sortingOrder = 5;
    ui::Canvas* nested = AddCanvas("Nested", ui::RenderMode::ScreenSpaceOverlay, root->sceneObject());
    // The three squares share a centre but differ in size: root 16..23, other 17..22, nested
    // 18..21. Each leaves a rim of the one beneath it visible, so single pixels tell the whole
    // stacking order.
    AddImage("root", root->sceneObject(), kGreen, {0, 0}, 8, 8);
    AddImage("nested", nested->sceneObject(), kRed, {0, 0}, 4, 4);
    AddImage("other", other->sceneObject(), kBlue, {0, 0}, 6, 6);
    Frame();
    EXPECT_EQ(ScreenAt(20, 10), kBlue) << "without its own sorting the nested canvas draws inside its root";
    nested->overrideSorting = true;
    nested->sortingOrder = 10;
    Frame();
    EXPECT_EQ(ScreenAt(20, 10), kRed) << "order 10 over the other canvas's 5";
    EXPECT_EQ(ScreenAt(22, 10), kBlue) << "the other canvas over the root";
    EXPECT_EQ(ScreenAt(16, 10), kGreen);
}

TEST_F(CanvasDrawing, ACameraCanvasDrawsWithItsCameraOnlyAmongItsSprites) {
    // The targets have the screen's size, so the same pixel arithmetic holds in them.
    auto mapTarget = std::make_shared<RenderTexture>(40, 20, 0);
    auto otherTarget = std::make_shared<RenderTexture>(40, 20, 0);
    Camera* map = AddCamera("MapCamera", 0, mapTarget);
    AddCamera("Other", 1, otherTarget);
    ui::Canvas* canvas = AddCanvas("Canvas", ui::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(map);
    canvas->sortingOrder = 5;
    AddImage("box", canvas->sceneObject(), kGreen, {0, 0}, 4, 4);  // pixels 18..21 x 8..11
    AddSprite("under", kRed, 3, {-2, 0, 0});                        // pixels 16..19
    AddSprite("over", kBlue, 7, {2, 0, 0});                         // pixels 20..23
    Frame();
    EXPECT_EQ(At(*mapTarget, 17, 9), kRed);
    EXPECT_EQ(At(*mapTarget, 18, 9), kGreen) << "order 5 over the sprite of order 3";
    EXPECT_EQ(At(*mapTarget, 19, 9), kGreen);
    EXPECT_EQ(At(*mapTarget, 20, 9), kBlue) << "and under the sprite of order 7";
    EXPECT_EQ(At(*otherTarget, 18, 9), kRed) << "another camera draws the sprites, not the canvas";
    // No camera in this test draws to the screen, so the check only rules out the canvas's green
    // and expects no particular background.
    EXPECT_NE(ScreenAt(18, 9), kGreen) << "nor does the screen get it as an overlay";
    // The share's way: the camera rendered on its own draws its canvas too.
    canvas->sortingOrder = 10;
    // Order 10 now beats the blue sprite's 7, so pixel 20 turns from blue to green. The new order
    // takes effect with no ForceUpdateCanvases call in between.
    Rendering::Render(*map);
    EXPECT_EQ(At(*mapTarget, 20, 9), kGreen);
}

TEST_F(CanvasDrawing, ACameraCanvasWithoutItsCameraDrawsAsAnOverlay) {
    AddCamera("Main", 0);
    AddSprite("sprite", kRed, 1000, {0, 0, 0});
    // SetWorldCamera is left out on purpose here: the missing camera is the case under test.
    ui::Canvas* canvas = AddCanvas("Canvas", ui::RenderMode::ScreenSpaceCamera);
    AddImage("box", canvas->sceneObject(), kGreen, {0, 0}, 2, 2);
    Frame();
    // The box keeps its default order, so sorted among the camera's sprites it would lose to order
    // 1000. Green here means it was drawn afterwards, as an overlay.
    EXPECT_EQ(ScreenAt(20, 10), kGreen);
    // The box covers only columns 19..20, so the sprite still shows at 18.
    EXPECT_EQ(ScreenAt(18, 10), kRed);
}

TEST_F(CanvasDrawing, AWorldCanvasDrawsWithTheCamerasOfItsLayer) {
    auto seesAll = std::make_shared<RenderTexture>(40, 20, 0);
    auto seesNone = std::make_shared<RenderTexture>(40, 20, 0);
    AddCamera("All", 0, seesAll);
    Camera* none = AddCamera("None", 1, seesNone);
    // An empty mask matches no layer, so this camera must leave the canvas out although it lies
    // within its view.
    none->cullingMask = 0;
    ui::Canvas* canvas = AddCanvas("World", ui::RenderMode::WorldSpace);
    canvas->transform().SetLocalPosition({5, 0, 0});
    AddImage("box", canvas->sceneObject(), kGreen, {0, 0}, 2, 2);  // world 4..6 x -1..1
    Frame();
    EXPECT_EQ(At(*seesAll, 24, 9), kGreen);
    // World x 4..6 maps to columns 24..25, which makes 26 the first column past the box.
    EXPECT_EQ(At(*seesAll, 26, 9), kBlack);
    EXPECT_EQ(At(*seesNone, 24, 9), kBlack);
}

TEST_F(CanvasDrawing, ADisabledCanvasHidesItsImagesUpToTheNextEnabledCanvas) {
    Camera* camera = AddCamera("Main", 0);
    ui::Canvas* root = AddCanvas("Root", ui::RenderMode::ScreenSpaceCamera);
    root->SetWorldCamera(camera);
    // The overlay mode given here has no effect while the root is enabled. It starts to count once
    // the root is disabled and this canvas becomes a root itself.
    ui::Canvas* nested = AddCanvas("Nested", ui::RenderMode::ScreenSpaceOverlay, root->sceneObject());
    AddImage("root", root->sceneObject(), kGreen, {-5, 0}, 2, 2);
    AddImage("nested", nested->sceneObject(), kRed, {5, 0}, 2, 2);
    Frame();
    EXPECT_EQ(ScreenAt(15, 10), kGreen);
    EXPECT_EQ(ScreenAt(25, 10), kRed) << "drawn with its root's camera";
    nested->SetEnabled(false);
    Frame();
    EXPECT_EQ(ScreenAt(15, 10), kGreen);
    EXPECT_EQ(ScreenAt(25, 10), kBlack) << "a disabled nested canvas hides its images";
    // The nested canvas is enabled again before the root goes off, so the next frame shows the
    // effect of a disabled root alone.
    nested->SetEnabled(true);
    root->SetEnabled(false);
    Frame();
    EXPECT_EQ(ScreenAt(15, 10), kBlack) << "a disabled root hides its own images";
    EXPECT_EQ(ScreenAt(25, 10), kRed) << "the nested canvas is now a root overlay of its own";
}

TEST_F(CanvasDrawing, ACanvasRenderersMeshDrawsWithItsCanvasAsImagesDo) {
    // The camera draws to a texture, which keeps its own picture apart from the screen, where the
    // overlay goes.
    auto target = std::make_shared<RenderTexture>(40, 20, 0);
    AddCamera("Main", 0, target);
    AddSprite("sprite", kRed, 1000, {0, 0, 0});  // pixels 18..21 x 8..11
    ui::Canvas* canvas = AddCanvas("Overlay", ui::RenderMode::ScreenSpaceOverlay);
    SceneObject* o = SceneObject::Create("mesh", canvas->sceneObject());
    o->AddComponent<engine::RectTransform>();
    auto mesh = std::make_shared<engine::Mesh>("quad");
    mesh->vertices = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}};
    mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Two triangles, 0-1-2 and 2-3-0, share the diagonal and fill the 2 x 2 square.
    mesh->subMeshes = {{0, 1, 2, 2, 3, 0}};
    auto* renderer = o->AddComponent<engine::CanvasRenderer>();
    renderer->SetMesh(mesh);
    // The mesh is given no colours of its own, so the green comes from the renderer.
    renderer->SetColor(ColourOf(kGreen));
    Frame();  // the mesh covers canvas units 0..2 from the centre: pixels 20..21 x 10..11
    EXPECT_EQ(ScreenAt(20, 10), kGreen) << "over the screen after the camera";
    // The sprite covers this pixel too, so an overlay drawn by the camera would have hidden the
    // red.
    EXPECT_EQ(At(*target, 20, 10), kRed) << "the camera itself leaves the overlay's mesh out";
}
