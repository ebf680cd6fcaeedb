// The map's input, camera and furniture classes from Lua: a script drives the rig, the
// map input's statics, the follow component and the arrange state as the game's scripts
// do, and a pan's script callback runs when the pan ends.
#include "map/MapInputBindings.h"

#include <gtest/gtest.h>

#include "map/camera/CameraController.h"
#include "map/camera/MapCameraController.h"
#include "map/furniture/FurnitureArrangeStateManager.h"
#include "map/furniture/FurniturePointEventListener.h"
#include "map/input/MapPointEventListener.h"
#include "platform/luaclasses/EngineClasses.h"
#include "tests/map/MapInputFixture.h"
#include "tests/support/VectorExpect.h"

using bxtest::ExpectNear;
using engine::SceneObject;

namespace {

// Extends the shared input world, whose Lua state records bridge calls, with the class bindings
// that scripts need. Each test puts C++ objects into Lua globals, runs a script on them and then
// checks both sides.
class MapInputBindingsTest : public maptest::MapInputWorld {
protected:
    void SetUp() override {
        // The base set-up comes first, as it fixes the screen size, creates the recording bridge
        // table and initialises the facade.
        MapInputWorld::SetUp();
        for (const auto& r : lua::BindingLayerLists()) r(*lua);
        for (const auto& r : BX::Map::MapInputRegistrations()) r(*lua);
    }
    // A failed ASSERT here returns from Run only. The test is marked as failed with the script's
    // text, but the lines after the call still execute.
    void Run(const char* code) { ASSERT_TRUE(lua->DoString(code)) << code; }
};

TEST_F(MapInputBindingsTest, AScriptPansTheRigAndIsCalledBackOnce) {
    SceneObject* rigObject = SceneObject::Create("Rig");
    SceneObject* camObject = SceneObject::Create("MapCamera", rigObject);
    auto* cam = camObject->AddComponent<engine::Camera>();
    auto* rig = rigObject->AddComponent<BX::CameraController>();
    SceneObject* target = SceneObject::Create("Walker");
    // The globals share the C++ objects with the script, so what it sets on rig can be read back
    // through the C++ pointers below.
    ASSERT_TRUE(lua->Set("rig", rig));
    ASSERT_TRUE(lua->Set("cam", cam));
    ASSERT_TRUE(lua->Set("walker", target));
    Run(R"(
        rig.mapCamera = cam
        rig.maxFov = 9
        rig:SetUsingJoyStick(true)
        done = 0
        rig:SetCameraPanningPos(4, 2, 0.5, 5, true, function() done = done + 1 end)
        rig:SetFollowingObj(walker)
        following = rig.FollowingTarget == walker
    )");
    EXPECT_EQ(rig->mapCamera.Get(), cam);
    EXPECT_FLOAT_EQ(rig->maxFov, 9);
    EXPECT_TRUE(rig->IsUsingJoyStick);
    // Tests that the object read back through the property equals the one passed in from C++. A
    // missing or mistyped global wouldn't equal true, so it fails here too.
    EXPECT_EQ(lua->GetAs<bool>("following"), true);
    // The callback needs engine time: 20 frames of 1/30 s are about 0.67 s, enough for the pan to
    // end.
    Frames(20);
    // The script counts the calls instead of setting a flag, so a callback repeated in a later
    // frame would show up as 2.
    EXPECT_EQ(lua->GetAs<int>("done"), 1);
    EXPECT_FALSE(rig->isPanning);
    Run("rig:SetFollowingObj(nil); state = rig.isCameraFollowing; rig:SetCameraPos({x = 1, y = 5, z = 3})");
    EXPECT_EQ(lua->GetAs<bool>("state"), false);
    // The script passed a plain table with y = 5, but only x and z are taken over and the rig's y
    // stays 0.
    ExpectNear(rig->transform().position(), {1, 0, 3});
}

TEST_F(MapInputBindingsTest, TheMapInputsStaticsAndTheFollowComponentAreScriptable) {
    SceneObject* cameras = SceneObject::Create("Cameras");
    // The listener is never given this camera by the test. The script reaches it through
    // listener.mapCamera, and the move checked below shows that it is the same one.
    auto* cam = SceneObject::Create("MapCamera", cameras)->AddComponent<engine::Camera>();
    auto* listener = SceneObject::Create("Surface")->AddComponent<BX::Map::MapPointEventListener>();
    auto* follow = SceneObject::Create("Follower")->AddComponent<BX::Map::MapCameraController>();
    SceneObject* target = SceneObject::Create("Target");
    ASSERT_TRUE(lua->Set("listener", listener));
    ASSERT_TRUE(lua->Set("follow", follow));
    // AddFollow is given a transform, so the global holds the target's transform and not its scene
    // object.
    ASSERT_TRUE(lua->Set("target", &target->transform()));
    Run(R"(
        Map.MapPointEventListener.isFinishing = true
        Map.MapPointEventListener.baseXMax = 40
        listener.isForce = true
        listener:SetDragState(false)
        listener:CheckMapRageLimit({x = 2, y = 3, z = -10}, true)
        size = listener.mapCamera.orthographicSize
        first = follow:AddFollow(target, {x = 0, y = 1, z = 2})
        second = follow:AddFollow(target, {x = 0, y = 0, z = 0})
    )");
    EXPECT_TRUE(BX::Map::MapPointEventListener::isFinishing);
    EXPECT_FLOAT_EQ(BX::Map::MapPointEventListener::baseXMax, 40);
    EXPECT_TRUE(listener->isForce);
    EXPECT_FALSE(listener->canDrag());
    // The script's table arrives as a vector and moves the camera itself, with x = 2 and y = 3
    // left as they were given.
    ExpectNear(cam->transform().localPosition(), {2, 3, -10});
    EXPECT_EQ(lua->GetAs<double>("size"), 7);
    EXPECT_EQ(lua->GetAs<bool>("first"), true);
    // The second AddFollow names the same target with another offset and is turned down, so a
    // target can't be added twice.
    EXPECT_EQ(lua->GetAs<bool>("second"), false);
    // These two are statics and outlive the fixture, so they are put back for later tests in the
    // same process. The EXPECT checks above don't leave the test early, so a failed one still lets
    // this run.
    BX::Map::MapPointEventListener::isFinishing = false;
    BX::Map::MapPointEventListener::baseXMax = 17.1f;
}

TEST_F(MapInputBindingsTest, TheArrangeStateIsSharedWithTheScripts) {
    // Three levels are built because the listener sits on the sprite while the furniture it
    // reports is the object two levels up: the script reads "Sofa" from arrangingFurniture.
    SceneObject* furniture = SceneObject::Create("Sofa");
    SceneObject* container = SceneObject::Create("SpriteContainer", furniture);
    auto* listener = SceneObject::Create("Sprite", container)->AddComponent<BX::Map::FurniturePointEventListener>();
    ASSERT_TRUE(lua->Set("listener", listener));
    // The manager is one shared instance, so the script first resets the state and the arranged
    // furniture that it depends on. Pointer down and up follow each other with no frame between
    // them, which makes a click and not a long press.
    Run(R"(
        local m = FurnitureArrangeStateManager.Instance
        m.furnitureArrangeState = 0
        m.arrangingFurniture = nil
        started = 0
        listener.onPressStart:AddListener(function() started = started + 1 end)
        listener.onPressOver = listener.onPressStart  -- a copy of its listeners
        listeners = listener.onPressOver.listenerCount
        listener:OnPointerDown({})
        listener:OnPointerUp({})
        clicked = m.arrangingFurniture.name
        m.isFishGo = true
    )");
    // The whole list is compared, so this also shows that neither the long press nor the arrange
    // click was reported. The entry is the bare name because the call had no arguments.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnFurnitureClick"});
    EXPECT_EQ(lua->GetAs<std::string>("clicked"), "Sofa");
    EXPECT_EQ(lua->GetAs<int>("listeners"), 1);
    listener->onPressStart.Invoke();
    listener->onPressOver.Invoke();
    // One listener in each event gives 1 + 1 = 2. The pointer down and up in the script added
    // nothing, or the count would be higher.
    EXPECT_EQ(lua->GetAs<int>("started"), 2);
    EXPECT_TRUE(BX::Map::FurnitureArrangeStateManager::Instance().isFishGo);
    // The manager still refers to the furniture at this point, and destroying it at once lets the
    // next script read the reference without a frame in between.
    engine::DestroyImmediate(furniture);
    Run("gone = FurnitureArrangeStateManager.Instance.arrangingFurniture == nil");
    EXPECT_EQ(lua->GetAs<bool>("gone"), true) << "a destroyed object reads as nil";
}

}  // namespace
