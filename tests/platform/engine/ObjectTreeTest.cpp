/*
 * Checks how JSON text becomes scene objects: whole trees, templates placed under a parent, and
 * scenes loaded by name from a folder. The fixture registers two component types, one that copies
 * its JSON fields into a Probe and one that throws. Probes write their wake-up calls to a shared
 * trace, which shows the order in which a finished tree comes alive. Bad input should leave a log
 * message and, where the rest is usable, cost only the bad piece.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"

using namespace engine;

namespace {

// Global because the factory creates the probes inside InstantiateTree, where a test cannot hand
// them a list of its own. SetUp clears it so that entries do not carry over between tests.
std::vector<std::string> g_trace;

// Records its editor data and, when it wakes, whether its sibling tree is complete.
struct Probe : Component {
    std::string label;
    int count = 0;
    bool sawChild = false;
    void Awake() override {
        // The lookup runs during Awake, so it finds the leaf only if the children were built
        // before the root woke.
        sawChild = transform().Find("Child/Leaf") != nullptr;
        g_trace.push_back(label + ".Awake");
    }
    void OnEnable() override { g_trace.push_back(label + ".OnEnable"); }
};

class ObjectTreeTest : public ::testing::Test {
protected:
    Engine eng;
    void SetUp() override {
        g_trace.clear();
        // Missing fields fall back to "?" and 0. The "enabled" key is not read here, so the tree
        // builder has to apply it to whatever the factory returns.
        ComponentTypes::Register("Probe", [](SceneObject& o, const nlohmann::json& d) {
            auto* p = o.AddComponent<Probe>();
            p->label = d.value("label", std::string("?"));
            p->count = d.value("count", 0);
            return p;
        });
        // Stands for a component whose data cannot be read. The builder has to catch the exception
        // and carry on with the next component.
        ComponentTypes::Register("Throws", [](SceneObject&, const nlohmann::json&) -> Component* {
            throw std::runtime_error("bad data");
        });
    }
};

// Holds two different ways of being off: Child is an inactive object, which also silences Leaf
// below it, while Off is an active object whose component is disabled.
constexpr const char* kPanel = R"({
  "name": "Panel", "tag": "UI", "layer": 5,
  "position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2],
  "components": [ { "type": "Probe", "label": "root", "count": 7 } ],
  "children": [
    { "name": "Child", "active": false,
      "children": [ { "name": "Leaf", "components": [ { "type": "Probe", "label": "leaf" } ] } ] },
    { "name": "Off", "components": [ { "type": "Probe", "label": "off", "enabled": false } ] }
  ]
})";

TEST_F(ObjectTreeTest, BuildsFieldsComponentsAndChildrenBeforeAnythingWakes) {
    SceneObject* root = InstantiateTree(std::string_view(kPanel));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Panel");
    EXPECT_EQ(root->tag(), "UI");
    EXPECT_EQ(root->layer(), 5);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_FLOAT_EQ(root->transform().localPosition().y, 2);
    EXPECT_FLOAT_EQ(root->transform().localScale().x, 2);
    // The point is scaled to (2, 0, 0), turned to (0, 0, -2) and then moved by (1, 2, 3), which
    // gives z = 1.
    EXPECT_NEAR(root->transform().TransformPoint({1, 0, 0}).z, 3 - 2, 1e-4);  // 90° about y: +x goes to -z

    auto* p = root->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 7);
    EXPECT_TRUE(p->sawChild);  // the whole tree existed when the root woke

    // The leaf sits under an inactive child: built, not woken. The disabled probe wakes
    // but is not enabled.
    Transform* leaf = root->transform().Find("Child/Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_FALSE(leaf->sceneObject()->activeInHierarchy());
    EXPECT_EQ(g_trace, (std::vector<std::string>{"root.Awake", "root.OnEnable", "off.Awake"}));
    EXPECT_FALSE(root->transform().Find("Off")->sceneObject()->GetComponent<Probe>()->enabled());

    root->transform().Find("Child")->sceneObject()->SetActive(true);
    // Activating Child makes the leaf's delayed start-up happen now, with OnEnable as its last
    // step.
    EXPECT_EQ(g_trace.back(), "leaf.OnEnable");
}

TEST_F(ObjectTreeTest, BadPiecesAreLoggedAndSkipped) {
    LogCapture log;
    // The text is valid JSON with unusable parts: a position that is a word, a layer that is
    // refused and stays 0, three bad components and a child that is a number. The good Probe and
    // the child Kept must survive.
    SceneObject* root = InstantiateTree(std::string_view(R"({
      "name": "R", "position": "up", "layer": 99,
      "components": [ { "type": "Nope" }, { "label": "no type" }, { "type": "Throws" }, { "type": "Probe" } ],
      "children": [ 5, { "name": "Kept" } ] })"));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->GetComponent<Probe>(), nullptr);
    EXPECT_NE(root->transform().Find("Kept"), nullptr);
    EXPECT_EQ(root->layer(), 0);
    EXPECT_TRUE(log.ContainsFragment("unknown component type 'Nope'"));
    EXPECT_TRUE(log.ContainsFragment("has no \"type\""));
    EXPECT_TRUE(log.ContainsFragment("component 'Throws' on 'R' failed: bad data"));
    EXPECT_TRUE(log.ContainsFragment("unusable \"position\""));
    EXPECT_TRUE(log.ContainsFragment("unusable \"layer\""));

    // When the text does not parse, or its top level is not an object, there is nothing to keep
    // and the result is null.
    EXPECT_EQ(InstantiateTree(std::string_view("{ not json")), nullptr);
    EXPECT_EQ(InstantiateTree(std::string_view("[1, 2]")), nullptr);
    EXPECT_TRUE(log.ContainsFragment("tree is not valid JSON"));
}

TEST_F(ObjectTreeTest, DeepNestingStopsInsteadOfOverflowing) {
    std::string text;
    // Opens 200 nested objects, puts an empty one in the middle and closes them all again, so the
    // text is valid JSON and only its depth is the problem. The upper levels are still built.
    for (int i = 0; i < 200; ++i) text += R"({"name":"n","children":[)";
    text += "{}";
    for (int i = 0; i < 200; ++i) text += "]}";
    LogCapture log;
    ASSERT_NE(InstantiateTree(std::string_view(text)), nullptr);
    EXPECT_TRUE(log.ContainsFragment("deeper than 64 levels"));
}

TEST_F(ObjectTreeTest, TemplatesInstantiateUnderAParent) {
    SceneObject* parent = SceneObject::Create("Parent");
    DataAsset tmpl("Cell", AssetType::Template, R"({"name":"Cell","components":[{"type":"Probe","label":"cell"}]})");
    // Each call builds a new object from the same asset, so the parent ends up with two separate
    // children.
    SceneObject* a = InstantiateTemplate(tmpl, &parent->transform());
    SceneObject* b = InstantiateTemplate(tmpl, &parent->transform());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(parent->transform().childCount(), 2u);
    EXPECT_EQ(a->transform().parent(), &parent->transform());
}

TEST_F(ObjectTreeTest, SceneFilesLoadByNameFromAFolder) {
    auto dir = std::filesystem::temp_directory_path() / ("bx-scenes-" + std::to_string(eng.runId()));
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadScene reads it.
    std::ofstream(dir / "Start.scene.json") << R"({"name":"Start","objects":[
        {"name":"UIRoot","children":[{"name":"UpdatePanel","components":[{"type":"Probe","label":"panel"}]}]},
        {"name":"Cameras","active":false}]})";
    std::ofstream(dir / "Broken.scene.json") << R"({"name":"Broken"})";
    UseSceneFolder(eng, dir.string());

    ASSERT_TRUE(eng.LoadScene("Start"));
    EXPECT_NE(eng.Find("UIRoot/UpdatePanel"), nullptr);
    EXPECT_EQ(eng.activeSceneName(), "Start");
    // Cameras is inactive but still counts as a root object.
    EXPECT_EQ(eng.RootObjects().size(), 2u);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"panel.Awake", "panel.OnEnable"}));

    LogCapture log;
    // Three different failures: a file without an object list, a name with no file, and a name
    // that contains a path, which is refused for its form. Afterwards none of Start's objects are
    // left.
    eng.LoadScene("Broken");
    eng.LoadScene("Missing");
    eng.LoadScene("../Start");
    EXPECT_TRUE(log.ContainsFragment("has no \"objects\" list"));
    EXPECT_TRUE(log.ContainsFragment("no file"));
    EXPECT_TRUE(log.ContainsFragment("not a plain scene name"));
    EXPECT_TRUE(eng.RootObjects().empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
