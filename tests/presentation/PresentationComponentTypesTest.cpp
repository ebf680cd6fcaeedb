// The presentation components as templates and scenes hold them: own settings in place
// before they wake, authored callbacks, references by path and assets by asset path.
#include "presentation/PresentationComponentTypes.h"

#include <gtest/gtest.h>

#include <map>

#include "content/resources/ResourceManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"
#include "presentation/animation/BXAnimator.h"
#include "presentation/animation/RotateAnimation.h"
#include "presentation/animation/Sheet4Anim.h"
#include "presentation/billboards/OrbitBillboard.h"
#include "presentation/billboards/SimpleBillboard.h"
#include "presentation/tweens/AlphaTween.h"
#include "presentation/tweens/PositionTween.h"
#include "presentation/tweens/TransformTween.h"
#include "tests/support/StubResourceLoader.h"

using namespace BX::Animation;

namespace {

// Every load of a path hands out the same stored object. A path that is absent and an asset of the
// wrong type both give null, so a caller cannot tell the two apart.
class MapLoader final : public bxtest::StubResourceLoader {
public:
    std::map<std::string, std::shared_ptr<engine::Asset>, std::less<>> assets;
    std::shared_ptr<engine::Asset> Load(std::string_view path, BX::Resource::AssetTypeTest type) override {
        auto it = assets.find(path);
        return it != assets.end() && type(it->second.get()) ? it->second : nullptr;
    }
    bool Exists(std::string_view path) const override { return assets.count(std::string(path)) != 0; }
};

// Registers the component types and points the resource manager at a loader that is a member here.
// Tests fill that loader through Add and then build trees from JSON.
class PresentationTypes : public ::testing::Test {
protected:
    engine::Engine eng;
    MapLoader loader;
    void SetUp() override {
        BX::Presentation::RegisterPresentationTypes();
        BX::Presentation::RegisterPresentationTypes();  // twice changes nothing
        BX::ResourceManager::Instance()->SetLoader(&loader);
    }
    // Runs before the members are destroyed, so the manager that was given the loader's address
    // goes before the loader does.
    void TearDown() override { BX::ResourceManager::DestroyInstance(); }
    void Add(const std::string& path, std::shared_ptr<engine::Asset> asset) {
        // Stored under the manager's full path, the form in which the loader is asked, so that
        // tests can write the short path used in the JSON.
        loader.assets[BX::ResourceManager::Instance()->GetFullPath(path)] = std::move(asset);
    }
};

// Counts the messages it is sent.
struct Inbox : engine::Component {
    int done = 0;
    // The handler is registered on waking and captures this component, so the count belongs to the
    // object the message was sent to.
    void Awake() override { OnMessage("OnFaded", [this](const std::string&) { ++done; }); }
};

}  // namespace

// Checks the settings before any frame runs, then lets both the fade and the move finish and
// checks their effects.
TEST_F(PresentationTypes, TweensWakeWithTheirAuthoredSettingsAndCallbacks) {
    // The type name has to be known before InstantiateTree meets it in the JSON below.
    engine::ComponentTypes::Register("Inbox", [](engine::SceneObject& o, const nlohmann::json&) {
        return o.AddComponent<Inbox>();
    });
    // Paths resolve from the component's own object: "../Start" goes up from Card to its sibling,
    // and "/Goal" is looked up from the top of this tree. In the callbacks an empty target means
    // the object holding the tween.
    auto* root = engine::InstantiateTree(R"({"name": "Panel", "components": [{"type": "Inbox"},
        {"type": "CanvasGroup"},
        {"type": "AlphaTween", "from": 1, "to": 0, "mAlphaDelay": 0, "mAlphaDuration": 0.5, "mStyle": 0,
         "isTwoD": true, "withChild": true, "method": 2, "mAnimationCurve": null,
         "onFinished": [{"target": "", "message": "OnFaded"}, {"target": "Nope", "message": "OnFaded"}]}],
      "children": [{"name": "Card", "components": [
        {"type": "TransformTween", "from": "../Start", "to": "/Goal", "mTranDuration": 2, "parentWhenFinished": true},
        {"type": "PositionTween", "to": [0, 5, 0], "mPosDelay": 0.5, "isLocal": false}]},
        {"name": "Start"}, {"name": "Goal", "position": [4, 0, 0]}]})");
    ASSERT_NE(root, nullptr);
    auto* fade = root->GetComponent<AlphaTween>();
    ASSERT_NE(fade, nullptr);
    // The record uses its own keys for the shared tween fields: mAlphaDuration fills duration and
    // mAlphaDelay fills delay. A null curve leaves the optional unset.
    EXPECT_EQ(fade->duration, 0.5f);
    EXPECT_EQ(fade->delay, 0);
    EXPECT_EQ(fade->method, ITweener::Method::EaseOut);
    EXPECT_FALSE(fade->animationCurve.has_value());
    // Both callbacks are held, including the one whose target does not exist, because targets are
    // looked up when the tween finishes.
    EXPECT_EQ(fade->onFinished.persistentCount(), 2u);
    engine::SceneObject* card = root->transform().Find("Card")->sceneObject();
    auto* move = card->GetComponent<TransformTween>();
    // Start and Goal come after Card in the JSON, so these references must also work for objects
    // listed later.
    EXPECT_EQ(move->from.Get(), root->transform().Find("Start"));
    EXPECT_EQ(move->to.Get(), root->transform().Find("Goal"));
    EXPECT_EQ(move->duration, 2);
    auto* rise = card->GetComponent<PositionTween>();
    EXPECT_EQ(rise->delay, 0.5f);
    EXPECT_FALSE(rise->isLocal);
    fade->ClearOnFinished();  // authored: kept
    // Opened after the tree is built, so the message about 'Nope' has to come from the finish and
    // not from loading.
    engine::LogCapture log;
    // 20 frames of 0.1 s cover about 2 s, which is past the 0.5 s fade and reaches the end of the
    // 2 s move.
    eng.RunFrames(20, 0.1f);
    EXPECT_EQ(root->GetComponent<engine::CanvasGroup>()->alpha(), 0);
    // Exactly one: the empty target reached this object, the callback survived ClearOnFinished,
    // and the missing target delivered nothing.
    EXPECT_EQ(root->GetComponent<Inbox>()->done, 1);
    EXPECT_TRUE(log.ContainsFragment("no object at 'Nope'"));
    EXPECT_EQ(card->transform().parent(), root->transform().Find("Goal"));  // parented when finished

}

