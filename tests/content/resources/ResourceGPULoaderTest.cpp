// The GPU warm-up loader on the headless graphics device: the queue, the warm-up sequence
// with every object active at the origin while drawn, restoring, the one temporary
// texture and its release, and the loader removing itself.
#include "content/resources/ResourceGPULoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

using BX::Resource::HeadlessGpuWarmupDevice;
using BX::Resource::ResourceGPULoader;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Records every call in order, and what the queued objects look like in each render.
class RecordingDevice : public HeadlessGpuWarmupDevice {
public:
    // One entry per device call, with the texture id where there is one, so a test can compare a
    // whole sequence at once. Tests clear it after the setup to look at a single step.
    std::vector<std::string> calls;
    // The overrides log and then forward, so the base class still keeps the state that tests read,
    // such as cameraEnabled, activeTexture and temporaries.
    void SetCameraEnabled(bool enabled) override {
        calls.push_back(enabled ? "enable" : "disable");
        HeadlessGpuWarmupDevice::SetCameraEnabled(enabled);
    }
    void SetCameraTarget(BX::Resource::RenderTextureId target) override {
        calls.push_back("target " + std::to_string(target));
        HeadlessGpuWarmupDevice::SetCameraTarget(target);
    }
    void Render() override {
        calls.push_back("render");
        HeadlessGpuWarmupDevice::Render();
    }
    // Here the base call has to come first, because the id that goes into the log is its result.
    BX::Resource::RenderTextureId GetTemporary(int w, int h, int depth) override {
        auto id = HeadlessGpuWarmupDevice::GetTemporary(w, h, depth);
        calls.push_back("temporary " + std::to_string(id));
        return id;
    }
    void ReleaseTemporary(BX::Resource::RenderTextureId texture) override {
        calls.push_back("release " + std::to_string(texture));
        HeadlessGpuWarmupDevice::ReleaseTemporary(texture);
    }
    void SetActiveRenderTexture(BX::Resource::RenderTextureId texture) override {
        calls.push_back("active " + std::to_string(texture));
        HeadlessGpuWarmupDevice::SetActiveRenderTexture(texture);
    }
};

// Gives each test a fresh engine and a recording device that the loaders made in the test draw
// with. The device has to be set before MakeLoader, since a new loader already calls it while it
// is being created.
class ResourceGPULoaderTest : public ::testing::Test {
protected:
    engine::Engine eng;
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();

    void SetUp() override { ResourceGPULoader::SetDeviceForNewLoaders(device); }
    // Clears the static setting, so that a loader made after this test does not get its device.
    void TearDown() override { ResourceGPULoader::SetDeviceForNewLoaders(nullptr); }

    // Adding the component is what makes the loader the current instance and switches the camera
    // off. The loader sits on the camera's object, so destroying that object ends the loader too.
    ResourceGPULoader* MakeLoader() {
        SceneObject* camera = SceneObject::Create("GPULoaderCamera");
        return camera->AddComponent<ResourceGPULoader>();
    }
};

}  // namespace

// A component that destroys another object at once when it is enabled.
class DestroysOnEnable : public engine::Component {
public:
    SceneObject* victim = nullptr;
    // The exchange empties victim before the destruction, so a second activation finds null and
    // does not touch the destroyed object.
    void OnEnable() override {
        if (SceneObject* v = std::exchange(victim, nullptr)) engine::DestroyImmediate(v);
    }
};

// And one that queues another object for the warm-up when it is enabled.
class QueuesOnEnable : public engine::Component {
public:
    SceneObject* extra = nullptr;
    // After the first activation extra is null, and PreLoadObject ignores null, so the object is
    // queued once however often this one is enabled.
    void OnEnable() override { ResourceGPULoader::PreLoadObject(std::exchange(extra, nullptr)); }
};

// Activating a queued object for the warm-up runs its components; one that destroys
// another queued object leaves nothing dangling for the restore, and one that queues
// another object has it warmed up too.
TEST_F(ResourceGPULoaderTest, ObjectsDestroyedOrQueuedDuringTheWarmUp) {
    MakeLoader();
    SceneObject* first = SceneObject::Create("first");
    first->SetActive(false);
    SceneObject* second = SceneObject::Create("second");
    // Inactive before the components are added, so OnEnable does not run in AddComponent, when
    // victim and extra are still null, but first runs when the warm-up activates the object.
    second->SetActive(false);
    second->transform().SetPosition({1, 2, 3});
    SceneObject* third = SceneObject::Create("third");
    third->SetActive(false);
    second->AddComponent<DestroysOnEnable>()->victim = first;
    second->AddComponent<QueuesOnEnable>()->extra = third;
    // The raw pointer dangles once the object is destroyed; the handle gives null instead and can
    // still be asked afterwards.
    engine::Handle<SceneObject> firstHandle(first);
    ResourceGPULoader::PreLoadObject(first);
    ResourceGPULoader::PreLoadObject(second);
    bool thirdDrawn = false;
    // The test never queues third itself, so finding it active in a render proves that the object
    // queued from OnEnable joined the running warm-up.
    device->onRender = [&] { thirdDrawn = third->activeSelf(); };
    ResourceGPULoader::PreLoadObjects();
    EXPECT_EQ(firstHandle.Get(), nullptr);
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(second->transform().position(), Vector3(1, 2, 3));
    EXPECT_TRUE(thirdDrawn);
    EXPECT_FALSE(third->activeSelf());
}

