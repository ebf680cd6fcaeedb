/*
 * Spreads a list of class registrations over many calls of Step, then opens the native modules if
 * asked and reports completion. StartSetup hands the routine from RunOverFrames to a component,
 * which drives Step until it returns true. Exceptions from registrations and callbacks are logged
 * and the work goes on. The state is reached only after the life token shows that it is still
 * open.
 */
#include "platform/lua/LuaSetup.h"

#include <exception>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/lua/NativeModules.h"

namespace lua {
namespace {

// The host's callbacks run like the registrations: what one throws is logged, and the
// set-up goes on (an exception out of a step would end the routine that drives it).
template <class F>
void RunGuarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[Lua] the set-up's ") + what + " failed: " + e.what());
    } catch (...) {
        engine::Log::Error(std::string("[Lua] the set-up's ") + what + " failed");
    }
}

}  // namespace

LuaSetup::LuaSetup(LuaState& state, SetupConfig config)
    : state_(state), life_(state.life()), config_(std::move(config)) {
    // A slice of zero would never advance next_, and Step would never reach Finish.
    if (config_.perStep < 1) config_.perStep = 1;
}

int LuaSetup::Progress() const {
    // A cancelled set-up keeps its partial figure: 16 of 20 registrations stay at 80.
    if (done_ && !cancelled_) return 100;
    size_t n = config_.registrations.size();
    return n == 0 ? 0 : static_cast<int>(next_ * 100 / n);
}

bool LuaSetup::Step() {
    if (done_) return true;
    if (!life_ || !life_->L) {
        // The state closed under the set-up: nothing of it may be touched any more.
        Cancel();
        return true;
    }
    size_t n = config_.registrations.size();
    if (next_ < n) {
        // With 40 registrations and 16 per step, next_ goes 16, 32, 40, and the fourth Step
        // finishes.
        size_t end = std::min(n, next_ + static_cast<size_t>(config_.perStep));
        for (; next_ < end; ++next_) {
            auto& reg = config_.registrations[next_];
            // Calling an empty std::function would throw, so it is passed over.
            if (!reg) continue;
            try {
                reg(state_);
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("[Lua] a class registration failed: ") + e.what());
            } catch (...) {
                engine::Log::Error("[Lua] a class registration failed");
            }
        }
        if (config_.progress) RunGuarded("progress callback", [&] { config_.progress(Progress()); });
        return false;
    }
    Finish();
    return true;
}

void LuaSetup::Finish() {
    lua_State* L = state_.L();
    if (L && (config_.options & kSetupNativeModules)) {
        if (config_.openNativeModules)
            RunGuarded("native module opener", [&] { config_.openNativeModules(L); });
        else
            RegisterNativeModules(L);
        // Clears the whole stack, not just what the opener left, so a caller of Step must keep no
        // values on it.
        lua_settop(L, 0);
    }
    // Set before the callbacks, so one that calls Step or Progress sees a finished set-up and
    // cannot start Finish again.
    done_ = true;
    if (config_.progress) RunGuarded("progress callback", [&] { config_.progress(100); });
    if (config_.completed) RunGuarded("completion callback", [&] { config_.completed(); });
}

namespace {

// Hosts the set-up routine; nothing else.
class SetupHost final : public engine::Component {};

}  // namespace

std::shared_ptr<LuaSetup> StartSetup(LuaState& state, SetupConfig config) {
    auto setup = std::make_shared<LuaSetup>(state, std::move(config));
    if (!engine::Engine::TryCurrent()) {
        engine::Log::Error("[Lua] no engine runs: the set-up waits to be stepped by hand");
        return setup;
    }
    auto* object = engine::SceneObject::Create("LuaSetupRunner");
    object->MarkDontDestroyOnLoad();
    // The routine holds its own shared_ptr, so the set-up runs on even if the caller drops the
    // returned one.
    object->AddComponent<SetupHost>()->StartCoroutine(RunOverFrames(setup));
    return setup;
}

engine::Routine RunOverFrames(std::shared_ptr<LuaSetup> setup) {
    do {
        // Yielding before the first Step keeps all work out of the frame that starts the routine.
        co_yield nullptr;
    } while (setup && !setup->Step());
}

}  // namespace lua
