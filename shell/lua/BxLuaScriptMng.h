#pragma once
// The Lua host: the one Lua state of the run, its script loader, the native modules and
// the main script's global frame functions, which the map state calls every frame.
// Main thread only. Nothing is passed on to callers: errors are logged.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/LuaSetup.h"
#include "platform/lua/LuaState.h"

class BxLuaScriptMng {
public:
    static constexpr const char* LuaMainFile = "main";

    BxLuaScriptMng();
    ~BxLuaScriptMng();
    BxLuaScriptMng(const BxLuaScriptMng&) = delete;
    BxLuaScriptMng& operator=(const BxLuaScriptMng&) = delete;

    // The host, created on first use.
    static BxLuaScriptMng* Instance();
    // Tears the host down at the end of a run (or of a test): forgets the bridge facade's
    // state and cache, stops a set-up still running, and closes the Lua state (handles
    // held elsewhere turn inert). The next Instance() makes a new host. A host made
    // directly (not by Instance) is left alone.
    static void DestroyInstance();

    // True once the set-up completed (classes and native modules registered).
    bool Initialized() const { return m_cInited; }

    // Starts the asynchronous set-up: creates the state, adds the script loader, and
    // registers the bind list over the following frames, then the native modules.
    // progressCallback may be empty.
    void InitializeLuaSvrAsync(std::function<void(int)> progressCallback);
    // Runs the main script, calls its "main", and takes its global frame functions.
    void InitializeBxLuaScriptMng();

    // The script loader: "a.b" -> the bytes of "Lua/a/b.txt" through the script source
    // (whose scrambled twin "Lua/a/b_e.bytes" it prefers), or nothing.
    static std::optional<std::string> LuaBXResourcesFileLoader(std::string_view name);

    // Where the loader reads asset bytes. By default (and after SetScriptSource({})) it is
    // ResourceManagerSource(): BX::ResourceManager::Instance()->LoadEncryptBytes(path),
    // which prefers the scrambled twin "<path without extension>_e.bytes" and returns it
    // descrambled. Tests and tools may put another source in.
    using ScriptSource = std::function<std::optional<std::string>(const std::string& assetPath)>;
    static void SetScriptSource(ScriptSource source);
    static ScriptSource ResourceManagerSource();

    // Class registrations run by the set-up (the list of classes exposed to scripts).
    void AddBindings(std::vector<lua::Registration> registrations);

    void Update();
    void LateUpdate();
    void FixedUpdate();
    void LiteUpdate();
    void AndroidEscape();
    void OnApplicationFocus(bool focus);
    void OnApplicationPause(bool pause);

    lua::LuaState* LuaSvr() const { return m_cLuaSvr.get(); }

private:
    static BxLuaScriptMng* m_cInstance;

    // The frame functions in the order of their slots on the kept frame stack (below).
    enum FrameSlot : int { kUpdate, kLateUpdate, kFixedUpdate, kLiteUpdate, kAndroidEscape, kFocus, kPause, kFrameSlots };

    lua::LuaFunction TakeGlobal(const char* name);
    // Calls a frame function with no argument or with one flag; nothing when unset.
    void Forward(FrameSlot slot, const bool* flag = nullptr);
    const lua::LuaFunction& FrameFunction(FrameSlot slot) const;
    bool KeepFrameStack();
    void ForgetFrameStack();
    static void CallWithOwnHandler(const lua::LuaFunction& fn, const bool* flag);

    std::unique_ptr<lua::LuaState> m_cLuaSvr;
    std::shared_ptr<lua::LuaSetup> m_cSetup;
    std::vector<lua::Registration> m_cBindList;
    bool m_cInited = false;
    lua::LuaFunction m_cUpdateFunc, m_cLateUpdateFunc, m_cFixedUpdateFunc, m_cLiteUpdateFunc;
    lua::LuaFunction m_cAndroidEscapeFunc, m_cOnApplicationFocusFunc, m_cOnApplicationPauseFunc;
    // The frame stack: the state whose top-level stack holds the frame calls' message
    // handler at index 1 and the seven frame functions above it (nil where unset), kept
    // there between frames so that a frame call pushes one value and runs lua_pcall.
    lua_State* m_cFrameStack = nullptr;
    unsigned m_cFrameSet = 0;  // bit per slot: the function is set
};
