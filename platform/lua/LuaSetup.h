#pragma once
// The asynchronous set-up of a state: the class registrations run in slices, one slice
// per Step (one per frame), so a loading screen keeps drawing; then the options are
// applied and the completion callback runs. Nothing runs in the frame the set-up is made:
// the first Step does the first slice. Main thread only.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/lua/LuaState.h"

namespace lua {

using Registration = std::function<void(LuaState&)>;

// One class of a registration list: its full name as scripts reach it, and the function
// that registers it.
struct BindEntry {
    std::string_view name;
    Registration registration;
};

enum SetupOption : int {
    kSetupNone = 0,
    // The binding's extension libraries. This build has none: the option is accepted and
    // adds nothing.
    kSetupExtensionLibraries = 1,
    // Registers the native modules as preloadable modules.
    kSetupNativeModules = 2,
};

struct SetupConfig {
    std::vector<Registration> registrations;
    std::function<void(int percent)> progress;  // may be empty
    std::function<void()> completed;             // may be empty
    int options = kSetupNone;
    int perStep = 16;  // registrations per slice
    // What kSetupNativeModules runs; empty means lua::RegisterNativeModules.
    std::function<void(lua_State*)> openNativeModules;
};

class LuaSetup {
public:
    LuaSetup(LuaState& state, SetupConfig config);

    // Runs one slice. Returns true once the set-up has completed (also on later calls).
    // A set-up whose state has closed, or that was cancelled, ends without running
    // anything more and without calling `completed`.
    bool Step();
    bool Done() const { return done_; }
    // Stops the set-up where it is (its owner is going away); `completed` is never called.
    void Cancel() { done_ = cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    // 0..100.
    int Progress() const;

private:
    void Finish();

    LuaState& state_;
    std::shared_ptr<StateLife> life_;  // the state's liveness: state_ is used only while it lives
    SetupConfig config_;
    size_t next_ = 0;
    bool done_ = false;
    bool cancelled_ = false;
};

// Makes the set-up and runs it over the engine's frames on a hidden scene object
// "LuaSetupRunner" that survives scene loads (one slice per frame, the first in the
// next frame). Without an engine the set-up is returned unstarted (logged) and can be
// stepped by hand.
std::shared_ptr<LuaSetup> StartSetup(LuaState& state, SetupConfig config);

// A step routine that runs one slice per frame, starting in the frame after it is
// started, until the set-up completes (start it on a component of the engine).
engine::Routine RunOverFrames(std::shared_ptr<LuaSetup> setup);

}  // namespace lua