TEST_F(ResourceGPULoaderTest, CreationTakesTheInstanceAndSwitchesTheCameraOff) {
    EXPECT_EQ(ResourceGPULoader::Instance(), nullptr);
    ResourceGPULoader* loader = MakeLoader();
    EXPECT_EQ(ResourceGPULoader::Instance(), loader);
    EXPECT_FALSE(loader->LoadingFinished());
    EXPECT_FALSE(device->cameraEnabled);
    // The exact list also shows that no temporary texture is taken at creation; that waits for the
    // first render.
    EXPECT_EQ(device->calls, (std::vector<std::string>{"disable"}));
}

TEST_F(ResourceGPULoaderTest, WithoutALoaderOrForNullNothingIsQueued) {
    SceneObject* obj = SceneObject::Create("a");
    // The object is dropped, not kept for later: the loader made two lines below starts with an
    // empty queue.
    ResourceGPULoader::PreLoadObject(obj);  // no loader: ignored
    ResourceGPULoader::PreLoadObjects();    // no loader: nothing
    ResourceGPULoader* loader = MakeLoader();
    EXPECT_EQ(loader->QueuedCount(), 0u);
    ResourceGPULoader::PreLoadObject(nullptr);
    EXPECT_EQ(loader->QueuedCount(), 0u);
    ResourceGPULoader::PreLoadObject(obj);
    EXPECT_EQ(loader->QueuedCount(), 1u);
}

TEST_F(ResourceGPULoaderTest, WarmUpDrawsEveryObjectActiveAtTheOriginAndRestoresThem) {
    ResourceGPULoader* loader = MakeLoader();
    SceneObject* a = SceneObject::Create("a");
    a->transform().SetPosition({3, 4, 5});
    SceneObject* b = SceneObject::Create("b");
    b->transform().SetPosition({-1, 0, 2});
    // One object starts inactive, so the checks at the end can tell restoring the former state
    // from simply leaving everything on.
    b->SetActive(false);
    SceneObject* parent = SceneObject::Create("parent");
    parent->transform().SetPosition({10, 0, 0});
    SceneObject* child = SceneObject::Create("child", parent);
    // The child's world position is 10 + 1, 0 + 1, 0 + 1 = (11, 1, 1). It has to reach the world
    // origin while drawn, so setting its local position to zero would not do: that would leave it
    // at (10, 0, 0).
    child->transform().SetLocalPosition({1, 1, 1});
    for (SceneObject* o : {a, b, child}) ResourceGPULoader::PreLoadObject(o);

    std::vector<std::string> drawn;
    // The objects are looked at from inside the render, the one moment when they are expected to
    // be active and at the origin; after PreLoadObjects returns they are back in place.
    device->onRender = [&] {
        for (SceneObject* o : {a, b, child}) {
            const Vector3 p = o->transform().position();
            drawn.push_back(o->name() + (o->activeSelf() ? " on" : " off") + (p == Vector3::zero() ? " origin" : " away"));
        }
    };
    device->calls.clear();
    ResourceGPULoader::PreLoadObjects();

    EXPECT_EQ(drawn, (std::vector<std::string>{"a on origin", "b on origin", "child on origin"}));
    // The order matters: the texture becomes the target before the camera is enabled and draws,
    // then it is made active, and afterwards target and active texture go back to 0, which stands
    // for none. There is no release in the list, because the loader keeps the texture until it is
    // destroyed.
    EXPECT_EQ(device->calls, (std::vector<std::string>{"temporary 1", "target 1", "enable", "render", "active 1",
                                                       "target 0", "active 0", "disable"}));
    EXPECT_EQ(device->lastWidth, 16);
    EXPECT_EQ(device->lastHeight, 16);
    EXPECT_EQ(device->lastDepthBits, 16);
    EXPECT_EQ(a->transform().position(), Vector3(3, 4, 5));
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(b->transform().position(), Vector3(-1, 0, 2));
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(child->transform().position(), Vector3(11, 1, 1));
    EXPECT_TRUE(loader->LoadingFinished());
    EXPECT_EQ(loader->QueuedCount(), 0u);

    // Once it ran, objects are ignored even before the loader's object is gone.
    ResourceGPULoader::PreLoadObject(a);
    EXPECT_EQ(loader->QueuedCount(), 0u);
}

