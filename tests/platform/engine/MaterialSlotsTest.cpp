// Renderers' material slots (one per sub-mesh) and material entries of bundles.
#include <gtest/gtest.h>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mesh.h"

using namespace engine;

TEST(MaterialSlots, SlotZeroIsTheSharedMaterialAndTheArraySetsTheCount) {
    Engine engine;
    auto* r = SceneObject::Create("r")->AddComponent<MeshRenderer>();
    EXPECT_EQ(r->materialCount(), 0u);
    EXPECT_TRUE(r->sharedMaterials().empty());

    auto a = std::make_shared<Material>(Shader::Find("A"), "a");
    auto b = std::make_shared<Material>(Shader::Find("B"), "b");
    // A null counts as a slot, which keeps b at index 2 for the sub-mesh with that number.
    r->SetSharedMaterials({a, nullptr, b});
    EXPECT_EQ(r->materialCount(), 3u);
    EXPECT_EQ(r->sharedMaterial(), a);
    EXPECT_EQ(r->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{a, nullptr, b}));
    EXPECT_EQ(r->sharedMaterialAt(2), b);
    // Past the end reads as null, just like the empty slot 1; only materialCount tells the two
    // apart.
    EXPECT_EQ(r->sharedMaterialAt(3), nullptr);

    // The own copy replaces slot 0 only.
    auto own = r->material();
    // material() copied a and wrote the copy to slot 0. Slots 1 and 2 keep their pointers, so b is
    // still shared.
    EXPECT_NE(own, a);
    EXPECT_EQ(r->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{own, nullptr, b}));
    r->SetSharedMaterials({});
    EXPECT_EQ(r->materialCount(), 0u);
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    r->SetSharedMaterial(b);
    // Setting the single material on an empty array creates slot 0, so the count goes from 0 to 1.
    EXPECT_EQ(r->materialCount(), 1u);
}

TEST(MaterialSlots, MaterialEntriesLoadAsMaterialsAndBadOnesAsNothing) {
    Engine engine;
    const std::string good = R"({"shader": "Custom/Hidden", "floats": {"_Cutoff": 0.5},
                                "colors": {"_Color": [1, 0.5, 0, 1]}, "keywords": ["HIDDEN"]})";
    // The second entry holds only the two bytes {x, which is not JSON. It does not stop the bundle
    // from loading; the fault shows when that entry is asked for.
    auto bytes = AssetBundle::Encode({{"Assets/BXResources/misc/hiddenmaterial.mat", AssetType::Material,
                                       std::vector<uint8_t>(good.begin(), good.end())},
                                      {"Assets/BXResources/misc/broken.mat", AssetType::Material, {'{', 'x'}}});
    auto bundle = AssetBundle::LoadFromMemory(bytes, "materials");
    ASSERT_TRUE(bundle);
    // The path is written in another case than the entry, Misc/HiddenMaterial against
    // misc/hiddenmaterial, and is still found. The name comes from the entry's own spelling,
    // without folder or extension.
    auto m = bundle->LoadAsset<Material>("Assets/BXResources/Misc/HiddenMaterial.mat");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name(), "hiddenmaterial");
    // Find gives the same shader for the same name, so comparing pointers is enough.
    EXPECT_EQ(m->shader(), Shader::Find("Custom/Hidden"));
    EXPECT_EQ(m->GetFloat(Shader::PropertyToID("_Cutoff")), 0.5f);
    EXPECT_EQ(m->GetColor(Shader::PropertyToID("_Color")), (Color{1, 0.5f, 0, 1}));
    EXPECT_TRUE(m->IsKeywordEnabled("HIDDEN"));

    // Begins after the good load, just before the bad entry is read. A bad record gives null and a
    // log line, not an exception.
    LogCapture log;
    EXPECT_EQ(bundle->LoadAsset("Assets/BXResources/Misc/broken.mat"), nullptr);
    EXPECT_TRUE(log.Contains("[Material] broken is not a material record"));
}
