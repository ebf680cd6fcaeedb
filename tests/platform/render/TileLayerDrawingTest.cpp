// Tile layers drawn by the cameras: every tile at its cell, tinted by the layer and the
// tile, sorted with the sprites by the layer's sorting, culled by the layer's object.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/TileLayer.h"
#include "platform/render/Rendering.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingLayers.h"
#include "tests/platform/render/RenderTestSupport.h"

using engine::Camera;
using engine::Color;
using engine::SceneObject;
using engine::render::Rendering;
using engine::render::Screen;
using rendertest::At;
using rendertest::Rgba;
using namespace rendertest::colours;

namespace {

// The pivot is in pixels, so {2, 2} is the middle of the 4 x 4 texture and the sprite spreads
// evenly around its position. At one pixel per unit it is 4 units wide, exactly one cell.
std::shared_ptr<engine::Sprite> SolidSprite(Rgba colour, float pixelsPerUnit) {
    auto texture = rendertest::Solid(4, 4, colour);
    return std::make_shared<engine::Sprite>("s", texture, engine::Rect{0, 0, 4, 4}, engine::Vector2{2, 2}, pixelsPerUnit);
}

// A 40 x 20 screen seen one pixel per unit, the world origin at the pixel corner (20, 10),
// and a rectangular layer of 4 x 4 cells whose tiles are 4 x 4 pixels.
class TileLayerDrawing : public ::testing::Test {
protected:
    // The resolution and the sorting layer names are set through static calls, so each test sets
    // them anew instead of relying on what an earlier test left.
    void SetUp() override {
        Screen::SetResolution(40, 20);
        engine::render::SortingLayers::SetNames({"Default"});
        camera_ = rendertest::PixelCamera("Camera");
        layer_ = SceneObject::Create("Floor")->AddComponent<engine::TileLayer>();
        layer_->cellLayout = engine::CellLayout::Rectangle;
        layer_->cellSize = {4, 4, 1};
        layer_->SetTile({0, 0, 0}, engine::Tile::Create(SolidSprite(kRed, 1)));    // pixels 20..23 x 10..13
        layer_->SetTile({1, 0, 0}, engine::Tile::Create(SolidSprite(kGreen, 1)));  // pixels 24..27
        // Cell (-1, -1) lies left of and below the origin, at pixels 16..19 x 6..9; its alpha
        // comes from the tile, not from the layer.
        layer_->SetTile({-1, -1, 0}, engine::Tile::Create(SolidSprite(kRed, 1), Color(1, 1, 1, 0.5f)));
    }

    Rgba ScreenAt(int x, int y) { return At(*Screen::framebuffer(), x, y); }

    engine::Engine engine_;
    // Both pointers refer to components of scene objects that the fixture does not own, so it
    // never deletes them.
    Camera* camera_ = nullptr;
    engine::TileLayer* layer_ = nullptr;
};

}  // namespace

TEST_F(TileLayerDrawing, EveryTileDrawsAtItsCellTintedByTheTileAndTheLayer) {
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(20, 10), kRed);
    EXPECT_EQ(ScreenAt(23, 13), kRed);
    EXPECT_EQ(ScreenAt(24, 10), kGreen);
    EXPECT_EQ(ScreenAt(27, 13), kGreen);
    EXPECT_EQ(ScreenAt(28, 10), kBlack);
    EXPECT_EQ(ScreenAt(20, 14), kBlack);
    // Red at half alpha over black gives 0.5 x 255 = 127.5, rounded to 128, and the framebuffer
    // stays opaque.
    EXPECT_EQ(ScreenAt(16, 6), Rgba({128, 0, 0, 255})) << "the tile's half alpha over black";
    EXPECT_EQ(ScreenAt(15, 6), kBlack);
    // Tints multiply channel by channel: red (1, 0, 0) times blue (0, 0, 1) is black at full
    // alpha.
    layer_->color = Color(0, 0, 1, 1);
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(20, 10), kBlack) << "a blue layer colour leaves nothing of red";
    // The layer goes back to white first; under the blue tint the red tile would be black anyway,
    // and the emptied cell could not be told from it.
    layer_->color = Color(1, 1, 1, 1);
    layer_->SetTile({0, 0, 0}, nullptr);
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(20, 10), kBlack) << "an emptied cell draws nothing";
}

TEST_F(TileLayerDrawing, SortsWithSpritesByTheLayersSortingAndIsCulledByItsObjectsLayer) {
    auto* sprite = SceneObject::Create("Sprite")->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = SolidSprite(kBlue, 1);
    // The sprite straddles both tiles: it overlaps red at pixels 22..23 and green at 24..25. Pixel
    // 23 therefore shows which one wins, while pixel 21 shows red alone.
    sprite->transform().SetLocalPosition({4, 2, 0});  // pixels 22..25 x 10..13
    sprite->sortingOrder = 1;
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(23, 11), kBlue) << "order 1 over the layer's 0";
    EXPECT_EQ(ScreenAt(21, 11), kRed);
    // One order moves the whole layer, so the red tile at pixel 23 and the green one at 24 both
    // come out on top of the sprite.
    layer_->sortingOrder = 2;
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(23, 11), kRed) << "the layer at order 2 over the sprite";
    EXPECT_EQ(ScreenAt(24, 11), kGreen);
    layer_->sceneObject()->SetLayer(5);
    // Clearing bit 5 hides just the objects on layer 5; the sprite stays on its own layer and
    // shows again where the tile covered it.
    camera_->cullingMask = ~(1u << 5);
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(21, 11), kBlack) << "a camera that culls the layer's object draws no tile";
    EXPECT_EQ(ScreenAt(23, 11), kBlue);
    layer_->SetEnabled(false);
    // The full mask is restored so that the disabled component is the sole reason for the tiles to
    // be missing.
    camera_->cullingMask = ~0u;
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(21, 11), kBlack) << "a disabled layer draws nothing";
}