TEST_F(ResourceGPULoaderTest, TheLoaderRemovesItselfAndReleasesItsTexture) {
    MakeLoader();
    SceneObject* a = SceneObject::Create("a");
    ResourceGPULoader::PreLoadObject(a);
    ResourceGPULoader::PreLoadObjects();
    // The warm-up has ended but its texture is still held; it goes when the loader itself is
    // destroyed, in the next step.
    EXPECT_EQ(device->temporaries.size(), 1u);
    eng.Step(1.0f / 30.0f);  // the deferred destruction
    EXPECT_EQ(ResourceGPULoader::Instance(), nullptr);
    EXPECT_EQ(eng.Find("GPULoaderCamera"), nullptr);
    EXPECT_TRUE(device->temporaries.empty());
    EXPECT_EQ(device->calls.back(), "release 1");
    // The instance is gone: a later object is ignored and a later run does nothing.
    device->calls.clear();
    // The object is still alive here, so it is the missing instance and not a dead object that
    // makes these calls do nothing.
    ResourceGPULoader::PreLoadObject(a);
    ResourceGPULoader::PreLoadObjects();
    EXPECT_TRUE(device->calls.empty());
}

TEST_F(ResourceGPULoaderTest, DestructionClearsTheActiveTextureWhenItIsTheLoaders) {
    ResourceGPULoader* loader = MakeLoader();
    // A snapshot makes the loader take temporary texture 1 and ends with no texture active, which
    // is why the next line sets it active again.
    loader->SnapshotObject(SceneObject::Create("a"));
    device->SetActiveRenderTexture(1);  // left active by someone
    device->calls.clear();
    engine::DestroyImmediate(loader->sceneObject());
    // The active texture is cleared before the release, so the device never has a released texture
    // as its active one.
    EXPECT_EQ(device->calls, (std::vector<std::string>{"active 0", "release 1"}));
    EXPECT_EQ(ResourceGPULoader::Instance(), nullptr);
}

TEST_F(ResourceGPULoaderTest, DestructionLeavesAnotherActiveTextureAlone) {
    ResourceGPULoader* loader = MakeLoader();
    loader->SnapshotObject(SceneObject::Create("a"));
    // Id 7 is not the loader's texture, which is 1. The loader therefore has to compare ids and
    // may not clear whatever is active.
    device->SetActiveRenderTexture(7);
    device->calls.clear();
    engine::DestroyImmediate(loader->sceneObject());
    EXPECT_EQ(device->calls, (std::vector<std::string>{"release 1"}));
    EXPECT_EQ(device->activeTexture, 7);
}

TEST_F(ResourceGPULoaderTest, ALoaderThatNeverRenderedReleasesNothing) {
    ResourceGPULoader* loader = MakeLoader();
    device->calls.clear();
    engine::DestroyImmediate(loader->sceneObject());
    // No render means no temporary texture was taken, so there is neither an id to release nor one
    // to clear.
    EXPECT_TRUE(device->calls.empty());
    EXPECT_EQ(ResourceGPULoader::Instance(), nullptr);
}

TEST_F(ResourceGPULoaderTest, AQueuedObjectDestroyedBeforeTheWarmUpIsPassedOver) {
    MakeLoader();
    SceneObject* a = SceneObject::Create("a");
    SceneObject* b = SceneObject::Create("b");
    b->transform().SetPosition({2, 2, 2});
    ResourceGPULoader::PreLoadObject(a);
    ResourceGPULoader::PreLoadObject(b);
    // Destroyed between queueing and the run, so the queue still has an entry for it when the
    // warm-up goes through its objects.
    engine::DestroyImmediate(a);
    int rendered = 0;
    device->onRender = [&] {
        ++rendered;
        EXPECT_EQ(b->transform().position(), Vector3::zero());
    };
    ResourceGPULoader::PreLoadObjects();
    // The dead entry does not stop the run: the single render still takes place and b is still put
    // back.
    EXPECT_EQ(rendered, 1);
    EXPECT_EQ(b->transform().position(), Vector3(2, 2, 2));
}

TEST_F(ResourceGPULoaderTest, SnapshotLooksDownAtTheObjectFromHalfAUnitAbove) {
    ResourceGPULoader* loader = MakeLoader();
    SceneObject* obj = SceneObject::Create("obj");
    obj->transform().SetPosition({1, 2, 3});
    device->calls.clear();
    loader->SnapshotObject(obj);
    const Vector3 cam = loader->transform().position();
    EXPECT_FLOAT_EQ(cam.x, 1);
    // The object's height 2 plus half a unit gives 2.5; x and z are the object's own.
    EXPECT_FLOAT_EQ(cam.y, 2.5f);
    EXPECT_FLOAT_EQ(cam.z, 3);
    // The view direction is the local z axis turned by the rotation, and straight down is (0, -1,
    // 0). The checks allow a small error because the rotation is computed in floating point.
    const Vector3 forward = loader->transform().rotation() * Vector3(0, 0, 1);
    EXPECT_NEAR(forward.x, 0, 1e-6);
    EXPECT_NEAR(forward.y, -1, 1e-6);
    EXPECT_NEAR(forward.z, 0, 1e-6);
    EXPECT_EQ(device->calls, (std::vector<std::string>{"temporary 1", "target 1", "enable", "render", "active 1",
                                                       "target 0", "active 0", "disable"}));
    // The texture is kept for the next render.
    device->calls.clear();
    loader->SnapshotObject(obj);
    // The second snapshot begins with the target and not with another "temporary" call, so the
    // device still holds just one texture.
    EXPECT_EQ(device->calls.front(), "target 1");
    EXPECT_EQ(device->temporaries.size(), 1u);
}
