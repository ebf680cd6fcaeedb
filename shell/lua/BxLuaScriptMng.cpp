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
    m_cLuaSvr->RunModule(LuaMainFile);
    if (lua::LuaFunction mainFn = TakeGlobal("main")) Forward(mainFn);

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

void BxLuaScriptMng::Forward(const lua::LuaFunction& fn) {
    try {
        fn.Invoke();  // nothing when unset; an error inside the script is logged with its traceback
    } catch (const std::exception& e) {
        BX::Debug::LogError(e.what());
    }
}

void BxLuaScriptMng::Forward(const lua::LuaFunction& fn, bool flag) {
    try {
        fn.Invoke(flag);
    } catch (const std::exception& e) {
        BX::Debug::LogError(e.what());
    }
}

void BxLuaScriptMng::Update() { Forward(m_cUpdateFunc); }
void BxLuaScriptMng::LateUpdate() { Forward(m_cLateUpdateFunc); }
void BxLuaScriptMng::FixedUpdate() { Forward(m_cFixedUpdateFunc); }
void BxLuaScriptMng::LiteUpdate() { Forward(m_cLiteUpdateFunc); }
void BxLuaScriptMng::AndroidEscape() { Forward(m_cAndroidEscapeFunc); }
void BxLuaScriptMng::OnApplicationFocus(bool focus) { Forward(m_cOnApplicationFocusFunc, focus); }
void BxLuaScriptMng::OnApplicationPause(bool pause) { Forward(m_cOnApplicationPauseFunc, pause); }
