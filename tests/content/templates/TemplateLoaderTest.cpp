/*
 * Checks that a placeholder object is swapped for an instance of a template in a world that the
 * tests advance frame by frame. Several cases share one helper that builds a parent with three
 * children, register template text with AddTemplate, let some frames pass and then look at the
 * parent's children again. The parent is the way in after a swap, because the placeholder itself
 * is destroyed by then. Other cases cover loads that fail, the saver component, and placeholders
 * that come out of an object tree.
 */
#include "content/templates/TemplateLoader.h"

#include <gtest/gtest.h>

#include "content/templates/TemplateComponents.h"
#include "content/templates/TemplateSaver.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"
#include "tests/content/pools/PoolFixture.h"

using BX::Template::TemplateLoader;
using engine::SceneObject;

namespace {

class TemplateLoaderTest : public bxtest::PoolWorld {
protected:
    // A parent with three children, the middle one the placeholder "Chair".
    TemplateLoader* Placeholder(const std::string& folder, bool autoLoad, int delay) {
        // Each call overwrites parent_, so a test that loops looks at the newest shelf; the helper
        // does not remove the earlier ones.
        parent_ = SceneObject::Create("Shelf");
        SceneObject::Create("Left", parent_);
        SceneObject* chair = SceneObject::Create("Chair", parent_);
        // Differs from the template's own position, so a later 4, 5, 6 can only have come from the
        // template.
        chair->transform().SetLocalPosition({9, 9, 9});
        SceneObject::Create("Right", parent_);
        auto* loader = chair->AddComponent<TemplateLoader>();
        // The fields are set before any frame runs, in time for the start routine to read them.
        loader->templatePath = folder;
        loader->autoLoad = autoLoad;
        loader->autoLoadDelayFrames = delay;
        return loader;
    }
    std::string ChildName(int i) const { return parent_->transform().GetChild(i)->sceneObject()->name(); }

    SceneObject* parent_ = nullptr;
};

}  // namespace

TEST_F(TemplateLoaderTest, PathRules) {
    struct Case {
        const char* folder;
        const char* path;
    };
    // An empty folder must not leave a leading slash: "" and the object name Chair give
    // "Chair.template".
    for (const Case& c : {Case{"UI/Shop", "UI/Shop/Chair.template"}, Case{"", "Chair.template"}}) {
        TemplateLoader* loader = Placeholder(c.folder, false, 0);
        EXPECT_EQ(loader->TemplateAssetPath(), c.path);
    }
}

TEST_F(TemplateLoaderTest, ReplacesOnTheFourthStepWithDelayThree) {
    AddTemplate("UI/Shop/Chair.template", R"({"name": "Chair", "position": [4, 5, 6],
        "children": [{"name": "Cushion"}]})");
    // A handle compares equal to null once its object is destroyed; a raw pointer would dangle
    // after the swap.
    engine::Handle<SceneObject> placeholder = Placeholder("UI/Shop", true, 3)->sceneObject();
    int frames = 0;
    // The limit of 10 turns a swap that does not happen into a wrong count instead of an endless
    // loop.
    while (placeholder != nullptr && frames < 10) {
        Frames(1);
        ++frames;
    }
    // Frame 1 starts the routine (step 1); steps 2, 3 and 4 come one frame each.
    EXPECT_EQ(frames, 4);
    ASSERT_EQ(parent_->transform().childCount(), 3u);
    EXPECT_EQ(ChildName(0), "Left");
    EXPECT_EQ(ChildName(1), "Chair");
    EXPECT_EQ(ChildName(2), "Right");
    SceneObject* instance = parent_->transform().GetChild(1)->sceneObject();
    EXPECT_EQ(instance->transform().localPosition(), (engine::Vector3{4, 5, 6})) << "the template's own placement";
    EXPECT_EQ(instance->GetComponent<TemplateLoader>(), nullptr);
    EXPECT_EQ(instance->transform().childCount(), 1u);
}

// The placeholder destroys itself (and the running routine's component) from inside its
// own start routine: at once with no delay, and after a resume with one.
TEST_F(TemplateLoaderTest, DestroysItselfFromItsOwnRoutine) {
    AddTemplate("Chair.template", R"({"name": "Chair"})");
    for (int delay : {0, 1}) {
        engine::Handle<SceneObject> placeholder = Placeholder("", true, delay)->sceneObject();
        Frames(3);
        EXPECT_EQ(placeholder, nullptr);
        ASSERT_EQ(parent_->transform().childCount(), 3u);
        EXPECT_EQ(ChildName(1), "Chair");
    }
}

TEST_F(TemplateLoaderTest, LogTextsAndWhatStays) {
    TemplateLoader* loader = Placeholder("", false, 0);
    engine::LogCapture log;
    EXPECT_EQ(loader->LoadTemplate(), nullptr);  // no such template: silent
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(loader->InstanceAndReplace(nullptr), nullptr);
    // This asset exists but its text does not parse. The log then names the asset, while the null
    // asset above is reported under the placeholder's name.
    auto broken = std::make_shared<engine::DataAsset>("Broken", engine::AssetType::Template, "{not json");
    EXPECT_EQ(loader->InstanceAndReplace(broken), nullptr);
    const auto errors = log.Errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "[TemplateLoader] Chair not found"), errors.end());
    EXPECT_NE(std::find(errors.begin(), errors.end(), "[TemplateLoader] Broken cannot be instantiated"), errors.end());
    // Two more frames show that a failed replacement left no delayed destruction behind.
    Frames(2);
    EXPECT_EQ(parent_->transform().childCount(), 3u);
    EXPECT_EQ(ChildName(1), "Chair");
    EXPECT_NE(parent_->transform().GetChild(1)->sceneObject()->GetComponent<TemplateLoader>(), nullptr);
}

TEST_F(TemplateLoaderTest, SaverRemovesItselfInTheGame) {
    for (bool playing : {true, false}) {
        engine_.application().isPlaying = playing;
        SceneObject* o = SceneObject::Create("Authored");
        o->AddComponent<BX::Template::TemplateSaver>();
        Frames(1);
        EXPECT_EQ(o->GetComponent<BX::Template::TemplateSaver>() == nullptr, playing);
    }
    // The loop ends with false, so the flag is put back.
    engine_.application().isPlaying = true;
}

TEST_F(TemplateLoaderTest, PlaceholdersFromObjectTrees) {
    // Must come before InstantiateTree, which has to turn the type strings in the text into
    // components.
    BX::Template::RegisterComponentTypes();
    AddTemplate("UI/Lamp.template", R"({"name": "Lamp", "layer": 5})");
    SceneObject* room = engine::InstantiateTree(std::string_view(R"({"name": "Room", "children": [
        {"name": "Lamp", "components": [{"type": "TemplateLoader", "templatePath": "UI", "autoLoad": true}]},
        {"name": "Note", "components": [{"type": "TemplateSaver", "templatePath": "x"}]}]})"));
    ASSERT_NE(room, nullptr);
    Frames(2);
    ASSERT_EQ(room->transform().childCount(), 2u);
    SceneObject* lamp = room->transform().GetChild(0)->sceneObject();
    EXPECT_EQ(lamp->name(), "Lamp");
    // Layer 5 stands only in the template; the name Lamp alone would not tell the instance from
    // its placeholder.
    EXPECT_EQ(lamp->layer(), 5);
    EXPECT_EQ(room->transform().GetChild(1)->sceneObject()->GetComponent<BX::Template::TemplateSaver>(), nullptr);
}
