// Lua-bound components built from object trees with their editor data.
#include "shell/components/LuaComponentTypes.h"

#include <gtest/gtest.h>

#include "platform/engine/ObjectTree.h"
#include "platform/engine/RichText.h"
#include "platform/engine/UI.h"
#include "shell/ui/BXImage.h"
#include "shell/components/BxLuaSeldomComponent.h"
#include "tests/shell/components/LuaComponentFixture.h"

namespace {

using testcomp::LuaComponentTest;

// JSON object trees are instantiated through the registered component factories, and the resulting
// objects are checked for what their editor data became. Slots and parameters are followed into
// the Lua instance, while path references are resolved directly from a node of the tree. The
// factories must be registered before a tree is built, which the fixture does in SetUp. The last
// test needs no Lua host and checks registration alone.
class LuaComponentTreeTest : public LuaComponentTest {
protected:
    // The base SetUp comes first because Run needs the initialized host. Shop.new returns a bare
    // table, so the fields found on the instance later come from the component and not from the
    // class.
    void SetUp() override {
        LuaComponentTest::SetUp();
        BxLuaComponentTypes::RegisterLuaComponentTypes();
        ASSERT_TRUE(Run("Shop = {}; function Shop.new() return {} end"));
    }
};

TEST_F(LuaComponentTreeTest, EditorDataReachesTheInstance) {
    // Capturing starts before the tree is built, since reference errors are logged during the
    // build.
    engine::LogCapture cap;
    engine::SceneObject* root = engine::InstantiateTree(std::string_view(R"({
      "name": "Shop",
      "components": [
        { "type": "BxLuaComponent",
          "m_luaParameters": { "m_strLuaClassName": "Shop", "m_cMethods": [1, 5] },
          "m_componentSlots": [
            { "name": "title", "comp": { "path": "Header/Title", "component": "Text" } },
            { "name": "header", "comp": { "path": "Header" } },
            { "name": "headerTransform", "comp": { "path": "Header", "component": "Transform" } },
            { "name": "self", "comp": { "path": "", "component": 0 } },
            null,
            { "name": "nothing", "comp": { "path": "Missing" } }
          ],
          "m_parameterSlots": [
            { "name": "level", "type": 0, "intValue": 4 },
            { "name": "at", "type": 5, "vector3Value": [1, 2, 3] },
            { "name": "label", "type": 3, "stringValue": "open" }
          ] },
        { "type": "BxLuaSeldomComponent", "m_luaParameters": { "m_cMethods": [0, 30] } }
      ],
      "children": [ { "name": "Header", "children": [
        { "name": "Title", "components": [ { "type": "Text", "text": "Hi" } ] } ] } ]
    })"));
    ASSERT_NE(root, nullptr);
    auto* comp = root->GetComponent<BxLuaComponent>();
    ASSERT_NE(comp, nullptr);
    // The list [1, 5] gives Update and OnEnable; Start is not listed and stays off.
    EXPECT_TRUE(comp->MethodFlag(EComponentMethod::Update));
    EXPECT_TRUE(comp->MethodFlag(EComponentMethod::OnEnable));
    EXPECT_FALSE(comp->MethodFlag(EComponentMethod::Start));
    // The instance is published as a global so that the Lua asserts can inspect it.
    ASSERT_TRUE(lua().Set("inst", comp->GetLuaTable()));
    // The empty path with component index 0 means the first component of Shop itself, so self and
    // this are the same value. A method flag that is off is stored as false, not left nil.
    ASSERT_TRUE(Run(R"(
        assert(inst.title.text == "Hi")
        assert(inst.header.name == "Header")
        assert(inst.headerTransform.sceneObject.name == "Header")
        assert(rawequal(inst.self, inst.this))
        assert(inst.nothing == nil)
        assert(math.type(inst.level) == "integer" and inst.level == 4)
        assert(inst.at.x == 1 and inst.at.y == 2 and inst.at.z == 3)
        assert(inst.label == "open")
        assert(inst.m_bUpdate == true and inst.m_bLateUpdate == false)
    )"));
    // The values 0 and 30 are OnApplicationFocus and OnJointBreak in the seldom enum, which is
    // numbered separately from EComponentMethod.
    auto* relay = root->GetComponent<BxLuaSeldomComponent>();
    ASSERT_NE(relay, nullptr);
    EXPECT_TRUE(relay->Flag(ESeldomComponentMethod::OnApplicationFocus));
    EXPECT_TRUE(relay->Flag(ESeldomComponentMethod::OnJointBreak));
    EXPECT_FALSE(relay->Flag(ESeldomComponentMethod::OnApplicationPause));
    const auto errors = cap.Errors();
    // Two bad slots give three errors. Slots count from 0, so the JSON null is slot 4 and Missing
    // is slot 5; Missing is reported once when its path fails and again when its null component is
    // met.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "[BxLuaComponent] no object at 'Missing' from Shop");
    EXPECT_EQ(errors[1], "[BxLuaComponent] empty component slot 4 for Shop");
    EXPECT_EQ(errors[2], "[BxLuaComponent] null component 5 for Shop");
}

TEST_F(LuaComponentTreeTest, ReferencesFindParentsRootsAndComponentsByType) {
    engine::SceneObject* root = engine::InstantiateTree(std::string_view(R"({
      "name": "Root", "components": [ { "type": "RichText", "text": "rich" } ],
      "children": [ { "name": "A", "children": [ { "name": "B" } ] }, { "name": "C",
        "components": [ { "type": "BXImage", "maskTexture": "m", "maskInUV2": true } ] } ]
    })"));
    ASSERT_NE(root, nullptr);
    engine::SceneObject* b = root->transform().Find("A/B")->sceneObject();
    using BxLuaComponentTypes::ResolveReference;
    // With an empty type name and index -1 the result is the object itself, not a component. From
    // B, one step up is A.
    EXPECT_EQ(ResolveReference(*b, "..", "", -1), root->transform().Find("A")->sceneObject());
    // The path climbs from B to A to Root, then descends to C.
    EXPECT_EQ(ResolveReference(*b, "../../C", "", -1), root->transform().Find("C")->sceneObject());
    // A leading slash starts at the root of the tree, wherever the starting object is.
    EXPECT_EQ(ResolveReference(*b, "/", "RichText", -1), root->GetComponent<engine::RichText>());
    // The result has a general type, so the cast also proves that the component found is a
    // BXImage.
    auto* image = dynamic_cast<BX::UI::BXImage*>(ResolveReference(*b, "/C", "BXImage", -1));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->MaskInUV2);
    EXPECT_TRUE(image->MaskTexture);
    engine::LogCapture cap;
    // The failures are a type that C lacks, a component index past its end, and a path that climbs
    // above the root: B to A to Root to nothing. Each returns null and logs one error.
    EXPECT_EQ(ResolveReference(*b, "/C", "Text", -1), nullptr);
    EXPECT_EQ(ResolveReference(*b, "/C", "", 5), nullptr);
    EXPECT_EQ(ResolveReference(*b, "../../..", "", -1), nullptr);
    EXPECT_EQ(cap.Errors().size(), 3u);
}

}  // namespace

namespace {

TEST(LuaComponentInstallTest, OneCallRegistersTheFactories) {
    engine::Engine eng;
    BxLuaComponentTypes::RegisterLuaComponentTypes();
    // These are the type strings that tree data uses, so renaming one in the registration would
    // break existing trees.
    for (const char* type : {"BxLuaComponent", "BxLuaSeldomComponent", "BxLuaSeldomComponentBase",
                             "InfiniteScrollCellLuaBridge", "KeyDown", "RichText", "BXImage"})
        EXPECT_TRUE(engine::ComponentTypes::Known(type)) << type;
}

}  // namespace
