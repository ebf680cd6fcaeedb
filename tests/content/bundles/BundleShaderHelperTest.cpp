/*
 * Checks the type filter over a list of mixed assets and the shader fix-ups in the form the client
 * uses. The filter copies matching live objects into a new list; the fix-ups leave a material's
 * shader as it was.
 */
#include "content/bundles/BundleShaderHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/Engine.h"

using BX::Bundle::BundleShaderHelper;

TEST(BundleShaderHelper, Objects2TypeKeepsLiveObjectsOfTheTypeInOrder) {
    engine::Engine eng;
    auto shader = engine::Shader::Find("UI/Default");
    auto m1 = std::make_shared<engine::Material>(shader, "m1");
    auto text = std::make_shared<engine::TextAsset>("t", std::vector<uint8_t>{1});
    auto gone = std::make_shared<engine::Material>(shader, "gone");
    auto m2 = std::make_shared<engine::Material>(shader, "m2");
    // The pointer in the list stays non-null, so the filter has to test whether the object is
    // alive as well as its type. Of the five entries only m1 and m2 remain as materials.
    engine::DestroyAsset(gone);  // a destroyed object counts as null
    const std::vector<BundleShaderHelper::AssetRef> objs{m1, nullptr, text, gone, m2};
    const auto materials = BundleShaderHelper::Objects2Type<engine::Material>(objs);
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0], m1);
    EXPECT_EQ(materials[1], m2);
    EXPECT_EQ(BundleShaderHelper::Objects2Type<engine::TextAsset>(objs).size(), 1u);
    EXPECT_TRUE(BundleShaderHelper::Objects2Type<engine::Texture2D>(objs).empty());
}

// The client keeps the device's shaders: the fix-ups change nothing and have no
// replacement material to give.
TEST(BundleShaderHelper, TheClientFormsChangeNothing) {
    engine::Engine eng;
    auto shader = engine::Shader::Find("Sprites/Default");
    auto material = std::make_shared<engine::Material>(shader, "mat");
    const std::vector<BundleShaderHelper::AssetRef> objs{material};
    BundleShaderHelper::FixObject(material);
    BundleShaderHelper::FixObjects(objs);
    BundleShaderHelper::FixShaderInEditor(nullptr);
    EXPECT_EQ(material->shader(), shader);
    // Having no replacement shows as a null material from the single form and as an empty
    // optional, not an empty list, from the form for several.
    EXPECT_EQ(BundleShaderHelper::FixMaterial(material), nullptr);
    const std::vector<BundleShaderHelper::MaterialRef> materials{material};
    EXPECT_FALSE(BundleShaderHelper::FixMaterials(materials).has_value());
}
