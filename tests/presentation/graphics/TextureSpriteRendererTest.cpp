// TextureSpriteRenderer: the sprite and size it gives its sprite renderer.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"
#include "presentation/PresentationComponentTypes.h"
#include "presentation/graphics/TextureSpriteRenderer.h"
#include "tests/presentation/AssetWorld.h"

using BX::TextureSpriteRenderer;
using engine::SceneObject;

namespace {

// Empty fixture: it names the suite and takes engine_ and AddTexture from AssetWorld.
class SpriteWorld : public presentationtest::AssetWorld {};

}  // namespace

TEST_F(SpriteWorld, AtItsFirstFrameTheTextureBecomesTheSpriteAndSetsTheSize) {
    auto* o = SceneObject::Create("sign");
    auto* renderer = o->AddComponent<engine::SpriteRenderer>();
    auto* c = o->AddComponent<TextureSpriteRenderer>();
    // The sprite renderer is already on the object when the component is added, and the component
    // finds it without help. The last test adds them the other way round and has to set the
    // reference itself.
    EXPECT_EQ(c->spriteRenderer.Get(), renderer);
    c->TexutreRes = std::make_shared<engine::Texture2D>("sign", 230, 115);
    engine_.Step(0.02f);
    ASSERT_TRUE(renderer->sprite);
    EXPECT_EQ(renderer->sprite->texture(), c->TexutreRes);
    EXPECT_EQ(renderer->sprite->pivot(), engine::Vector2(115, 57.5f));
    EXPECT_EQ(renderer->sprite->pixelsPerUnit(), 100);
    // The size is the texture's pixels divided by 46, not by the sprite's 100 pixels per unit: 230
    // / 46 = 5 and 115 / 46 = 2.5.
    EXPECT_FLOAT_EQ(renderer->size.x, 5);
    EXPECT_FLOAT_EQ(renderer->size.y, 2.5f);

    // An authored size wins unless forced; a sprite is replaced only when forced.
    const auto sprite = renderer->sprite;
    // 46 x 92 pixels would give (1, 2), so (3, 1) can only come from the authored size.
    c->CurrentSpriteSize = {3, 1};
    c->TexutreRes = std::make_shared<engine::Texture2D>("other", 46, 92);
    c->UpdateTexture2(false);
    EXPECT_EQ(renderer->sprite, sprite);
    EXPECT_EQ(renderer->size, engine::Vector2(3, 1));
    c->UpdateTexture2(true);
    EXPECT_NE(renderer->sprite, sprite);
    EXPECT_FLOAT_EQ(renderer->size.x, 1);
    EXPECT_FLOAT_EQ(renderer->size.y, 2);
}

TEST_F(SpriteWorld, WithoutATextureOrARendererNothingHappens) {
    auto* bare = SceneObject::Create("bare")->AddComponent<TextureSpriteRenderer>();
    engine_.Step(0.02f);  // no texture: nothing, no log
    engine::LogCapture log;
    // With a texture but no renderer, two forced updates must leave one error between them.
    bare->TexutreRes = std::make_shared<engine::Texture2D>("t", 4, 4);
    bare->UpdateTexture2(true);
    bare->UpdateTexture2(true);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(SpriteWorld, ObjectTreesReadTheTextureByPathAndTheAuthoredSize) {
    // The type has to be registered before the tree is built, because the JSON refers to it by
    // name.
    BX::Presentation::RegisterPresentationTypes();
    AddTexture("Textures/Sign.png", 92, 46, {1, 2, 3, 255});
    auto* o = engine::InstantiateTree(std::string_view(R"({"name": "sign", "components": [
        {"type": "TextureSpriteRenderer", "TexutreRes": "Textures/Sign.png", "CurrentSpriteSize": [4, 2]}]})"));
    ASSERT_TRUE(o);
    auto* renderer = o->AddComponent<engine::SpriteRenderer>();
    auto* c = o->GetComponent<TextureSpriteRenderer>();
    ASSERT_TRUE(c && c->TexutreRes);
    // The renderer came after the component, so it is assigned by hand before the first frame.
    // Size (4, 2) is the authored one; 92 x 46 pixels would have given (2, 1).
    c->spriteRenderer = renderer;
    engine_.Step(0.02f);
    EXPECT_EQ(renderer->size, engine::Vector2(4, 2));
    EXPECT_EQ(renderer->sprite->texture()->width(), 92);
}
