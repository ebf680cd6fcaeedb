#pragma once
// The headless engine: one frame loop a test steps, a clock it drives, the scene,
// the component life cycle and the step routines. See README.md for the frame order.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/SceneObject.h"

namespace engine {

// What the application asked of the engine and where its folders are.
struct ApplicationSettings {
    bool runInBackground = false;
    int targetFrameRate = -1;
    int vSyncCount = 1;
    int sleepTimeout = -2;          // -1 never sleep, -2 system setting
    int skinWeights = 2;            // bones per vertex
    bool isPlaying = true;          // false for authoring tools outside play mode
    std::string persistentDataPath;
    std::string streamingAssetsPath;
    std::string temporaryCachePath;
    std::string dataPath;  // the authoring project's data folder, the one holding "BXResources"
    std::string version = "1.0.0";
    std::string identifier = "com.varnelo.shop";
    bool quitRequested = false;
    std::vector<std::string> openedUrls;  // Application.OpenURL, recorded
};

class Engine {
public:
    // Tests pass nothing: the engine then runs on a ManualClock that Step() advances.
    explicit Engine(std::unique_ptr<Clock> clock = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine in use. Undefined behaviour-free: asserts one exists.
    static Engine& Current();
    static Engine* TryCurrent();

    // Runs one frame of dt seconds (unscaled). With a ManualClock the clock advances by dt.
    void Step(float dt);
    void RunFrames(int frames, float dt = 1.0f / 30.0f);
    // Steps frames until pred() holds or maxFrames ran; returns pred().
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 10000, float dt = 1.0f / 30.0f);

    // Distinct for every engine made in this process (a run of the application).
    uint64_t runId() const { return runId_; }

    ManualClock* manualClock() const { return manual_; }
    const Clock& clock() const { return *clock_; }

    // Life-cycle signals of the host, raised between frames.
    void Pause(bool paused);
    void Focus(bool focused);
    // Calls every component's OnApplicationQuit, then destroys every object.
    void Quit();
    bool quitting() const { return quitting_; }
    // True while Step runs a frame (input fed now counts from the next frame).
    bool inFrame() const { return inFrame_; }
    void LowMemory();
    int AddLowMemoryListener(std::function<void()> fn);
    void RemoveLowMemoryListener(int id);

    ApplicationSettings& application() { return app_; }

    // Scenes. A scene is built by a registered builder (or a scene file loader); loading
    // one destroys every root object not marked to survive scene loads.
    using SceneBuilder = std::function<bool(Engine&, const std::string& name)>;
    void RegisterScene(std::string name, std::function<void(Engine&)> builder);
    // Consulted for names with no registered builder (a scene file loader); returns false
    // when it does not know the scene.
    void SetSceneResolver(SceneBuilder resolver) { resolver_ = std::move(resolver); }
    bool LoadScene(const std::string& name);
    // Completes after `frames` frames; the scene is built when it completes.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, int frames = 1);
    const std::string& activeSceneName() const { return sceneName_; }
    std::vector<SceneObject*> RootObjects() const;
    // Finds an active object by name or by a path "Root/Child/..." ("/Root/..." also).
    SceneObject* Find(std::string_view path) const;

    // Completes op after `frames` frames (at the start of that frame's routine pass),
    // running `finish` just before it is marked done.
    void CompleteAfterFrames(std::shared_ptr<AsyncOperation> op, int frames, std::function<void()> finish = {});

    // Runs fn once per frame, after LateUpdate and before the end of frame (engine
    // services such as web requests poll here). Returns an id for removal.
    int AddFrameService(std::function<void()> fn);
    void RemoveFrameService(int id);

    // Time state (also reached through engine::Time).
    struct TimeState {
        double time = 0, unscaledTime = 0, fixedTime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0;
        float fixedDeltaTime = 0.02f, timeScale = 1;
        int frameCount = 0;  // frames completed; advances at the end of each frame
        double startReal = 0;
        float fixedAccumulator = 0;
    };
    TimeState& time() { return time_; }

    size_t liveRoutineCount() const;

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend void Destroy(SceneObject*);
    friend void Destroy(Component*);
    friend void DestroyImmediate(SceneObject*);
    friend void DestroyImmediate(Component*);

    struct RoutineEntry;
    void Register(SceneObject* o);
    void Unregister(SceneObject* o);
    void Register(Component* c);
    RoutineId Start(Component* owner, Routine r);
    void Stop(RoutineId id);
    void StopAll(const Component* owner);
    void Advance(RoutineEntry& e);
    bool KeepWaiting(RoutineEntry& e, CustomYieldInstruction* wait);
    void ResumeWaiting(int phase);
    void CompactRoutines();
    void CallComponents(void (Component::*hook)());
    void RunStarts();
    void DestroyNow(SceneObject* o);
    void DestroyNow(Component* c);
    void FlushDeferredDestroys();
    void BuildScene(const std::string& name);

    std::unique_ptr<Clock> clock_;
    ManualClock* manual_ = nullptr;
    uint64_t runId_ = 0;
    TimeState time_;
    ApplicationSettings app_;
    bool quitting_ = false;
    bool inFrame_ = false;

    std::vector<SceneObject*> roots_;  // every root object, creation order
    std::vector<Handle<Component>> components_;  // creation order
    bool componentsDirty_ = false;
    bool orderDirty_ = false;
    uint64_t nextSeq_ = 1;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    RoutineId nextRoutine_ = 1;
    uint64_t fixedSteps_ = 0;
    int frameIndex_ = 0;  // frames started; waits compare against it
    int phase_ = 0;

    std::vector<Handle<SceneObject>> deferredObjects_;
    std::vector<Handle<Component>> deferredComponents_;

    struct PendingOp {
        std::shared_ptr<AsyncOperation> op;
        int frames;
        std::function<void()> finish;
    };
    std::vector<PendingOp> pendingOps_;

    std::vector<std::pair<int, std::function<void()>>> lowMemory_;
    std::vector<std::pair<int, std::function<void()>>> services_;
    int nextListener_ = 1;

    std::map<std::string, std::function<void(Engine&)>, std::less<>> scenes_;
    SceneBuilder resolver_;
    std::string sceneName_;
};

// The engine's time, read from the current engine (zeros when none exists).
struct Time {
    static float time();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int frameCount();
    // Real seconds since the engine started, read live from its clock.
    static float realtimeSinceStartup();
};

}  // namespace engine
