/*
 * Uses a material as a store of values keyed by the ids from Shader::PropertyToID, then checks how
 * a renderer gets a material of its own. Copying a Material separates the values but shares the
 * textures by pointer. A renderer's material() copies the shared one on the first call and puts
 * the copy in its place.
 */
#include <gtest/gtest.h>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Material.h"

using namespace engine;

TEST(MaterialProperties, VectorsColoursAndTexturesByIdWithNeutralDefaults) {
    Material m(Shader::Find("Sprites/Default"), "m");
    const int st = Shader::PropertyToID("_MainTex_ST");
    const int color = Shader::PropertyToID("_Color");
    EXPECT_EQ(m.GetVector(st), Vector4{});
    // A vector that was never set reads as zero, just like one set to zero; HasVector tells them
    // apart.
    EXPECT_FALSE(m.HasVector(st));
    EXPECT_EQ(m.mainTexture(), nullptr);

    m.SetVector(st, {2, 3, 0.5f, 0.25f});
    m.SetColor(color, {1, 0.5f, 0, 0.5f});
    auto tex = std::make_shared<Texture2D>("t", 4, 2);
    m.SetMainTexture(tex);
    EXPECT_EQ(m.GetVector(st), (Vector4{2, 3, 0.5f, 0.25f}));
    EXPECT_EQ(m.GetColor(color), (Color{1, 0.5f, 0, 0.5f}));
    EXPECT_EQ(m.mainTexture(), tex);
    // SetMainTexture stores under the _MainTex id, so both ways reach the same texture.
    EXPECT_EQ(m.GetTexture(Shader::PropertyToID("_MainTex"))->width(), 4);

    // A copy takes the properties and keywords; changing it leaves the original alone.
    m.EnableKeyword("K");
    Material copy(m);
    copy.SetVector(st, {});
    EXPECT_TRUE(copy.IsKeywordEnabled("K"));
    EXPECT_EQ(copy.mainTexture(), tex);
    EXPECT_EQ(m.GetVector(st), (Vector4{2, 3, 0.5f, 0.25f}));
}

#include "platform/engine/Engine.h"
#include "platform/engine/SpriteRenderer.h"

TEST(MaterialProperties, RendererOwnMaterialIsACopyMadeOnce) {
    Engine engine;
    auto* o = SceneObject::Create("r");
    auto* r = o->AddComponent<SpriteRenderer>();
    EXPECT_EQ(r->material(), nullptr);  // nothing to copy

    auto shared = std::make_shared<Material>(Shader::Find("Sprites/Default"), "shared");
    r->SetSharedMaterial(shared);
    EXPECT_EQ(r->sharedMaterial(), shared);
    // This getter changes the renderer: from here on it no longer uses shared, so edits to own do
    // not reach others that hold it.
    auto own = r->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(r->material(), own);        // made once
    EXPECT_EQ(r->sharedMaterial(), own);  // and drawn with from then on
    EXPECT_EQ(own->shader(), shared->shader());
}
