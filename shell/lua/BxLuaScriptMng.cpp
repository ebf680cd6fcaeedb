#include "shell/lua/BxLuaScriptMng.h"

#include <exception>

#include "content/resources/ResourceManager.h"
#include "foundation/debug/Debug.h"
#include "shell/lua/Lua3rdDLL.h"
#include "shell/lua/LuaFacade.h"

BxLuaScriptMng* BxLuaScriptMng::m_cInstance = nullptr;

namespace {

BxLuaScriptMng::ScriptSource& Source() {
    static BxLuaScriptMng::ScriptSource source;
    return source;
}

// The host made by Instance().
std::unique_ptr<BxLuaScriptMng>& Owned() {
    static std::unique_ptr<BxLuaScriptMng> owned;
    return owned;
}

std::optional<std::string> FromResourceManager(const std::string& assetPath) {
    BX::ResourceManager* resources = BX::ResourceManager::Instance();
    if (!resources) return std::nullopt;  // no engine, or the application is quitting
    std::optional<std::vector<uint8_t>> bytes = resources->LoadEncryptBytes(assetPath);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

BxLuaScriptMng::BxLuaScriptMng() {
    if (!m_cInstance) m_cInstance = this;
}

BxLuaScriptMng::~BxLuaScriptMng() {
    if (m_cSetup) m_cSetup->Cancel();
    if (m_cInstance == this) m_cInstance = nullptr;
}

BxLuaScriptMng* BxLuaScriptMng::Instance() {
    if (!m_cInstance) Owned() = std::make_unique<BxLuaScriptMng>();
    return m_cInstance;
}

void BxLuaScriptMng::DestroyInstance() {
    if (!Owned()) return;
    varnelo::Lua::LuaFacade::Clear();  // its handles go while the state still lives
    Owned().reset();
}

void BxLuaScriptMng::SetScriptSource(ScriptSource source) { Source() = std::move(source); }

BxLuaScriptMng::ScriptSource BxLuaScriptMng::ResourceManagerSource() { return &FromResourceManager; }

void BxLuaScriptMng::AddBindings(std::vector<lua::Registration> registrations) {
    for (auto& r : registrations) m_cBindList.push_back(std::move(r));
}

std::optional<std::string> BxLuaScriptMng::LuaBXResourcesFileLoader(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::string path = "Lua/";
    for (char c : name) path.push_back(c == '.' ? '/' : c);
    path += ".txt";
    auto& source = Source();
    return source ? source(path) : FromResourceManager(path);
}

void BxLuaScriptMng::InitializeLuaSvrAsync(std::function<void(int)> progressCallback) {
    if (m_cLuaSvr) {
        BX::Debug::LogError("[LuaManager] the Lua server is already being set up");
        return;
    }
    m_cLuaSvr = std::make_unique<lua::LuaState>();
    m_cLuaSvr->AddLoader(&BxLuaScriptMng::LuaBXResourcesFileLoader);
    lua::SetupConfig config;
    config.registrations = m_cBindList;
    config.progress = std::move(progressCallback);
    config.completed = [this] { m_cInited = true; };
    config.options = lua::kSetupNativeModules;
    config.openNativeModules = &Lua3rdDLL::open;
    m_cSetup = lua::StartSetup(*m_cLuaSvr, std::move(config));
}

lua::LuaFunction BxLuaScriptMng::TakeGlobal(const char* name) {
    lua_State* L = m_cLuaSvr->L();
    m_cLuaSvr->PushPath(name);
    lua::LuaFunction fn;
    int type = lua_type(L, -1);
    if (type == LUA_TFUNCTION) {
        fn = lua::LuaFunction(L, -1);
    } else if (type != LUA_TNIL) {
        // Not supported by the main script's contract: reported, then treated as missing.
        BX::Debug::LogErrorFormat("[LuaManager] The global '{0}' of the main file is a {1}, not a function", name,
                                  lua_typename(L, type));
    }
    lua_pop(L, 1);
    return fn;
}

void BxLuaScriptMng::InitializeBxLuaScriptMng() {
    if (!m_cInited) {
        BX::Debug::LogError("Create lua server failed!");
        return;
    }
    ForgetFrameStack();  // it holds the functions of an earlier look-up
    m_cLuaSvr->RunModule(LuaMainFile);
    if (lua::LuaFunction mainFn = TakeGlobal("main")) CallWithOwnHandler(mainFn, nullptr);

    struct Required {
        const char* name;
        lua::LuaFunction BxLuaScriptMng::*slot;
        const char* missing;
    };
    static const Required kRequired[] = {
        {"Update", &BxLuaScriptMng::m_cUpdateFunc,
         "There is no update function in main file! Are you missing 'Update()'?"},
        {"LateUpdate", &BxLuaScriptMng::m_cLateUpdateFunc,
         "There is no late update function in main file! Are you missing 'LateUpdate()'?"},
        {"FixedUpdate", &BxLuaScriptMng::m_cFixedUpdateFunc,
         "There is no fixed update function in main file! Are you missing 'FixedUpdate()'?"},
        {"LiteUpdate", &BxLuaScriptMng::m_cLiteUpdateFunc,
         "There is no lite update function in main file! Are you missing 'LiteUpdate()'?"},
    };
    // The first missing one ends the look-up: it and everything after stay unset.
    for (const auto& r : kRequired) {
        lua::LuaFunction fn = TakeGlobal(r.name);
        if (!fn) {
            BX::Debug::LogError(r.missing);
            return;
        }
        this->*r.slot = std::move(fn);
    }
    m_cAndroidEscapeFunc = TakeGlobal("AndroidEscape");
    m_cOnApplicationFocusFunc = TakeGlobal("OnApplicationFocus");
    m_cOnApplicationPauseFunc = TakeGlobal("OnApplicationPause");
}

// Frame calls. The traceback handler and the seven frame functions stay on the Lua
// stack between frames, as its only values: they are put there from an empty stack
// outside any running function (the frame calls run at the top level), and used while
// the top level still holds exactly them, so a frame call costs one lua_pushvalue and
// one lua_pcall beside the binding's call marks. Anything else (a frame call made from
// inside a script, or after other code left values on the stack) calls through the
// function's handle under a handler of its own, pushed and popped around the call.

const lua::LuaFunction& BxLuaScriptMng::FrameFunction(FrameSlot slot) const {
    static constexpr lua::LuaFunction BxLuaScriptMng::*kSlots[kFrameSlots] = {
        &BxLuaScriptMng::m_cUpdateFunc,        &BxLuaScriptMng::m_cLateUpdateFunc,
        &BxLuaScriptMng::m_cFixedUpdateFunc,   &BxLuaScriptMng::m_cLiteUpdateFunc,
        &BxLuaScriptMng::m_cAndroidEscapeFunc, &BxLuaScriptMng::m_cOnApplicationFocusFunc,
        &BxLuaScriptMng::m_cOnApplicationPauseFunc};
    return this->*kSlots[slot];
}

bool BxLuaScriptMng::KeepFrameStack() {
    lua_State* L = m_cLuaSvr ? m_cLuaSvr->L() : nullptr;
    lua_Debug running;
    if (!L || lua_gettop(L) != 0 || lua_getstack(L, 0, &running) != 0 || !lua_checkstack(L, kFrameSlots + 3))
        return false;
    lua::PushTraceback(L);
    m_cFrameSet = 0;
    for (int slot = 0; slot < kFrameSlots; ++slot) {
        const lua::LuaFunction& fn = FrameFunction(static_cast<FrameSlot>(slot));
        fn.Push(L);  // nil when unset
        if (fn.IsValid()) m_cFrameSet |= 1u << slot;
    }
    m_cFrameStack = L;
    return true;
}

void BxLuaScriptMng::ForgetFrameStack() {
    lua_State* L = m_cFrameStack;
    lua_Debug running;
    if (L && lua_gettop(L) == kFrameSlots + 1 && lua_tocfunction(L, 1) == lua::TracebackHandler &&
        lua_getstack(L, 0, &running) == 0)
        lua_settop(L, 0);
    m_cFrameStack = nullptr;
}

void BxLuaScriptMng::CallWithOwnHandler(const lua::LuaFunction& fn, const bool* flag) {
    lua_State* L = fn.state();
    if (!L) return;  // unset, or the state is gone
    try {
        const int nargs = flag ? 1 : 0;
        if (!lua_checkstack(L, nargs + 3)) {
            BX::Debug::LogError("[LuaManager] the Lua stack cannot grow for a frame call");
            return;
        }
        lua::PushTraceback(L);
        const int handler = lua_gettop(L);
        lua::LuaState* owner = lua::LuaState::From(L);
        const int mark = owner->BeginCall();
        fn.Push(L);
        if (flag) lua_pushboolean(L, *flag);
        if (lua_pcall(L, nargs, 0, handler) != LUA_OK) lua::ReportCallError(L);
        owner->EndCall(mark);
        lua_pop(L, 1);  // the handler
    } catch (const std::exception& e) {
        BX::Debug::LogError(e.what());
    }
}

inline void BxLuaScriptMng::Forward(FrameSlot slot, const bool* flag) {
    // The handler cannot be reached from scripts, so finding it at index 1 under exactly
    // the kept values means this is the top level as it was left.
    lua_State* L = m_cFrameStack;
    const bool kept = L && lua_gettop(L) == kFrameSlots + 1 && lua_tocfunction(L, 1) == lua::TracebackHandler;
    if (!kept && !KeepFrameStack()) {
        CallWithOwnHandler(FrameFunction(slot), flag);
        return;
    }
    if (!(m_cFrameSet & (1u << slot))) return;  // unset
    L = m_cFrameStack;
    try {
        // The top level has room for the function and its flag above the kept values
        // (KeepFrameStack made it).
        lua::LuaState* owner = lua::LuaState::From(L);
        const int mark = owner->BeginCall();
        lua_pushvalue(L, slot + 2);
        if (flag) lua_pushboolean(L, *flag);
        if (lua_pcall(L, flag ? 1 : 0, 0, 1) != LUA_OK) lua::ReportCallError(L);
        owner->EndCall(mark);
    } catch (const std::exception& e) {
        BX::Debug::LogError(e.what());
    }
}

void BxLuaScriptMng::Update() { Forward(kUpdate); }
void BxLuaScriptMng::LateUpdate() { Forward(kLateUpdate); }
void BxLuaScriptMng::FixedUpdate() { Forward(kFixedUpdate); }
void BxLuaScriptMng::LiteUpdate() { Forward(kLiteUpdate); }
void BxLuaScriptMng::AndroidEscape() { Forward(kAndroidEscape); }
void BxLuaScriptMng::OnApplicationFocus(bool focus) { Forward(kFocus, &focus); }
void BxLuaScriptMng::OnApplicationPause(bool pause) { Forward(kPause, &pause); }
