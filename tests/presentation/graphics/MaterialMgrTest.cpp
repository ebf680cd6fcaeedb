// The hidden look: swapping the materials of an object's renderers for shared hidden
// copies, putting them back, and the cases where a look-up misses.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SpriteRenderer.h"
#include "presentation/graphics/MaterialMgr.h"
#include "tests/presentation/AssetWorld.h"

using engine::Material;
using engine::SceneObject;
using varnelo::MaterialMgr;

namespace {

class HiddenWorld : public presentationtest::AssetWorld {
protected:
    void SetUp() override {
        AssetWorld::SetUp();
        Add(MaterialMgr::s_HiddenMaterialPath,
            [] { return std::make_shared<Material>(engine::Shader::Find("Custom/Hidden"), "HiddenMaterial"); });
    }
    void TearDown() override { MaterialMgr::DestroyInstance(); }

    std::shared_ptr<Material> Source(const std::string& name) {
        auto m = std::make_shared<Material>(engine::Shader::Find("Custom/Lit"), name);
        m->SetMainTexture(std::make_shared<engine::Texture2D>(name + "_tex", 2, 2));
        return m;
    }
    // A shelf with a mesh renderer of two materials and an empty slot, an inactive child
    // with a mesh renderer, and a sprite and a particle renderer that keep their looks.
    SceneObject* Shelf(const std::string& name) {
        auto* o = SceneObject::Create(name);
        o->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({wood_, nullptr, metal_});
        auto* child = SceneObject::Create("drawer", o);
        child->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({wood_});
        child->SetActive(false);
        SceneObject::Create("label", o)->AddComponent<engine::SpriteRenderer>()->SetSharedMaterial(wood_);
        SceneObject::Create("dust", o)->AddComponent<engine::ParticleSystemRenderer>()->SetSharedMaterial(metal_);
        return o;
    }
    static engine::Renderer* RendererOf(SceneObject* o, const char* child = nullptr) {
        SceneObject* target = child ? o->transform().Find(child)->sceneObject() : o;
        return target->GetComponent<engine::Renderer>();
    }
    MaterialMgr& mgr() { return *MaterialMgr::Instance(); }

    std::shared_ptr<Material> wood_ = Source("wood"), metal_ = Source("metal");
};

}  // namespace

TEST_F(HiddenWorld, HidingSwapsEveryMaterialForASharedCopyAndResetPutsThemBack) {
    SceneObject* a = Shelf("a");
    SceneObject* b = Shelf("b");
    mgr().ChangeMaterialToHidden(a);
    EXPECT_TRUE(mgr().IsHidden(a));
    const auto hidden = RendererOf(a)->sharedMaterials();
    ASSERT_EQ(hidden.size(), 3u);
    EXPECT_EQ(hidden[0]->shader()->name(), "Custom/Hidden");
    EXPECT_EQ(hidden[0]->mainTexture(), wood_->mainTexture());
    EXPECT_EQ(hidden[1], nullptr);
    EXPECT_EQ(hidden[2]->mainTexture(), metal_->mainTexture());
    EXPECT_EQ(RendererOf(a, "drawer")->sharedMaterial(), hidden[0]);  // inactive too, same copy
    EXPECT_EQ(RendererOf(a, "label")->sharedMaterial(), wood_);
    EXPECT_EQ(RendererOf(a, "dust")->sharedMaterial(), metal_);

    // A second object with the same sources shares the copies.
    mgr().ChangeMaterialToHidden(b);
    EXPECT_EQ(RendererOf(b)->sharedMaterials(), hidden);
    // Hiding again does nothing.
    mgr().ChangeMaterialToHidden(a);
    EXPECT_EQ(RendererOf(a)->sharedMaterials(), hidden);
    EXPECT_EQ(Loads(MaterialMgr::s_HiddenMaterialPath), 1);

    mgr().ResetMaterial(a);
    EXPECT_FALSE(mgr().IsHidden(a));
    EXPECT_EQ(RendererOf(a)->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{wood_, nullptr, metal_}));
    EXPECT_EQ(RendererOf(a, "drawer")->sharedMaterial(), wood_);
    EXPECT_TRUE(mgr().IsHidden(b));
    EXPECT_EQ(RendererOf(b)->sharedMaterials(), hidden);
    mgr().ResetMaterial(a);  // not hidden: nothing
    EXPECT_EQ(RendererOf(a)->sharedMaterial(), wood_);
    mgr().ChangeMaterialToHidden(nullptr);
    mgr().ResetMaterial(nullptr);
}

TEST_F(HiddenWorld, ClearKeepsTheSourcesOfObjectsStillHidden) {
    SceneObject* a = Shelf("a");
    mgr().ChangeMaterialToHidden(a);
    const auto hidden = RendererOf(a)->sharedMaterials();
    mgr().Clear();
    EXPECT_TRUE(mgr().IsHidden(a));
    // A new object gets new copies; the hidden one still resets.
    SceneObject* b = Shelf("b");
    mgr().ChangeMaterialToHidden(b);
    EXPECT_NE(RendererOf(b)->sharedMaterial(), hidden[0]);
    engine::LogCapture log;
    mgr().ResetMaterial(a);
    EXPECT_EQ(RendererOf(a)->sharedMaterial(), wood_);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(HiddenWorld, AMaterialWithNoKnownSourceKeepsItsLookAndIsLogged) {
    SceneObject* a = Shelf("a");
    mgr().ChangeMaterialToHidden(a);
    // Code gave the renderer another material while hidden.
    auto painted = Source("painted");
    RendererOf(a)->SetSharedMaterials({painted, nullptr, RendererOf(a)->sharedMaterialAt(2)});
    engine::LogCapture log;
    mgr().ResetMaterial(a);
    EXPECT_EQ(RendererOf(a)->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{painted, nullptr, metal_}));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[MaterialMgr::ResetMaterial] 原始Material已经丢失!"}));
}

TEST_F(HiddenWorld, WithoutTheHiddenMaterialNothingIsHidden) {
    Remove(MaterialMgr::s_HiddenMaterialPath);
    SceneObject* a = Shelf("a");
    engine::LogCapture log;
    mgr().ChangeMaterialToHidden(a);
    EXPECT_FALSE(mgr().IsHidden(a));
    EXPECT_EQ(RendererOf(a)->sharedMaterial(), wood_);
    EXPECT_EQ(log.Errors().size(), 1u);
    mgr().ResetMaterial(a);  // not hidden: nothing
    EXPECT_EQ(RendererOf(a)->sharedMaterial(), wood_);
}