// Covers assets given by path, the same data given inline, and assets that cannot be found.
TEST_F(PresentationTypes, AnimationComponentsReadTheirDataAndAssets) {
    // Only Frame1 is added. Ui/Missing.png and Anim/None.asset stay unknown to the loader on
    // purpose.
    auto sheet = std::make_shared<engine::Texture2D>("sheet", 64, 64);
    Add("Ui/Frame1.png", std::make_shared<engine::Sprite>("f1", sheet, engine::Rect{0, 0, 32, 32}));
    Add("Anim/Wing.asset", BXAnimatorData::FromJson("Wing", R"({"length": 1, "animatorData": [
        {"path": "", "property": "m_LocalPosition.x", "type": "engine.Transform", "curve": [[0, 3], [1, 3]]}]})"));
    // Must be open before the tree is built, since both messages are checked before any frame has
    // run.
    engine::LogCapture log;
    // animatorData takes either an asset path or an object holding the data. Inline has two
    // animators, and the one whose asset is missing must not disturb the one with inline data.
    auto* root = engine::InstantiateTree(R"({"name": "Bird", "components": [
        {"type": "BXAnimator", "animatorData": "Anim/Wing.asset", "randomOffset": 0},
        {"type": "Image"},
        {"type": "Sheet4Image", "animType": 0, "interval": 0.5, "needSetActive": true,
         "animData": {"sprites": ["Ui/Frame1.png", "Ui/Missing.png"], "flipX": true}},
        {"type": "RotateAnimation", "rotateSpeed": [0, 90, 0], "ignoreTimeScale": true}],
      "children": [{"name": "Inline", "components": [{"type": "BXAnimator", "animatorData": {"length": 2,
        "animatorData": [{"property": "m_LocalScale.y", "type": "engine.Transform", "curve": [[0, 2], [2, 2]]}]}},
        {"type": "BXAnimator", "animatorData": "Anim/None.asset"}]}]})");
    ASSERT_NE(root, nullptr);
    auto* book = root->GetComponent<Sheet4Image>();
    ASSERT_NE(book, nullptr);
    // A sprite that is not found is dropped, not kept as a null entry, so two paths give a list of
    // one.
    ASSERT_EQ(book->animData.sprites.size(), 1u);
    EXPECT_TRUE(book->animData.flipX);
    EXPECT_EQ(book->animType, Sheet4AnimType::Once);
    EXPECT_EQ(book->interval, 0.5f);
    EXPECT_TRUE(book->needSetActive);
    EXPECT_TRUE(log.ContainsFragment("[Sheet4Anim] a sprite of 'Bird' was not found"));
    EXPECT_TRUE(log.ContainsFragment("[BXAnimator] no animator data for 'Inline'"));
    EXPECT_TRUE(root->GetComponent<RotateAnimation>()->ignoreTimeScale);
    // One frame is enough because both curves are constant: x reads 3 and the inline scale reads 2
    // at whatever time they are sampled.
    eng.Step(0.1f);
    EXPECT_EQ(root->transform().localPosition().x, 3);
    EXPECT_EQ(root->transform().Find("Inline")->localScale().y, 2);
}

// The paths in the JSON name objects that do not exist yet when the tree is built, so they can
// only be resolved later.
TEST_F(PresentationTypes, BillboardsFindTheirObjectsAtTheFirstFrame) {
    auto* root = engine::InstantiateTree(R"({"name": "Marker", "components": [
        {"type": "SimpleBillboard", "cameraToFace": "Cams/Side", "billboardType": 1, "axis": 2, "updateInterval": 0,
         "inverseDirection": true},
        {"type": "OrbitBillboard", "cameraToFace": "Cams/Side", "anchorObject": "Cams/Pivot", "distToAnchor": 2,
         "updateInterval": 0}]})");
    // Scene objects made after the template: found at its first frame.
    auto* cams = engine::SceneObject::Create("Cams");
    auto* side = engine::SceneObject::Create("Side", cams);
    side->AddComponent<engine::Camera>();
    side->transform().SetLocalPosition({10, 0, 0});
    engine::SceneObject::Create("Pivot", cams);
    // Cams, Side and Pivot all have to exist by this step, as it is the one that looks them up.
    eng.Step(0.1f);
    auto* simple = root->GetComponent<SimpleBillboard>();
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->cameraToFace.Get(), &side->transform());
    // The numbers in the JSON map to enum values: billboardType 1 is CameraPosition and axis 2 is
    // LocalY.
    EXPECT_EQ(simple->type, BillboardType::CameraPosition);
    EXPECT_EQ(simple->axis, BillboardAxis::LocalY);
    EXPECT_TRUE(simple->inverseDirection);
    auto* orbit = root->GetComponent<OrbitBillboard>();
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(orbit->anchorObject.Get(), &cams->transform().Find("Pivot")->sceneObject()->transform());
    // The pivot is at the origin and the camera at x = 10, so a distance of 2 from the pivot
    // towards the camera puts the marker at x = 2.
    EXPECT_EQ(root->transform().position().x, 2);
}
