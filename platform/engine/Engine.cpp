/*
 * Drives a headless application one frame at a time: Step advances time, calls the component hooks
 * in a fixed order and, at set points between them, resumes the routines whose wait is over.
 * Components are tracked by handle and routines by heap-allocated entries, so user code run from a
 * pass may create, stop or destroy things while lists are being walked. Destroyed or finished
 * items are mostly marked first and swept at the end of the frame. Hooks and callbacks run under a
 * guard that logs what they throw, so one failure doesn't end the frame. Scene loads, async
 * completions and application signals use the same destruction and guard code.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"

namespace engine {
namespace {

// Non-owning. The destructor clears it last, so hooks that run during teardown can still reach the
// engine.
Engine* g_current = nullptr;

// Stored in phase_ and copied into a routine when it yields. ResumeWaiting is called for kFixed,
// kRoutines and kEndOfFrame; the other values tell where a yield happened.
enum Phase { kIdle = 0, kFixed = 1, kStart = 2, kUpdate = 3, kRoutines = 4, kLate = 5, kEndOfFrame = 6 };

// `what` becomes the prefix of the logged message, as in "Exception in Start: ...".
template <class Fn>
void Guarded(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + ": " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + ": unknown exception");
    }
}

}  // namespace

// One started routine together with the routines nested in it. Entries live behind unique_ptr, so
// a reference to one stays valid when the routine starts others and routines_ reallocates.
struct Engine::RoutineEntry {
    RoutineId id = 0;
    Handle<Component> owner;
    std::vector<Routine> stack;  // innermost last
    Yield::Kind wait = Yield::Kind::NextFrame;
    // On the scaled clock (time_.time), so a timeScale of 0 holds back timed waits.
    double wakeTime = 0;
    // A frameIndex_ value (frames started), not Time::frameCount, which changes only at the end of
    // a frame.
    int frameYielded = 0;
    int phaseYielded = 0;
    uint64_t fixedYielded = 0;
    std::shared_ptr<CustomYieldInstruction> custom;
    std::shared_ptr<AsyncOperation> async;
    // Set while Advance is stepping this entry. Its stack must not be cleared then, since the
    // routine being destroyed would be the one executing.
    bool running = false;
    // Finished or stopped. The entry keeps its slot until CompactRoutines, so the index walks over
    // routines_ stay valid.
    bool dead = false;
};

// ---- construction ----

Engine::Engine(std::unique_ptr<Clock> clock) {
    if (g_current) throw std::logic_error("only one engine may exist at a time");
    if (!clock) {
        auto m = std::make_unique<ManualClock>();
        manual_ = m.get();
        clock_ = std::move(m);
    } else {
        // A ManualClock passed in is also advanced by Step; for other clocks manual_ stays null
        // and Step leaves them alone.
        manual_ = dynamic_cast<ManualClock*>(clock.get());
        clock_ = std::move(clock);
    }
    time_.startReal = clock_->Now();
    static uint64_t runs = 0;
    runId_ = ++runs;
    g_current = this;
    MarkMainThread();
}

// Quit does nothing the second time, so the loop after it catches objects created since an earlier
// Quit.
Engine::~Engine() {
    // The engine going away is the application ending: quit hooks run first.
    Quit();
    while (!roots_.empty()) DestroyNow(roots_.back());
    routines_.clear();
    pendingOps_.clear();
    g_current = nullptr;
}

// Throws when there is no engine; TryCurrent returns null instead.
Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine exists");
    return *g_current;
}

Engine* Engine::TryCurrent() { return g_current; }

// ---- registration ----

void Engine::Register(SceneObject* o) { roots_.push_back(o); }

void Engine::Unregister(SceneObject* o) { roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end()); }

// The sequence number settles ties between components of equal execution order when CallComponents
// sorts.
void Engine::Register(Component* c) {
    c->creationSeq_ = nextSeq_++;
    components_.emplace_back(c);
    if (c->executionOrder_ != 0) orderDirty_ = true;
}

std::vector<SceneObject*> Engine::RootObjects() const { return roots_; }

// ---- frame ----

void Engine::Step(float dt) {
    // A negative dt runs a normal frame of zero length, so time doesn't go backwards.
    if (dt < 0) dt = 0;
    if (manual_) manual_->Advance(dt);
    inFrame_ = true;
    ++frameIndex_;
    float scaled = dt * time_.timeScale;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = scaled;
    time_.unscaledTime += dt;

    // 1. Fixed steps, on scaled time; at most a third of a second of them per frame.
    phase_ = kFixed;
    // The cap keeps a long frame from causing a flood of fixed steps. With dt 1 and a step of
    // 0.02, about 0.333 is added, giving some 16 steps rather than 50; the rest is dropped, so
    // fixedTime falls behind time.
    time_.fixedAccumulator += std::min(scaled, 1.0f / 3.0f);
    // A step of zero or less turns fixed updates off; without that test the loop would not end.
    while (time_.fixedDeltaTime > 0 && time_.fixedAccumulator >= time_.fixedDeltaTime) {
        time_.fixedAccumulator -= time_.fixedDeltaTime;
        time_.fixedTime += time_.fixedDeltaTime;
        // Code run inside a fixed step reads the step length from Time::deltaTime; the frame's own
        // value is put back afterwards.
        float saved = time_.deltaTime;
        time_.deltaTime = time_.fixedDeltaTime;
        CallComponents(&Component::FixedUpdate);
        // Counted before the resume, so a routine that began waiting during this step's
        // FixedUpdate continues in the same step, while one that waits again during the resume
        // needs another step.
        ++fixedSteps_;
        ResumeWaiting(kFixed);
        time_.deltaTime = saved;
    }
    // Advanced after the fixed steps, which therefore still see the previous frame's time.
    time_.time += scaled;

    // 2. Start, 3. Update.
    phase_ = kStart;
    // Must precede Update, because CallComponents passes over components that haven't started.
    RunStarts();
    phase_ = kUpdate;
    CallComponents(&Component::Update);

    // 4. Async operations that complete this frame, then waiting routines.
    phase_ = kRoutines;
    if (!pendingOps_.empty()) {
        // Due operations are moved out before any callback runs, so callbacks may queue new ones.
        // An operation queued with 1 frame during Update is completed in this same frame; one
        // queued by a routine in the pass below waits for the next.
        size_t n = pendingOps_.size();
        std::vector<PendingOp> due;
        for (size_t i = 0; i < n; ++i)
            if (--pendingOps_[i].frames <= 0) due.push_back(std::move(pendingOps_[i]));
        // Moving an operation out left its pointer null, and CompleteAfterFrames refuses null
        // ones, so a null op marks exactly the entries taken.
        pendingOps_.erase(std::remove_if(pendingOps_.begin(), pendingOps_.end(), [](const PendingOp& p) { return !p.op; }),
                          pendingOps_.end());
        for (auto& p : due) {
            // Guarded apart from Complete, so the operation is still marked done when finish
            // throws and its waiters don't hang.
            if (p.finish) Guarded("Exception in async completion", p.finish);
            Guarded("Exception in async completion", [&] { p.op->Complete(); });  // runs OnCompleted callbacks
        }
    }
    ResumeWaiting(kRoutines);

    // 5. LateUpdate, then engine services.
    phase_ = kLate;
    CallComponents(&Component::LateUpdate);
    // By id, so a service that removes itself (or another) moves no other out of turn.
    std::vector<int> serviceIds;
    serviceIds.reserve(services_.size());
    for (const auto& s : services_) serviceIds.push_back(s.first);
    for (int id : serviceIds) {
        auto it = std::find_if(services_.begin(), services_.end(), [id](const auto& s) { return s.first == id; });
        if (it == services_.end()) continue;
        // Copied, because a service that removes itself would otherwise destroy the function while
        // it runs.
        auto fn = it->second;
        Guarded("Exception in frame service", fn);
    }

    // 6. End of frame.
    phase_ = kEndOfFrame;
    ResumeWaiting(kEndOfFrame);
    // Runs after the end-of-frame routines, which can still use objects whose destruction was
    // requested earlier in the frame.
    FlushDeferredDestroys();
    CompactRoutines();
    // Dead handles are swept only here, since erasing during a pass would shift the indices it
    // walks by.
    if (componentsDirty_) {
        components_.erase(std::remove_if(components_.begin(), components_.end(),
                                         [](const Handle<Component>& h) { return h == nullptr; }),
                          components_.end());
        componentsDirty_ = false;
    }
    // Reads 0 throughout the first frame, when frameIndex_ is already 1.
    ++time_.frameCount;
    phase_ = kIdle;
    inFrame_ = false;
}

void Engine::RunFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

// The predicate is tested before each frame and once more for the result, so it should have no
// side effects. With maxFrames 0 it is just evaluated.
bool Engine::RunUntil(const std::function<bool()>& pred, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames && !pred(); ++i) Step(dt);
    return pred();
}

void Engine::CallComponents(void (Component::*hook)()) {
    if (orderDirty_) {
        // Lower execution order runs first (-5 before 0), then older before newer; handles of
        // destroyed components go to the back.
        std::stable_sort(components_.begin(), components_.end(), [](const Handle<Component>& a, const Handle<Component>& b) {
            Component* x = a.Get();
            Component* y = b.Get();
            if (!x || !y) return x != nullptr && y == nullptr;
            if (x->executionOrder_ != y->executionOrder_) return x->executionOrder_ < y->executionOrder_;
            return x->creationSeq_ < y->creationSeq_;
        });
        orderDirty_ = false;
    }
    // The count is fixed up front, so components added by a hook wait for a later pass.
    size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i].Get();
        if (!c) {
            componentsDirty_ = true;
            continue;
        }
        if (!c->started_ || !c->isActiveAndEnabled()) continue;
        Guarded("Exception in component update", [&] { (c->*hook)(); });
    }
}

void Engine::RunStarts() {
    size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i].Get();
        if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws isn't repeated and the component goes on to
        // receive updates. An inactive component keeps this false and is tried again each frame.
        c->started_ = true;
        Guarded("Exception in Start", [&] { c->Start(); });
    }
}

// ---- routines ----

RoutineId Engine::Start(Component* owner, Routine r) {
    // Ids begin at 1, so 0 can mean that nothing was started.
    if (!r.Valid()) return 0;
    // The object must be active, but the component's own enabled state isn't checked.
    if (!owner || !owner->sceneObject() || !owner->sceneObject()->activeInHierarchy() || owner->destroying_) {
        Log::Error("Coroutine couldn't be started because the the game object '" +
                   (owner && owner->sceneObject() ? owner->sceneObject()->name() : std::string()) + "' is inactive!");
        return 0;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutine_++;
    entry->owner = Handle<Component>(owner);
    entry->stack.reserve(2);
    entry->stack.push_back(std::move(r));
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    // The routine runs up to its first wait before Start returns, so the id may belong to a
    // routine that has already ended. The entry is listed beforehand so that the routine can be
    // stopped from within.
    Advance(e);
    return e.id;
}

// Polls a custom wait; what keepWaiting() throws is logged and ends the routine, as an
// exception of the routine's own body does.
bool Engine::KeepWaiting(RoutineEntry& e, CustomYieldInstruction* wait) {
    // A missing wait object counts as a wait that is over.
    if (!wait) return false;
    try {
        return wait->keepWaiting();
    } catch (const std::exception& ex) {
        Log::Error(std::string("Exception in routine: ") + ex.what());
    } catch (...) {
        Log::Error("Exception in routine: unknown exception");
    }
    // The false returned here means "no longer waiting", so callers must look at e.dead before
    // they resume the routine.
    e.dead = true;
    return false;
}

// Steps the innermost routine until it has to wait or the whole stack has ended. Several steps can
// happen in one call: a parent yields a child, the child ends without waiting, and the parent
// carries on.
void Engine::Advance(RoutineEntry& e) {
    e.running = true;
    while (!e.stack.empty() && !e.dead) {
        bool alive = false;
        try {
            alive = e.stack.back().MoveNext();
        } catch (const std::exception& ex) {
            Log::Error(std::string("Exception in routine: ") + ex.what());
            e.dead = true;
        } catch (...) {
            Log::Error("Exception in routine: unknown exception");
            e.dead = true;
        }
        if (e.dead) break;
        if (!alive) {
            e.stack.pop_back();  // a parent resumes in the frame its child ends
            continue;
        }
        const Yield& y = e.stack.back().Current();
        if (y.kind == Yield::Kind::Nested) {
            Routine child = e.stack.back().TakeNested();
            if (child.Valid()) e.stack.push_back(std::move(child));
            continue;  // the child's first step runs at once
        }
        // A condition that is already met costs no frame; the routine is stepped again at once.
        if (y.kind == Yield::Kind::Custom && !KeepWaiting(e, y.custom.get())) {
            if (e.dead) break;
            continue;
        }
        e.wait = y.kind;
        e.frameYielded = frameIndex_;
        e.phaseYielded = phase_;
        e.fixedYielded = fixedSteps_;
        // A wait of 0.5 yielded at time 2.0 wakes at 2.5. Even a wait of 0 lasts until a later
        // frame, because ResumeWaiting demands one.
        e.wakeTime = time_.time + (y.kind == Yield::Kind::Seconds ? y.seconds : 0.0f);
        e.custom = y.custom;
        e.async = y.async;
        e.running = false;
        return;
    }
    // Reached when the routine ended, threw or was stopped while running; in the last case Stop
    // left the stack for this point. The entry is marked dead before clearing, so a Stop called by
    // a dying local finds nothing more to do.
    e.running = false;
    e.dead = true;
    if (!e.stack.empty()) e.stack.clear();
}

void Engine::ResumeWaiting(int phase) {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.dead || e.running) continue;
        // The owner was destroyed, so the routine ends without being stepped again.
        if (!e.owner) {
            e.dead = true;
            e.stack.clear();
            continue;
        }
        // A routine that yields in frame 7's Update isn't resumed by frame 7's routine pass but by
        // frame 8's.
        bool later = frameIndex_ > e.frameYielded;
        bool ready = false;
        switch (e.wait) {
            case Yield::Kind::NextFrame:
            case Yield::Kind::Nested:
                ready = phase == kRoutines && later;
                break;
            case Yield::Kind::Seconds:
                ready = phase == kRoutines && later && time_.time >= e.wakeTime;
                break;
            case Yield::Kind::Custom:
                // The order of the tests matters: keepWaiting() is polled only in the routine pass
                // of a later frame, not in every phase.
                ready = phase == kRoutines && later && !KeepWaiting(e, e.custom.get());
                if (e.dead) {
                    e.custom.reset();
                    e.stack.clear();
                    continue;
                }
                break;
            case Yield::Kind::Async:
                ready = phase == kRoutines && later && (!e.async || e.async->isDone());
                break;
            case Yield::Kind::EndOfFrame:
                // Yielded during Update, this resumes at the end of the same frame; yielded in the
                // end-of-frame pass itself, it waits for the next one.
                ready = phase == kEndOfFrame && (later || e.phaseYielded != kEndOfFrame);
                break;
            case Yield::Kind::FixedUpdate:
                ready = phase == kFixed && fixedSteps_ > e.fixedYielded;
                break;
        }
        if (ready) {
            // Released before stepping, because Advance stores the next wait in the same fields.
            e.custom.reset();
            e.async.reset();
            Advance(e);
        }
    }
}

// Stopping destroys routine frames, whose locals may start routines on the way out: the
// walks go by index over the routines that existed when they began.
void Engine::Stop(RoutineId id) {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->id == id && !e->dead) {
            e->dead = true;
            // A routine may stop itself; its stack is then cleared by Advance once control comes
            // back there.
            if (!e->running) e->stack.clear();
        }
    }
}

void Engine::StopAll(const Component* owner) {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->dead) continue;
        Component* o = e->owner.Get();
        // Routines whose owner no longer exists are ended along the way.
        if (o == owner || o == nullptr) {
            e->dead = true;
            if (!e->running) e->stack.clear();
        }
    }
}

void Engine::CompactRoutines() {
    // A running entry is kept even when dead, since Advance still holds a reference to it.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::unique_ptr<RoutineEntry>& e) { return e->dead && !e->running; }),
                    routines_.end());
}

size_t Engine::liveRoutineCount() const {
    size_t n = 0;
    for (const auto& e : routines_)
        if (!e->dead) ++n;
    return n;
}

// ---- destruction ----

void Engine::DestroyNow(SceneObject* o) {
    if (!o || o->destroying_) return;
    // Hooks can delete this object, so the handle is what tells whether `o` may still be used.
    Handle<SceneObject> self(o);
    // Mark the whole subtree first, so hooks see it as going away.
    std::vector<SceneObject*> subtree{o};
    // The list grows while it is walked, which yields parents before their children at any depth.
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transform_.children_) subtree.push_back(c->owner_);
    std::vector<Handle<Component>> comps;
    for (SceneObject* s : subtree) {
        s->destroying_ = true;
        for (auto& c : s->components_) comps.emplace_back(c.get());
    }
    // The whole subtree gets OnDisable before any part of it gets OnDestroy. The flag is cleared
    // first, so a nested destroy doesn't send OnDisable twice.
    for (auto& h : comps)
        if (Component* c = h.Get(); c && c->enableCalled_) {
            c->enableCalled_ = false;
            Guarded("Exception in OnDisable", [&] { c->OnDisable(); });
        }
    for (auto& h : comps)
        if (Component* c = h.Get(); c && !c->destroying_) {  // one OnDestroy per component
            c->destroying_ = true;
            // Routines end before OnDestroy runs, and OnDestroy goes only to components that were
            // awoken.
            StopAll(c);
            if (c->awoken_) Guarded("Exception in OnDestroy", [&] { c->OnDestroy(); });
        }
    componentsDirty_ = true;
    // A hook may have destroyed an ancestor at once, and this object with it.
    if (!self) return;
    delete o;  // children and components go with it
}

void Engine::DestroyNow(Component* c) {
    if (!c || c->destroying_) return;
    // Checked after each hook, since either may have destroyed the component or its object.
    Handle<Component> h(c);
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guarded("Exception in OnDisable", [&] { c->OnDisable(); });
    }
    if (!h) return;
    c->destroying_ = true;
    StopAll(c);
    if (c->awoken_) Guarded("Exception in OnDestroy", [&] { c->OnDestroy(); });
    if (!h) return;
    componentsDirty_ = true;
    auto& list = c->owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    // The owner's list holds the unique_ptr, so erasing the entry deletes the component.
    if (it != list.end()) list.erase(it);
}

void Engine::FlushDeferredDestroys() {
    // Destroys requested while flushing wait for the next frame's end.
    auto comps = std::move(deferredComponents_);
    auto objs = std::move(deferredObjects_);
    // A moved-from vector has no guaranteed content; clearing makes both lists empty before hooks
    // add to them.
    deferredComponents_.clear();
    deferredObjects_.clear();
    for (auto& h : comps)
        if (Component* c = h.Get()) DestroyNow(c);
    for (auto& h : objs)
        if (SceneObject* o = h.Get()) DestroyNow(o);
}

// ---- application signals ----

namespace {
template <class Fn>
void ForEachAwake(std::vector<Handle<Component>>& list, Fn&& fn) {
    // Works on a copy because callbacks may add components; handles to ones destroyed meanwhile
    // read as null. Only the object's active state counts here, not whether the component is
    // enabled or started.
    std::vector<Handle<Component>> snapshot = list;
    for (auto& h : snapshot)
        if (Component* c = h.Get(); c && !c->destroying() && c->sceneObject()->activeInHierarchy()) fn(c);
}
}  // namespace

void Engine::Pause(bool paused) {
    ForEachAwake(components_, [&](Component* c) { Guarded("Exception in OnApplicationPause", [&] { c->OnApplicationPause(paused); }); });
}

void Engine::Focus(bool focused) {
    ForEachAwake(components_, [&](Component* c) { Guarded("Exception in OnApplicationFocus", [&] { c->OnApplicationFocus(focused); }); });
}

void Engine::Quit() {
    if (quitting_) return;
    // Set before the hooks, so a Quit called from one of them returns at once.
    quitting_ = true;
    ForEachAwake(components_, [&](Component* c) { Guarded("Exception in OnApplicationQuit", [&] { c->OnApplicationQuit(); }); });
    while (!roots_.empty()) DestroyNow(roots_.back());
    // The size is read anew each time, so routines started by a dying routine's locals are ended
    // too.
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry* e = routines_[i].get();
        e->dead = true;
        if (!e->running) e->stack.clear();
    }
}

void Engine::LowMemory() {
    // Iterating a copy lets a listener remove itself; one removed during the pass is still called
    // this time.
    auto listeners = lowMemory_;
    for (auto& [id, fn] : listeners) Guarded("Exception in low-memory callback", fn);
}

int Engine::AddLowMemoryListener(std::function<void()> fn) {
    // Low-memory listeners and frame services draw from one counter, so an id from one list
    // matches nothing in the other.
    int id = nextListener_++;
    lowMemory_.emplace_back(id, std::move(fn));
    return id;
}

void Engine::RemoveLowMemoryListener(int id) {
    lowMemory_.erase(std::remove_if(lowMemory_.begin(), lowMemory_.end(), [id](auto& p) { return p.first == id; }),
                     lowMemory_.end());
}

int Engine::AddFrameService(std::function<void()> fn) {
    int id = nextListener_++;
    services_.emplace_back(id, std::move(fn));
    return id;
}

void Engine::RemoveFrameService(int id) {
    services_.erase(std::remove_if(services_.begin(), services_.end(), [id](auto& p) { return p.first == id; }),
                    services_.end());
}

void Engine::CompleteAfterFrames(std::shared_ptr<AsyncOperation> op, int frames, std::function<void()> finish) {
    if (!op) return;
    // Counts below 1 are raised to 1. A null op returned above, and its finish is dropped unrun.
    pendingOps_.push_back(PendingOp{std::move(op), frames < 1 ? 1 : frames, std::move(finish)});
}

// ---- scenes ----

void Engine::RegisterScene(std::string name, std::function<void(Engine&)> builder) {
    scenes_[std::move(name)] = std::move(builder);
}

void Engine::BuildScene(const std::string& name) {
    // Collected first, because destroying roots changes roots_. Objects marked to survive loads
    // are left out.
    std::vector<SceneObject*> doomed;
    for (SceneObject* r : roots_)
        if (!r->dontDestroyOnLoad_) doomed.push_back(r);
    for (SceneObject* r : doomed) DestroyNow(r);
    // Set before the builder runs, so code it triggers already sees the new scene's name.
    sceneName_ = name;
    if (auto it = scenes_.find(name); it != scenes_.end()) {
        it->second(*this);
    } else if (resolver_) {
        resolver_(*this, name);
    }
}

bool Engine::LoadScene(const std::string& name) {
    bool known = scenes_.count(name) > 0;
    if (!known && resolver_) known = true;
    if (!known) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    BuildScene(name);
    return true;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name, int frames) {
    auto op = std::make_shared<AsyncOperation>();
    if (!scenes_.count(name) && !resolver_) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return nullptr;
    }
    // The build is the finish step, so the scene exists by the time the operation is marked done
    // and its waiters resume.
    CompleteAfterFrames(op, frames, [this, name] { BuildScene(name); });
    return op;
}

SceneObject* Engine::Find(std::string_view path) const {
    bool rooted = !path.empty() && path.front() == '/';
    if (rooted) path.remove_prefix(1);
    size_t slash = path.find('/');
    if (slash != std::string_view::npos) {
        std::string_view first = path.substr(0, slash);
        for (SceneObject* r : roots_) {
            // Several roots may share a name; when the rest of the path isn't found active under
            // one, the next is tried.
            if (r->name() != first) continue;
            if (Transform* t = r->transform().Find(path.substr(slash + 1)); t && t->sceneObject()->activeInHierarchy())
                return t->sceneObject();
        }
        return nullptr;
    }
    // A bare name: roots first (or only, when rooted), then any depth.
    for (SceneObject* r : roots_)
        if (r->name() == path && r->activeInHierarchy()) return r;
    if (rooted) return nullptr;
    // Searches level by level, so the shallowest match wins. "/Menu" finds only a root, while
    // "Menu" also finds a nested object.
    std::vector<Transform*> queue;
    for (SceneObject* r : roots_)
        if (r->activeSelf()) queue.push_back(&r->transform());
    for (size_t i = 0; i < queue.size(); ++i)
        for (Transform* c : queue[i]->children()) {
            // Skipping an inactive object also skips everything below it, so whatever is found is
            // active in the hierarchy.
            if (!c->sceneObject()->activeSelf()) continue;
            if (c->sceneObject()->name() == path) return c->sceneObject();
            queue.push_back(c);
        }
    return nullptr;
}

// ---- Time ----

float Time::time() { return g_current ? static_cast<float>(g_current->time().time) : 0; }
float Time::deltaTime() { return g_current ? g_current->time().deltaTime : 0; }
float Time::unscaledTime() { return g_current ? static_cast<float>(g_current->time().unscaledTime) : 0; }
float Time::unscaledDeltaTime() { return g_current ? g_current->time().unscaledDeltaTime : 0; }
// Without an engine this and timeScale return the TimeState defaults, 0.02 and 1, rather than 0.
float Time::fixedDeltaTime() { return g_current ? g_current->time().fixedDeltaTime : 0.02f; }
float Time::fixedTime() { return g_current ? static_cast<float>(g_current->time().fixedTime) : 0; }
float Time::timeScale() { return g_current ? g_current->time().timeScale : 1; }
void Time::SetTimeScale(float scale) {
    // A negative scale is stored as 0, which stops scaled time.
    if (g_current) g_current->time().timeScale = scale < 0 ? 0 : scale;
}
int Time::frameCount() { return g_current ? g_current->time().frameCount : 0; }
// Unaffected by timeScale, and on a running clock two reads within one frame can differ.
float Time::realtimeSinceStartup() {
    return g_current ? static_cast<float>(g_current->clock().Now() - g_current->time().startReal) : 0;
}

}  // namespace engine
